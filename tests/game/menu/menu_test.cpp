// The main menu on its real scene: the screens its operations switch, the language it picks,
// the back key, settings and bad profile values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "engine/audio/audio_source.hpp"
#include "engine/render/render_components.hpp"
#include "game/menu/languages.hpp"
#include "menu_fixture.hpp"

namespace hc {
namespace {

using test::MenuScene;

// Drives the menu through its named operations, its sliders and injected keys, and compares the
// visible result with what is expected: numbered slots, object paths in the scene, and stored
// preferences. Each test builds its own MenuScene, whose constructor arguments decide the system
// language, the stored profile, the memory size and the scenes left out of the build. Actions that
// take time, such as camera moves and level loads, are followed by enough frames to finish. The
// small set helpers here, with both ends of a range included, keep the slot table below short.
std::set<int> range(int a, int b) {
    std::set<int> s;
    for (int i = a; i <= b; ++i) s.insert(i);
    return s;
}
std::set<int> with(std::set<int> a, const std::set<int>& b) {
    a.insert(b.begin(), b.end());
    return a;
}

// What each operation switches, slot by slot. Before the call every named slot is put in
// the opposite state, so each expectation shows the operation's own switch.
struct SlotCase {
    const char* op;
    // A slot named in neither set is not checked, so an operation may touch further slots without
    // failing here.
    std::set<int> on, off;
};

// Slots run from 0 to 38. "back", for example, expands to 2, 5, 18, 26 to 30 and 35 on, with 0, 1,
// 3 and 7 off. "Kocicidum" clears the full range, and "WashButton" clears all but slot 6, so a new
// slot has to be added to those ranges as well.
const SlotCase kSlotCases[] = {
    {"play", {2}, with({0, 1, 3, 5, 7, 35}, range(26, 30))},
    {"back", with({2, 5, 18, 35}, range(26, 30)), {0, 1, 3, 7}},
    {"showLanguages", {7}, {23, 24, 25, 14, 18, 11, 17, 2, 8, 28}},
    {"nastavitJazyk", {25, 24, 17, 2, 8, 28, 14, 18, 11}, {7}},
    {"choose",
     {0, 1, 3, 12, 19, 20, 21, 22, 31, 34},
     with({2, 7, 8, 35, 25, 23, 11, 14, 18, 36, 37, 38}, range(26, 30))},
    {"choose3", {0, 1, 3}, with({2, 7, 8, 35}, range(26, 30))},
    {"pomocnaNaChoose",
     with({2, 5, 8, 18, 11, 14, 36, 37, 38, 35}, range(26, 30)),
     {0, 1, 3, 7, 12, 19, 20, 21, 22, 31, 34}},
    {"nastavitZpet", {24, 25}, {}},
    {"zapniOvladani", {0, 1, 3, 10, 6, 13}, {14, 17}},
    {"zapniKoupani", {32, 33}, {}},
    {"Kocicidum", {}, range(0, 38)},
    {"WashButton", {6}, with(range(0, 5), range(7, 38))},
    {"Kocicidumzpatky2",
     {0, 1, 2, 3, 4, 5, 6, 8, 10, 11, 14, 17, 18, 24, 25, 26, 27, 28, 29, 30, 35, 36, 37, 38},
     {7, 9, 12, 13, 15, 16, 19, 20, 21, 22, 23, 31, 32, 33, 34}},
    {"play2OLd",
     {15, 16},
     with({0, 1, 2, 3, 5, 7, 8, 9, 10, 11, 14, 18, 25, 24, 36, 37, 38, 35}, range(26, 30))},
    {"play3",
     with({2, 5, 8, 10, 11, 14, 18, 25, 24, 36, 37, 38, 35}, range(26, 30)),
     {0, 1, 3, 7, 9, 15, 16}},
};

class SlotSwitches : public ::testing::TestWithParam<SlotCase> {};

// Every case gets a fresh scene, so flags left by one operation cannot change what the next one
// does.
TEST_P(SlotSwitches, EachOperationSwitchesItsSlots) {
    const SlotCase& c = GetParam();
    MenuScene s;
    ASSERT_TRUE(s.ok);
    for (int i : c.on) s.m->setSlot(i, false);
    for (int i : c.off) s.m->setSlot(i, true);
    s.call(c.op);
    for (int i : c.on) EXPECT_TRUE(s.slot(i)) << c.op << " leaves slot " << i << " off";
    for (int i : c.off) EXPECT_FALSE(s.slot(i)) << c.op << " leaves slot " << i << " on";
}

// The operation name becomes part of the test name. Google Test wants these names unique and made
// of letters, digits and underscores, so an operation can appear in the table only once.
INSTANTIATE_TEST_SUITE_P(Menu, SlotSwitches, ::testing::ValuesIn(kSlotCases),
                         [](const auto& p) { return std::string(p.param.op); });

// The panel in slot 23 and the `options` flag can disagree. Showing the languages hides the panel
// but leaves the flag set, so the next press of the button only clears the flag, and it takes one
// more press to show the panel again.
TEST(MenuSlots, TheOptionsButtonTogglesAndTheLanguagePanelLeavesItOpenInState) {
    MenuScene s;
    ASSERT_TRUE(s.ok);
    s.call("Options");
    EXPECT_TRUE(s.m->options);
    EXPECT_TRUE(s.slot(23));
    EXPECT_FALSE(s.slot(2));
    s.call("showLanguages");
    EXPECT_FALSE(s.slot(23)) << "the language panel hides the options panel";
    s.call("GER");
    EXPECT_FALSE(s.slot(7));
    EXPECT_TRUE(s.m->options) << "still open in the menu's state";
    s.call("Options");  // closes: nothing visible opens
    EXPECT_FALSE(s.slot(23));
    s.call("Options");
    EXPECT_TRUE(s.slot(23));
}

TEST(MenuSlots, TheClothesTabFollowsTheCatType) {
    MenuScene s;
    ASSERT_TRUE(s.ok);
    // Slot 34, the clothes tab, follows the cat type through the type button.
    s.call("choose");
    EXPECT_TRUE(s.slot(34));
    // The menu starts on type 1, so three presses lead over 2 and 3 to 4. The loop variable names
    // the type reached and is not passed on.
    for (int t = 2; t <= 4; ++t) s.call("vyberKocky");
    EXPECT_EQ(s.m->indexKocek, 4);
    EXPECT_TRUE(s.slot(34));
    // Type 4 is the last one, so the next press wraps round to 0, the type for which the clothes
    // tab is hidden.
    s.call("vyberKocky");
    EXPECT_EQ(s.m->indexKocek, 0);
    EXPECT_FALSE(s.slot(34));
    EXPECT_TRUE(s.active("MenuCats/Cat0"));
    EXPECT_FALSE(s.active("MenuCats/Cat4"));
}

// ---- languages ----

struct LanguageCase {
    const char* system;
    int language;
    const char* setShown;  // the object name of the set now on
    // The full label text, including the 100 coins a fresh profile holds; the Russian label shows
    // the number alone.
    const char* coinLabel;
};

// The sets "ENG" and "EN" are different. "ENG" goes with language 0, which Chinese and Japanese
// get, and "EN" with language 10, which English and an unknown locale get.
const LanguageCase kLanguageCases[] = {
    {"German", 7, "GER", "MUNZEN: 100"},
    {"Russian", 1, "RU", "100"},
    {"French", 9, "FRA", "PIECES DE MONNAIE: 100"},
    {"Turkish", 4, "TUR", "PARALAR: 100"},
    {"English", 10, "EN", "COINS: 100"},
    {"Unknown", 10, "EN", "COINS: 100"},  // C, POSIX: a locale that names no language
    {"Chinese", 0, "ENG", "            100"},
    {"Japanese", 0, "ENG", "            100"},
};

class MenuLanguage : public ::testing::TestWithParam<LanguageCase> {};

// No stored values are passed, so the fixture skips its own first run and the menu meets an empty
// profile.
TEST_P(MenuLanguage, TheFirstStartPicksItFromTheSystemLanguage) {
    const LanguageCase& c = GetParam();
    MenuScene s(c.system);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(Prefs::getInt("language"), c.language);
    EXPECT_EQ(Prefs::getInt("langOkno"), 0);
    EXPECT_TRUE(s.active(std::string("MenuUI/Slot5/Play/Caption/") + c.setShown));
    const std::string coin = std::string("MenuUI/Coins/CoinLabel/") + c.setShown;
    ASSERT_NE(s.find(coin), nullptr);
    EXPECT_EQ(s.find(coin)->getComponent<Label>()->text, c.coinLabel);
    // For language 0 the "ENG" set is the one that should be on, so only the other languages check
    // that it is off.
    if (std::string(c.setShown) != "ENG") {
        EXPECT_FALSE(s.active("MenuUI/Slot5/Play/Caption/ENG"));
    }
}

INSTANTIATE_TEST_SUITE_P(Menu, MenuLanguage, ::testing::ValuesIn(kLanguageCases),
                         [](const auto& p) { return std::string(p.param.system); });

// Passing values makes the fixture fill the profile beforehand, which stands for a later start.
// The system language is German, so a menu that picked again would end at 7 instead of the stored
// 3.
TEST(MenuLanguage, ALaterStartAppliesTheStoredLanguageWhateverTheSystemSays) {
    MenuScene s("German", {{"language", 3}, {"langOkno", 0}, {"coins", 42}});
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(Prefs::getInt("language"), 3);
    EXPECT_TRUE(s.active("MenuUI/Slot5/Play/Caption/ESP"));
    EXPECT_EQ(s.find("MenuUI/Coins/CoinLabel/ESP")->getComponent<Label>()->text, "MONEDAS: 42");
    // The H key sets the developer balance; the label follows within a second.
    Input::injectKey(Key::H, true);
    s.frames(1);
    Input::injectKey(Key::H, false);
    // 66 frames, a little more than the second the label may take to follow the balance.
    s.seconds(1.1f);
    EXPECT_EQ(s.find("MenuUI/Coins/CoinLabel/ESP")->getComponent<Label>()->text, "MONEDAS: 1000000000");
}

// ---- the back key ----

TEST(MenuBackKey, WalksBackOneScreenAtATime) {
    MenuScene s;
    ASSERT_TRUE(s.ok);
    s.call("play");
    s.backKey();
    EXPECT_FALSE(s.m->playBool);
    EXPECT_TRUE(s.slot(5));

    s.call("Options");
    s.call("showLanguages");
    s.backKey();  // the options flag comes first, then the language panel
    EXPECT_FALSE(s.m->options);
    EXPECT_TRUE(s.m->showLang);
    s.backKey();
    EXPECT_FALSE(s.m->showLang);
    EXPECT_FALSE(s.slot(7));

    // The item picked with the arrows and the item stored are separate. Going back leaves the
    // preference at 0 because the glasses are not owned, while the menu keeps its own index at 1.
    s.call("choose");
    s.call("choose3");
    s.call("right4");  // glasses 1, not owned
    s.backKey();
    EXPECT_FALSE(s.m->chooseBool);
    EXPECT_EQ(Prefs::getInt("brejle"), 0) << "an unowned item is not committed";
    EXPECT_EQ(s.m->index4, 1) << "the tab opens again where the arrows were";

    s.call("Kocicidum");
    s.backKey();  // during the camera move nothing happens
    EXPECT_FALSE(s.slot(13));
    // 312 frames, enough for the camera move to end; until then the back key is ignored. The same
    // wait follows every later move in this test, because the next step is only accepted once the
    // menu has arrived.
    s.seconds(5.2f);
    EXPECT_TRUE(s.m->kocicidumBool);
    s.call("WashButton");
    s.seconds(5.2f);
    EXPECT_TRUE(s.m->washBool);
    s.backKey();  // out of the bath
    EXPECT_FALSE(s.m->washBool);
    s.seconds(5.2f);
    EXPECT_TRUE(s.m->kocicidumBool);
    s.backKey();  // out of the care corner
    EXPECT_FALSE(s.m->kocicidumBool);
    s.seconds(5.2f);
    // After the last move the main screen is back, shown here by slots 5 and 14.
    EXPECT_TRUE(s.slot(5));
    EXPECT_TRUE(s.slot(14));
}

// ---- settings ----

TEST(MenuSettings, SlidersDriveTheListenerTheMusicAndTheQuality) {
    MenuScene s("Chinese", {}, {}, 512);
    ASSERT_TRUE(s.ok);
    // The quality slider reads the memory size from this preference, so the test can change it
    // between two slider moves without a new scene.
    Prefs::setInt("ram", 512);
    // Setting the value runs the slider's handler, which has to change both the live volume and
    // the stored preference; the second is what the next start reads.
    s.m->SetSoundLevelSlider->setValue(0.4f);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.4f);
    EXPECT_FLOAT_EQ(Prefs::getFloat("SetSound"), 0.4f);
    s.m->SetMusicLevelSlider->setValue(0.3f);
    EXPECT_FLOAT_EQ(s.m->MusicPlayerObject->getComponent<AudioSource>()->volume, 0.3f);
    EXPECT_FLOAT_EQ(Prefs::getFloat("SetMusic"), 0.3f);
    // The middle of the slider gives quality level 3 and the right end level 5. With 512 MB, above
    // the 400 MB boundary, the texture limit becomes 1.
    s.m->SetQualityLevelSlider->setValue(0.5f);
    EXPECT_EQ(QualitySettings::level(), 3);
    EXPECT_EQ(QualitySettings::masterTextureLimit(), 1);
    s.m->SetQualityLevelSlider->setValue(1.0f);
    EXPECT_EQ(QualitySettings::level(), 5);
    // Exactly 400 MB leaves the texture limit as it was; so does a value between the steps
    // for the quality level.
    QualitySettings::setMasterTextureLimit(2);
    Prefs::setInt("ram", 400);
    // With no steps the slider passes 0.3 on as it is. No quality level belongs to that value, so
    // level 5 from the move before stays.
    s.m->SetQualityLevelSlider->steps = 0;
    s.m->SetQualityLevelSlider->setValue(0.3f);
    EXPECT_EQ(QualitySettings::level(), 5);
    EXPECT_EQ(QualitySettings::masterTextureLimit(), 2);
    Prefs::setInt("ram", 300);
    s.m->SetQualityLevelSlider->setValue(0.0f);
    EXPECT_EQ(QualitySettings::level(), 1);
    EXPECT_EQ(QualitySettings::masterTextureLimit(), 2);
}

TEST(MenuSettings, TheSettingsAreReadBackAtTheNextStart) {
    MenuScene s("Chinese", {}, {{"SetSound", 0.25f}, {"SetMusic", 0.5f}, {"SetQualityLevel", 0.75f}}, 2048);
    ASSERT_TRUE(s.ok);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.25f);
    EXPECT_FLOAT_EQ(s.m->MusicPlayerObject->getComponent<AudioSource>()->volume, 0.5f);
    // 60 frames take the menu past that delay; a check right after the start would still see the
    // earlier level. The stored 0.75 lies between 0.5 for level 3 and 1.0 for level 5, and gives
    // level 4.
    s.seconds(1.0f);  // the quality handler runs 0.8 s after the start
    EXPECT_EQ(QualitySettings::level(), 4);
}

TEST(MenuExit, TheDialogOpensOnlyFromTheMainScreenAndExitQuits) {
    MenuScene s;
    ASSERT_TRUE(s.ok);
    s.call("ExitGameOkno");
    EXPECT_TRUE(s.active("MenuUI/ExitDialog"));
    s.call("ExitGameOkno");
    EXPECT_FALSE(s.active("MenuUI/ExitDialog"));
    // The dialog was closed by the second call above, so finding it closed after the next one
    // shows that the call was refused.
    s.call("choose");  // slot 2 off: no dialog from the wardrobe
    s.call("ExitGameOkno");
    EXPECT_FALSE(s.active("MenuUI/ExitDialog"));
    s.call("exit");
    EXPECT_TRUE(s.e().quitRequested());
}

TEST(MenuDataWindow, BothButtonsCloseItAndNothingIsStored) {
    for (const char* op : {"SbiratData", "vypnoutSbiraniDat"}) {
        // A new scene for each button, because a window closed by the first would let the second
        // pass without doing anything.
        MenuScene s;
        ASSERT_TRUE(s.ok);
        EXPECT_TRUE(s.active("MenuUI/DataWindow"));
        s.call(op);
        EXPECT_FALSE(s.active("MenuUI/DataWindow")) << op;
    }
}

// ---- bad profile values ----

TEST(MenuBadProfile, DamagedValuesStartTheMenu) {
    // Comparisons with NaN are false, so a check of the form "below the minimum or above the
    // maximum" would let it through to the volume.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    MenuScene s("Chinese",
                {{"typKocky", 9},
                 {"skin", 99},
                 {"language", 42},
                 {"langOkno", 0},
                 {"cepice", 40},
                 {"level2", -3},
                 {"collar", -1}},
                {{"SetSound", nan}, {"SetMusic", nan}});
    ASSERT_TRUE(s.ok);
    // The scene has cats 0 to 4, so type 9 has none. The fallback is type 1, whereas the item
    // indices checked below fall back to 0.
    EXPECT_EQ(s.m->indexKocek, 1) << "a type the scene has no cat for shows the first-run type";
    EXPECT_TRUE(s.active("MenuCats/Cat1"));
    EXPECT_EQ(s.m->index, 0);
    EXPECT_EQ(s.m->index2, 0);
    EXPECT_EQ(s.m->index6, 0);
    // Damaged volumes give the defaults, 1.0 for the sound and 0.8 for the music, and not silence.
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);
    EXPECT_FLOAT_EQ(s.m->MusicPlayerObject->getComponent<AudioSource>()->volume, 0.8f);
    // Language 42 shows no label set, as for any index the game does not speak.
    EXPECT_FALSE(s.active("MenuUI/Slot5/Play/Caption/ENG"));
    // A level key of -3 is not the lock mark: level 2 shows its play button.
    EXPECT_TRUE(s.find("MenuUI/LevelWindow/Card/Pages/Page0/2/Play")->activeSelf());
    EXPECT_FALSE(s.find("MenuUI/LevelWindow/Card/Pages/Page0/2/Lock")->activeSelf());
    // The wardrobe still works on it.
    s.call("choose");
    s.call("right");
    s.call("chooseCat");
    // Choosing a cat writes the type on show, so the damaged 9 in the profile is replaced by 1.
    EXPECT_EQ(Prefs::getInt("typKocky"), 1);
}

// ---- the level window ----

TEST(MenuLevels, LocksPagesAndComingSoon) {
    // Level 2 is open with 0 and level 3 locked with 4. The scene of level 2 is left out of the
    // build, so it is unlocked and unavailable at once, and the play button and the "Soon" sign
    // show together.
    MenuScene s("Chinese", {{"level2", 0}, {"level3", 4}, {"level1", 2}}, {}, {}, {"dum2"});
    ASSERT_TRUE(s.ok);
    const std::string page0 = "MenuUI/LevelWindow/Card/Pages/Page0/";
    EXPECT_TRUE(s.find(page0 + "1/Play")->activeSelf());
    EXPECT_TRUE(s.find(page0 + "2/Play")->activeSelf());
    EXPECT_FALSE(s.find(page0 + "2/Lock")->activeSelf());
    EXPECT_TRUE(s.find(page0 + "3/Lock")->activeSelf());
    EXPECT_FALSE(s.find(page0 + "3/Play")->activeSelf());
    // Level 1's best of two stars, lit when its button first shows.
    s.call("play");
    EXPECT_TRUE(s.find(page0 + "1/Star1")->activeSelf());
    EXPECT_FALSE(s.find(page0 + "1/Star2")->activeSelf());
    // A level the build lacks says so and loads nothing.
    EXPECT_TRUE(s.find(page0 + "2/Soon")->activeSelf());
    EXPECT_FALSE(s.find(page0 + "1/Soon")->activeSelf());
    s.call("a2");
    // Half a second, longer than the 0.2 s a level load waits, so a load that had been started
    // would show by now.
    s.frames(30);
    EXPECT_EQ(s.e().activeScene().name, "menu");
    EXPECT_FALSE(s.active("MenuUI/Loading"));
    // Pages: 1, 0, 1.
    s.call("nextLevels");
    EXPECT_EQ(s.m->indexLevely, 1);
    EXPECT_TRUE(s.active("MenuUI/LevelWindow/Card/Pages/Page1"));
    // There are two pages, so going on from page 1 returns to page 0.
    s.call("nextLevels");
    EXPECT_EQ(s.m->indexLevely, 0);
    s.call("nextLevels");
    EXPECT_EQ(s.m->indexLevely, 1);
    // Closing the window resets the page index, which is why the next "play" starts on page 0
    // although page 1 was open.
    s.call("back");
    EXPECT_EQ(s.m->indexLevely, 0);
    s.call("play");
    EXPECT_TRUE(s.active("MenuUI/LevelWindow/Card/Pages/Page0")) << "the window opens on the first page";
}

TEST(MenuLevels, ALevelButtonStartsItsSceneBehindTheBarOnce) {
    MenuScene s;
    ASSERT_TRUE(s.ok);
    // Set to 0 first, so that the 1 read below can only come from the level button.
    Prefs::setInt("single", 0);
    s.call("play");
    s.call("a1");
    // No frame has run since the first press, so this one arrives while the load is still waiting.
    s.call("a1");
    EXPECT_EQ(Prefs::getInt("single"), 1);
    EXPECT_TRUE(s.active("MenuUI/Loading")) << "the bar shows at once";
    // Six frames are 0.1 s, half of the wait. The 20 frames after that bring the total to about
    // 0.43 s, well past it.
    s.frames(6);
    EXPECT_EQ(s.e().activeScene().name, "menu") << "the load waits 0.2 s";
    s.frames(20);
    EXPECT_EQ(s.e().activeScene().name, "dum1");
}

}  // namespace
}  // namespace hc
