// The privacy policy the game shows on its own page, one entry per line as it is laid out.
#include <string>
#include <vector>

#include "game/publisher/launch_screens.hpp"

namespace hc::game {

namespace {

const std::vector<std::string> kEnglish = {
    "HOUSECAT PRIVACY POLICY",
    "",
    "Housecat is a game about a small cat in a big house. We want you",
    "to enjoy it without worrying about what happens to your data, so",
    "this page says plainly what the game keeps and what it sends.",
    "",
    "1. What the game keeps on this computer",
    "Your progress lives in a profile file on this computer: your coins,",
    "the stars of every level, the cats, skins and clothes you own, the",
    "care corner, the daily sign-in and your settings (language, sound,",
    "graphics quality). Nothing in it names you. The file stays on this",
    "computer and is never uploaded by the game.",
    "",
    "2. What the game sends",
    "Nothing, unless the build you play names a region service in its",
    "settings. Then, once per start, the game asks that service over an",
    "encrypted connection which city your internet address belongs to,",
    "so that advertising rules for your region can be applied. The",
    "answer is kept in memory only and forgotten when the game closes.",
    "The desktop edition ships with no such service set.",
    "",
    "3. Advertising",
    "The desktop edition shows no advertisements. Where a reward video",
    "is offered, it is a short clip inside the game that you start",
    "yourself; you may close it at any time.",
    "",
    "4. Links",
    "The game opens a web page or a store page only when you press a",
    "button that says so, and only addresses written into the game's",
    "own settings. What those pages collect is up to their owners.",
    "",
    "5. Children",
    "Housecat is made for players of every age. It asks for no name, no",
    "e-mail address and no age, and it has no chat.",
    "",
    "6. Deleting your data",
    "In the menu's settings, \"Delete account\" erases your profile from",
    "this computer after you confirm it. You can also delete the profile",
    "file yourself; the game then starts as if it were new.",
    "",
    "7. Changes",
    "If this policy changes, the new text is shown on this page before",
    "you play, and you are asked to agree again.",
    "",
    "Thank you for playing, and give the cat a scratch from us.",
};

}  // namespace

const std::vector<std::string>& policyText(int /*language*/) {
    return kEnglish;
}

}  // namespace hc::game
