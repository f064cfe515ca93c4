// {"expand": "menu_ui"}: the main menu's canvas (every button slot, panel and window) and the
// "Menu" object with the mainmenu component wired to it and to the room of menu_room.
#include <array>
#include <string>
#include <vector>

#include "content/menu/menu_paths.hpp"
#include "content/menu/menu_scene.hpp"
#include "content/menu/menu_texts.hpp"
#include "game/menu/level_table.hpp"

namespace hc::content::menu {

namespace {

// Palette: warm cream cards, orange and teal buttons, a dark cocoa text outline.
constexpr const char* kCream = "#fff6e8";
constexpr const char* kCard = "#fff1dc";
// Passed for text that lies directly on a pale card or tile, where labelC's default kCream would
// hardly show. Captions on coloured buttons leave the default.
constexpr const char* kInk = "#5a3a2a";
constexpr const char* kOrange = "#f28c38";
constexpr const char* kTeal = "#3aa6a0";
constexpr const char* kPlum = "#8a5fb8";
constexpr const char* kRose = "#e46a7e";
constexpr const char* kSky = "#4f9fd8";
constexpr const char* kGrey = "#9a8f86";

// A reference is nothing but a path in text, so nothing here checks that the object exists. Paths
// are joined by hand from the names given to node(); renaming a node means changing each path that
// runs through it too.
Json refTo(const std::string& path) {
    return Json{{"ref", path}};
}

// Anchors run from 0 to 1 across the parent, with {1, 1} the top right corner, and a node's
// position counts from there. So elements at the right or top edge have negative offsets, such as
// slot 2 at -60, -56.
Json rectT(float w, float h, std::array<float, 2> anchor = {0.5f, 0.5f},
           std::array<float, 2> pivot = {0.5f, 0.5f}) {
    return Json{{"type", "RectTransform"},
                {"anchor", {anchor[0], anchor[1]}},
                {"pivot", {pivot[0], pivot[1]}},
                {"size", {w, h}}};
}

// For objects that take their extent from the parent: label children, the dimmer of a card and the
// window roots. A label child stretched like this shares the box of the object that places it, so
// only that object needs a size.
Json stretchT() {
    return Json{{"type", "RectTransform"}, {"stretch", true}, {"size", {0, 0}}};
}

// The optional keys are written only when they differ from the default. Pass raycast for a surface
// that must receive presses, such as a button's background or a dimmer; icons and decoration leave
// it off, so they do not take the press from the button under them.
Json image(const std::string& color, const std::string& sprite = "", bool raycast = false) {
    Json j{{"type", "Image"}, {"color", color}};
    if (!sprite.empty()) j["sprite"] = sprite;
    if (raycast) j["raycastTarget"] = true;
    return j;
}

// With the defaults a call goes to the mainmenu component of the menu object. Calls to other
// components, such as MenuPage, Slider or homeSrc, must name both the object's path and the
// component type, and that object must carry the component.
Json call(const std::string& op, const std::string& target = kMenuPath,
          const std::string& component = "mainmenu") {
    Json c{{"target", refTo(target)}, {"op", op}};
    if (!component.empty()) c["component"] = component;
    return c;
}

// The key goes into the entry only when given; the shop arrows use it for "Left" and "Right". An
// empty calls array is allowed and makes a button that calls nothing by itself.
Json button(const Json& calls, const std::string& key = "") {
    Json b{{"type", "Button"}, {"onClick", calls}};
    if (!key.empty()) b["key"] = key;
    return b;
}

// Components and children are taken by value and moved in, so callers that are done with a large
// subtree should std::move it. An inactive node is still written out in full: its path stays
// valid, and the controller can hold a reference to it and show it later.
Json node(const std::string& name, float x, float y, Json components, Json children = Json::array(),
          bool active = true) {
    Json o{{"name", name}, {"position", {x, y, 0}}, {"components", std::move(components)}};
    if (!children.empty()) o["children"] = std::move(children);
    if (!active) o["active"] = false;
    return o;
}

// The smallest size is three fifths of the wanted one in integer arithmetic, so size 24 gives 72 /
// 5 = 14 and size 54 gives 162 / 5 = 32.
Json labelC(const std::string& text, int size, const std::string& color = kCream, int align = 4,
            bool bold = true, bool wrap = false) {
    // Translations run up to half again as long as the English: they shrink to fit their box.
    Json l{{"type", "Label"}, {"text", text},       {"fontSize", size}, {"minFontSize", size * 3 / 5},
           {"color", color},  {"alignment", align}, {"bold", bold}};
    if (wrap) l["wrap"] = true;
    return l;
}

// Builds the canvas and remembers where each language's labels are, for the label sets.
class Builder {
  public:
    // Reserves the entries up to and including the coin label's, so that coinLabel can assign its
    // fixed index whenever it is called, while text() appends behind it. With the coin label at
    // entry 9, the first text lands at entry 10; entries 0 to 8 stay empty strings and reach the
    // controller as null.
    Builder() {
        for (auto& s : sets) s.resize(kCoinEntry + 1);
    }

    // One list of label paths per language, in language-index order. The lists stay parallel: each
    // call of text() appends exactly one path to each of them, so one index means the same text in
    // all languages, whatever order the texts are built in.
    std::array<std::vector<std::string>, kSetCount> sets;

    // A text in the eleven languages: an object that places it, with one child per set.
    Json text(const std::string& parentPath, const std::string& name, const std::string& id, float x, float y,
              float w, float h, int size, const std::string& color = kCream, int align = 4, bool bold = true,
              bool wrap = false) {
        // The qualifier is needed because this member function hides the namespace's text(). An
        // unknown id throws from here and ends the whole expansion; it is not reported through the
        // error string.
        const MenuText& t = menu::text(id);
        Json children = Json::array();
        // The caller must pass the path under which the returned node will really be placed. A
        // wrong parent still builds, but the label sets would then name objects that are not
        // there.
        const std::string path = parentPath + "/" + name;
        for (int s = 0; s < kSetCount; ++s) {
            Json c{{"name", kSetNames[s]},
                   {"components", Json::array({stretchT(), labelC(std::string(textIn(t, s)), size, color,
                                                                  align, bold, wrap)})}};
            // Only set 0 starts visible. The other ten lie in the same box, so switching language
            // comes down to hiding one set's labels and showing another's.
            if (s != 0) c["active"] = false;
            children.push_back(std::move(c));
            sets[s].push_back(path + "/" + kSetNames[s]);
        }
        return node(name, x, y, Json::array({rectT(w, h)}), std::move(children));
    }

    // The coin label, entry 9 of every set; the Russian one is also the bare balance label.
    Json coinLabel(const std::string& parentPath, float x, float y, float w, float h) {
        // Built like text(), but with empty strings, since the balance is not known while the
        // scene is being made. It should be called once per canvas: a second call would overwrite
        // the paths of the first label in the sets.
        Json children = Json::array();
        const std::string path = parentPath + "/CoinLabel";
        for (int s = 0; s < kSetCount; ++s) {
            Json c{{"name", kSetNames[s]},
                   {"components", Json::array({stretchT(), labelC("", 24, kCream, 3, true)})}};
            if (s != 0) c["active"] = false;
            children.push_back(std::move(c));
            // Assigned and not appended, because the coin label has a fixed index that must not
            // depend on how many texts were built before it.
            sets[s][kCoinEntry] = path + "/" + kSetNames[s];
        }
        return node("CoinLabel", x, y, Json::array({rectT(w, h)}), std::move(children));
    }

    // A pill button with a caption in every language.
    Json pill(const std::string& parentPath, const std::string& name, const std::string& textId,
              const Json& calls, float x, float y, float w, float h, const std::string& color, int size = 30,
              bool active = true, const std::string& icon = "") {
        const std::string path = parentPath + "/" + name;
        Json children = Json::array();
        // Without an icon the caption is centred and leaves 12 units free at each side. With one,
        // the caption gets the room right of the icon. For the 330 by 120 play button the icon is
        // 104 wide at x -101, reaching from -153 to -49, and the caption is 194 wide at x 56,
        // reaching from -41 to 153, so 8 units lie between them and 12 remain on the right.
        float textX = 0, textW = w - 24;
        if (!icon.empty()) {
            children.push_back(node("Icon", -w / 2 + h / 2 + 4, 0,
                                    Json::array({rectT(h - 16, h - 16), image(kCream, icon)})));
            textX = h / 2 - 4;
            textW = w - h - 16;
        }
        children.push_back(text(path, "Caption", textId, textX, 0, textW, h - 10, size));
        // The background is the only part that takes presses, so the whole pill acts as one
        // button. Callers may append further components to the returned node, as the how-to-play
        // button does.
        return node(name, x, y, Json::array({rectT(w, h), image(color, "", true), button(calls)}),
                    std::move(children), active);
    }

    // A round icon button.
    Json round(const std::string& name, const std::string& icon, const Json& calls, float x, float y, float d,
               const std::string& color, std::array<float, 2> anchor = {0.5f, 0.5f}, bool active = true,
               const std::string& key = "") {
        return node(
            name, x, y, Json::array({rectT(d, d, anchor), image(color, "Circle", true), button(calls, key)}),
            Json::array(
                {node("Icon", 0, 0, Json::array({rectT(d * 0.62f, d * 0.62f), image(kCream, icon)}))}),
            active);
    }
};

// Shorthand for the common case where each op belongs to the mainmenu component. Calls to any
// other component are put together with call() in an explicit array.
Json calls(std::initializer_list<std::string> ops) {
    Json a = Json::array();
    for (const auto& op : ops) a.push_back(call(op));
    return a;
}

// A cream card with a title, centred on the screen.
Json card(const std::string& name, float w, float h, Json children, bool active) {
    // The dimmer fills the screen and takes presses, so they do not reach what lies behind an open
    // window. It must stay the first child: siblings are drawn in order, and after the body it
    // would cover the card.
    Json dim = node("Dim", 0, 0, Json::array({stretchT(), image("#2a1a1099", "", true)}));
    // The children end up one level down, under "Card". Paths handed to the builder for anything
    // inside a window therefore need "/Card" after the window's name.
    Json body = node("Card", 0, 0, Json::array({rectT(w, h), image(kCard, "ui_panel")}), std::move(children));
    return node(name, 0, 0, Json::array({stretchT()}), Json::array({dim, body}), active);
}

// A paw print made of circles, for the decorative slots.
Json paw(const std::string& name, float x, float y, float s, const std::string& color, bool active) {
    // All offsets and sizes are fractions of s, so the print scales as a whole. For s = 44 the pad
    // is 24.2 by 21.12, set 3.52 below the centre, and the outer toes sit 12.32 to each side and
    // 11.88 above it.
    Json c = Json::array();
    c.push_back(
        node("Pad", 0, -s * 0.08f, Json::array({rectT(s * 0.55f, s * 0.48f), image(color, "Circle")})));
    const float toes[4][2] = {{-0.28f, 0.27f}, {-0.1f, 0.42f}, {0.1f, 0.42f}, {0.28f, 0.27f}};
    for (int i = 0; i < 4; ++i)
        c.push_back(node("Toe" + std::to_string(i), toes[i][0] * s, toes[i][1] * s,
                         Json::array({rectT(s * 0.21f, s * 0.24f), image(color, "Circle")})));
    return node(name, x, y, Json::array({rectT(s, s)}), std::move(c), active);
}

// Shared by a level tile, its press area and its lock and "soon" covers, so that these fit
// exactly. The grid steps by 170 and 130, which leaves gaps of 20 and 18; a larger tile needs
// larger steps as well.
constexpr float kTileW = 150, kTileH = 112;

// A yard's picture on its free-play tile, of lawn, fence, sky and toys.
Json yardPicture(bool front) {
    // Later pieces cover earlier ones, so the order is the depth. The sky reaches down to y -25
    // and the lawn up to -15, and the lawn, added second, hides the overlap.
    Json c = Json::array();
    c.push_back(node("Sky", 0, 30, Json::array({rectT(300, 110), image("#bfe0f5")})));
    c.push_back(node("Lawn", 0, -45, Json::array({rectT(300, 60), image("#7cc45a")})));
    if (front) {
        c.push_back(node("House", 0, 35, Json::array({rectT(150, 100), image("#e9d3b4")})));
        c.push_back(node("Roof", 0, 88, Json::array({rectT(176, 16), image("#6f5a8f")})));
        c.push_back(node("Door", 0, 4, Json::array({rectT(34, 56), image("#b5523b")})));
        c.push_back(node("WindowL", -46, 44, Json::array({rectT(34, 30), image("#a8d4f0")})));
        c.push_back(node("WindowR", 46, 44, Json::array({rectT(34, 30), image("#a8d4f0")})));
        c.push_back(node("Path", 0, -45, Json::array({rectT(40, 60), image("#d8c9ad")})));
        // The balloons stand 14 apart, the middle one 8 lower: (105, 10), (119, 2) and (133, 10).
        for (int i = 0; i < 3; ++i)
            c.push_back(node("Balloon" + std::to_string(i), 105 + 14.0f * i, 10 - 8.0f * (i % 2),
                             Json::array({rectT(22, 28), image(i == 1 ? "#f6c33b" : "#e84b4b", "Circle")})));
    } else {
        // Nine pickets at steps of 35 run from x -140 to 140, evenly about the middle of the 300
        // wide picture.
        for (int i = 0; i < 9; ++i)
            c.push_back(node("Picket" + std::to_string(i), -140 + 35.0f * i, -8,
                             Json::array({rectT(10, 34), image("#fffaf0")})));
        c.push_back(node("Trunk", -95, 20, Json::array({rectT(14, 60), image("#7a5236")})));
        c.push_back(node("Crown", -95, 58, Json::array({rectT(70, 62), image("#5aa33a", "Circle")})));
        c.push_back(node("Trampoline", 50, -40, Json::array({rectT(120, 30), image("#4b8de8", "Circle")})));
        // A smaller ellipse on top of the previous one, which leaves a blue rim showing round the
        // dark bed.
        c.push_back(node("Bed", 50, -38, Json::array({rectT(96, 20), image("#2c3140", "Circle")})));
    }
    c.push_back(
        node("Ball", front ? -70.0f : 110.0f, -50, Json::array({rectT(30, 30), image("#e84b4b", "Circle")})));
    return node("Picture", 0, 30, Json::array({rectT(300, 170)}), std::move(c));
}

// The free-play page over the level window: the two yards, the second unlocked by a reward
// video. The page asks for an interstitial each time it opens.
Json freePlayPage(Builder& b, const std::string& path) {
    // The page's content sits inside the card that card() makes, so paths below it start here,
    // while the page's own components are on the root at `path`.
    const std::string cardPath = path + "/Card";
    Json c = Json::array();
    c.push_back(b.text(cardPath, "Title", "freePlay", 0, 220, 800, 60, 40, kInk));
    c.push_back(b.text(cardPath, "Hint", "freePlayHint", 0, 170, 800, 40, 24, kInk, 4, false));
    Json yards = Json::array();
    // The same strings serve as node names and as parts of the caption paths, so both are read
    // from this array and cannot drift apart. They are data and must be kept letter for letter.
    const char* names[2] = {"按钮_沙盒后院", "按钮_沙盒前院"};
    const char* texts[2] = {"backYard", "frontYard"};
    for (int i = 0; i < 2; ++i) {
        const std::string tile = cardPath + "/Yards/" + names[i];
        yards.push_back(
            node(names[i], i == 0 ? -190.0f : 190.0f, 0,
                 Json::array({rectT(340, 260), image("#ffffff", "ui_panel", true), button(Json::array())}),
                 Json::array(
                     {yardPicture(i == 1), b.text(tile, "Caption", texts[i], 0, -90, 320, 50, 30, kInk)})));
    }
    // The video component sits on the row that holds the two yard tiles, and reaches the badge by
    // path. The badge is a sibling of this row, not a child, so the row's children are the two
    // yards and nothing else.
    c.push_back(node("Yards", 0, 10,
                     Json::array({rectT(760, 260), Json{{"type", "ShowJlVideo"},
                                                        {"unClockNum", 1},
                                                        {"VideoImg", refTo(cardPath + "/VideoBadge")}}}),
                     std::move(yards)));
    // The badge a locked yard wears: a video to watch first.
    c.push_back(node(
        "VideoBadge", 0, 0, Json::array({rectT(96, 96), image(kRose, "Circle")}),
        Json::array({node("Icon", 0, 0, Json::array({rectT(56, 56), image(kCream, "ui_video")}))}), false));
    // Closes the page itself and not the level window: the call goes to the MenuPage component on
    // the page's root, so the level window comes back into view behind it.
    c.push_back(b.pill(cardPath, "Back", "back", Json::array({call("Close", path, "MenuPage")}), 0, -225, 300,
                       72, kGrey, 28, true, "ui_back"));
    // Created hidden. The Free Play button in the level window opens it by calling the same
    // MenuPage component, added just below, that Back uses to close it.
    Json page = card("FreePlay", 900, 560, std::move(c), false);
    page["components"].push_back(Json{{"type", "MenuPage"}});
    page["components"].push_back(Json{{"type", "ShowAD"}, {"isEnableShow", true}});
    return page;
}

}  // namespace

Json expandMenuUi(const Json& entry, std::string& error) {
    // The block has no options, so any key besides "expand" and a free "comment" is refused. A
    // mistyped or unsupported setting then shows up as an error, with null returned, and is not
    // silently ignored.
    for (auto& [k, v] : entry.items()) {
        (void)v;
        if (k != "expand" && k != "comment") {
            error = "unknown key \"" + k + "\"";
            return nullptr;
        }
    }
    // A single builder serves the whole canvas. Each text has to go through it before its sets are
    // copied into the controller near the end, or that text would not follow a change of language.
    Builder b;
    const std::string ui = kUiPath;
    // Filled by index and in no particular order. An index that gets no node stays null and would
    // go into the canvas as null, so even slots with nothing to show receive a small placeholder.
    std::vector<Json> slots(game::kSlotCount);
    // Must yield the same name that slot() gives the node. The windows in slots 7 and 23 do not
    // pass through slot(), so they spell their names out to match.
    auto slotPath = [](int i) { return std::string(kUiPath) + "/Slot" + std::to_string(i); };
    // Puts a slot's node together and stores it at its index. The rect comes first and the given
    // components follow. Pieces inside the slot are placed from its centre, and hiding the slot
    // hides all of them together.
    auto slot = [&](int i, float x, float y, float w, float h, std::array<float, 2> anchor, Json components,
                    Json children, bool active) {
        Json comps = Json::array({rectT(w, h, anchor)});
        for (auto& c : components) comps.push_back(c);
        slots[i] = node("Slot" + std::to_string(i), x, y, std::move(comps), std::move(children), active);
    };

    // --- main screen ---
    // 2: exit (top right); 8: options (next to it)
    slot(2, -60, -56, 80, 80, {1, 1},
         Json::array({image(kRose, "Circle", true), button(calls({"ExitGameOkno"}))}),
         Json::array({node("Icon", 0, 0, Json::array({rectT(48, 48), image(kCream, "ui_close")}))}), true);
    // The slot itself draws nothing and only carries the pill. From the right edge the exit button
    // covers 20 to 100 and this one 120 to 380, which leaves 20 between them.
    slot(
        8, -250, -56, 260, 72, {1, 1}, Json::array(),
        Json::array({b.pill(slotPath(8), "Options", "options", calls({"Options"}), 0, 0, 260, 72, kSky, 30)}),
        true);
    // 5: the big play button; 11 wardrobe, 14 care corner above it
    slot(5, -200, 110, 330, 120, {1, 0}, Json::array(),
         Json::array({b.pill(slotPath(5), "Play", "play", calls({"play"}), 0, 0, 330, 120, kOrange, 54, true,
                             "ui_play")}),
         true);
    // The column on the right shares x -200 and a width of 330. Measured from the bottom, play
    // covers 50 to 170, this button 210 to 290, care 305 to 385 and how-to-play 400 to 480.
    slot(11, -200, 250, 330, 80, {1, 0}, Json::array(),
         Json::array(
             {b.pill(slotPath(11), "Wardrobe", "wardrobe", calls({"choose"}), 0, 0, 330, 80, kPlum, 30)}),
         true);
    // Above the cat house, the how-to-play room (the numbered start: scene "1").
    Json howTo = b.pill(slotPath(14), "HowToPlay", "howToPlay",
                        Json::array({call("开始游戏", slotPath(14) + "/HowToPlay", "homeSrc")}), 0, 95, 330,
                        80, kSky, 28, true, "ui_paw");
    // The button's call names its own object and this component, so without the component the
    // press would have nothing to run. It can be appended here because pill() returns a plain node
    // with a components array.
    howTo["components"].push_back(Json{{"type", "homeSrc"}});
    // Holds two buttons. How-to-play lies 95 above the slot's centre and so outside its 80 high
    // rect, but as a child it still appears and disappears with slot 14.
    slot(14, -200, 345, 330, 80, {1, 0}, Json::array(),
         Json::array({b.pill(slotPath(14), "Care", "care", calls({"Kocicidum"}), 0, 0, 330, 80, kTeal, 30,
                             true, "ui_home"),
                      howTo}),
         true);
    // 18: the title; 17: its tagline
    // Title and tagline stay narrow enough to clear the corner buttons on a 4:3 tablet.
    slot(18, 0, -64, 400, 90, {0.5f, 1}, Json::array({labelC("HOUSECAT", 60, kCream, 4, true)}),
         Json::array(), true);
    // The title is one label on its slot and reads the same in each language. The tagline is
    // translated, so it goes through the builder and joins the label sets.
    slot(17, 0, -140, 360, 40, {0.5f, 1}, Json::array(),
         Json::array({b.text(slotPath(17), "Tagline", "tagline", 0, 0, 360, 40, 24, kCream, 4, false)}),
         true);
    // 24 more games, 25 the full game, 30 privacy, 26..28 community links (bottom left)
    slot(24, 190, 150, 300, 64, {0, 0}, Json::array(),
         Json::array(
             {b.pill(slotPath(24), "MoreGames", "moreGames", calls({"moregames"}), 0, 0, 300, 64, kSky, 26)}),
         true);
    slot(25, 190, 74, 300, 64, {0, 0}, Json::array(),
         Json::array({b.pill(slotPath(25), "FullGame", "fullGame", calls({"KockaPro"}), 0, 0, 300, 64,
                             kOrange, 26, true, "ui_star")}),
         true);
    // These links have no caption, so the image and the button sit on the slot itself and only the
    // icon is a child. With the full-game button ending at 340, the three circles start at 348,
    // 420 and 492, with gaps of 8.
    slot(26, 380, 74, 64, 64, {0, 0},
         Json::array({image("#3b5998", "Circle", true), button(calls({"facebook"}))}),
         Json::array({node("Icon", 0, 0, Json::array({rectT(40, 40), image(kCream, "ui_paw")}))}), true);
    slot(27, 452, 74, 64, 64, {0, 0},
         Json::array({image("#d8413a", "Circle", true), button(calls({"youtube"}))}),
         Json::array({node("Icon", 0, 0, Json::array({rectT(36, 36), image(kCream, "ui_play")}))}), true);
    slot(28, 524, 74, 64, 64, {0, 0},
         Json::array({image("#4a8f5a", "Circle", true), button(calls({"google"}))}),
         Json::array({node("Icon", 0, 0, Json::array({rectT(38, 38), image(kCream, "ui_home")}))}), true);
    slot(30, 458, 150, 208, 64, {0, 0}, Json::array(),
         Json::array(
             {b.pill(slotPath(30), "Privacy", "learnMore", calls({"learnMore"}), 0, 0, 208, 64, kGrey, 22)}),
         true);
    // 29: "a video is ready" badge on the free-coins card (the frame step sets it)
    slot(29, 290, -200, 40, 40, {0, 1}, Json::array({image(kRose, "Circle")}),
         Json::array({node("Icon", 0, 0, Json::array({rectT(26, 26), image(kCream, "ui_video")}))}), false);
    // 35..38 and the every-slot ones: stickers and paw prints around the edges
    slot(35, -232, -150, 36, 36, {0.5f, 1}, Json::array({image("#ffd35c", "ui_star")}), Json::array(), true);
    slot(36, 232, -150, 36, 36, {0.5f, 1}, Json::array({image("#ffd35c", "ui_star")}), Json::array(), true);
    slot(37, -268, -140, 18, 18, {0.5f, 1}, Json::array({image("#ffb3c0", "Circle")}), Json::array(), true);
    slot(38, 268, -140, 18, 18, {0.5f, 1}, Json::array({image("#ffb3c0", "Circle")}), Json::array(), true);
    for (auto [i, x, y] : std::initializer_list<std::tuple<int, float, float>>{
             {0, 40, 40}, {1, 100, 20}, {3, 160, 44}, {4, -40, 40}, {6, -100, 20}, {10, -160, 44}}) {
        // The sign of x picks the corner: positive offsets count from the bottom left, negative
        // ones from the bottom right, so that both groups stay on screen at any width.
        const std::array<float, 2> anchor = x < 0 ? std::array<float, 2>{1, 0} : std::array<float, 2>{0, 0};
        slot(i, x, y, 48, 48, anchor, Json::array(), Json::array({paw("Paw", 0, 0, 44, "#ffffff55", true)}),
             i != 4 && i != 6 && i != 10 && i != 0 && i != 1 && i != 3);
    }

    // --- wardrobe ---
    // 12: back and next cat; tabs 19..22, 31 (collars and charms), 34 (clothes)
    slot(12, -290, -96, 340, 160, {1, 1}, Json::array(),
         Json::array({b.pill(slotPath(12), "Back", "back", calls({"backShop"}), 0, 40, 340, 68, kGrey, 28,
                             true, "ui_back"),
                      b.pill(slotPath(12), "NextCat", "nextCat", calls({"vyberKocky"}), 0, -40, 340, 68,
                             kPlum, 24, true, "ui_next")}),
         false);
    // A grid of two columns under them.
    const char* tabText[] = {"fur", "hats", "glasses", "flags"};
    // Parallel to tabText and tabSlots: entry i of each describes one tab. The first op is the one
    // the Wardrobe button calls, so entering the wardrobe and pressing the fur tab run the same
    // code.
    const char* tabOps[] = {"choose", "choose2", "choose3", "choose4"};
    const int tabSlots[] = {19, 20, 21, 22};
    // The column comes from i % 2 and the row from the integer i / 2. For i = 3 that is x -203 and
    // y -236 - 70 = -306. Slots 31 and 34 below continue the grid at -376 and -446, so a change of
    // the row step must be carried over to them.
    for (int i = 0; i < 4; ++i)
        slot(tabSlots[i], i % 2 == 0 ? -377 : -203, -236 - 70.0f * (i / 2), 166, 60, {1, 1}, Json::array(),
             Json::array({b.pill(slotPath(tabSlots[i]), "Tab", tabText[i], calls({tabOps[i]}), 0, 0, 166, 60,
                                 kTeal, 22)}),
             false);
    // One slot with two tabs, so both show and hide together. The offsets of 87 about x -290 put
    // them at -377 and -203, in line with the columns above.
    slot(31, -290, -376, 340, 60, {1, 1}, Json::array(),
         Json::array(
             {b.pill(slotPath(31), "Collars", "collars", calls({"choose5"}), -87, 0, 166, 60, kTeal, 22),
              b.pill(slotPath(31), "Charms", "charms", calls({"choose6"}), 87, 0, 166, 60, kTeal, 22)}),
         false);
    slot(34, -377, -446, 166, 60, {1, 1}, Json::array(),
         Json::array(
             {b.pill(slotPath(34), "Tab", "clothes", calls({"vyberObleceni"}), 0, 0, 166, 60, kTeal, 22)}),
         false);

    // --- care corner ---
    slot(13, 150, -140, 260, 68, {0, 1}, Json::array(),
         Json::array({b.pill(slotPath(13), "Back", "back", calls({"Kocicidumzpatky"}), 0, 0, 260, 68, kGrey,
                             28, true, "ui_back")}),
         false);
    // Has the same place and size as slot 13 but another op, for leaving the bath. The two would
    // cover each other, so at most one of them should be active at a time.
    slot(32, 150, -140, 260, 68, {0, 1}, Json::array(),
         Json::array({b.pill(slotPath(32), "Back", "back", calls({"KoupaniBack"}), 0, 0, 260, 68, kGrey, 28,
                             true, "ui_back")}),
         false);
    slot(33, 0, 110, 300, 96, {0.5f, 0}, Json::array(),
         Json::array(
             {b.pill(slotPath(33), "Shower", "shower", calls({"zapniVodu"}), 0, 0, 300, 96, kSky, 36)}),
         false);

    // --- panels ---
    // 7: languages
    {
        // The captions here are plain labels outside the label sets: each language is written in
        // its own tongue and must stay readable whatever language is chosen.
        Json buttons = Json::array();
        for (int i = 0; i < kSetCount; ++i) {
            // Three to a row, with integer division for the row. The last one, i = 10, lands in
            // column 1 of row 3, at x 0 and y 120 - 240 = -120, and so stands centred under the
            // others.
            const float x = -300 + 300.0f * (i % 3), y = 120 - 80.0f * (i / 3);
            buttons.push_back(node(
                "Lang" + std::to_string(i), x, y,
                Json::array({rectT(280, 64), image(i == 10 || i == 0 ? kOrange : kTeal, "", true),
                             button(calls({std::string(kLanguageButtonOps[i])}))}),
                Json::array({node("Caption", 0, 0,
                                  Json::array({rectT(260, 56), labelC(std::string(kLanguageButtonCaptions[i]),
                                                                      i == 8 ? 24 : 28)}))})));
        }
        Json title = b.text(slotPath(7) + "/Card", "Title", "chooseLanguage", 0, 210, 860, 60, 40, kInk);
        buttons.push_back(title);
        // Made by card() and so without slot(). The name must still be "Slot7", because the
        // title's path and the controller's slot list refer to it that way.
        slots[7] = card("Slot7", 960, 520, std::move(buttons), false);
    }
    // 23: options
    {
        const std::string p = slotPath(23) + "/Card";
        // Builds one row, the caption on the left and the slider on the right, and returns the two
        // nodes as an array. The slider's name matters: the controller and the quick picks find it
        // by path.
        auto sliderRow = [&](const std::string& name, const std::string& textId, float y,
                             const std::string& op, int steps) {
            Json s{{"type", "Slider"},
                   {"value", 1.0},
                   {"background", "#d9c3a5"},
                   {"fill", kOrange},
                   {"onValueChanged", calls({op})}};
            // Zero means a continuous slider, for which the key is left out.
            if (steps) s["steps"] = steps;
            // The quality slider reports to two listeners: the menu, as the other sliders do, and
            // the quick picks, whose Nearest op lets them follow a value set by hand.
            if (name == "Quality")
                s["onValueChanged"].push_back(call("Nearest", p + "/Presets", "SelectDifficulty"));
            return Json::array({b.text(p, name + "Text", textId, -230, y, 300, 56, 30, kInk, 3),
                                node(name, 120, y, Json::array({rectT(380, 36), s}))});
        };
        Json c = Json::array();
        c.push_back(b.text(p, "Title", "options", 0, 190, 700, 70, 48, kInk));
        // The row comes back as an array, so its nodes are added one by one. Pushing the array
        // whole would nest a list among the card's children, where objects are expected.
        for (auto& j : sliderRow("Sound", "sound", 95, "QualitySoundSlider", 0)) c.push_back(j);
        for (auto& j : sliderRow("Music", "music", 15, "QualityMusicSlider", 0)) c.push_back(j);
        for (auto& j : sliderRow("Quality", "graphics", -65, "QualityLevelSlider", 5)) c.push_back(j);
        // Quick picks under the quality slider: exactly one is on, and it follows the slider.
        {
            const std::string row = p + "/Presets";
            const char* names[] = {"Low", "Medium", "High"};
            const char* ids[] = {"low", "medium", "high"};
            const char* ops[] = {"Easy", "Med", "Hard"};
            const float values[] = {0.0f, 0.5f, 1.0f};
            Json picks = Json::array();
            for (int i = 0; i < 3; ++i) {
                // Each pick makes two calls in this order: first it tells the group which choice
                // was made, then it moves the quality slider to the value that belongs to it, 0,
                // 0.5 or 1.
                Json pick = call(ops[i], row, "SelectDifficulty");
                Json set = call("setValue", p + "/Quality", "Slider");
                set["arg"] = values[i];
                Json toggle{{"type", "Toggle"}, {"onValueChanged", Json::array({pick, set})}};
                picks.push_back(node(names[i], -140 + 140.0f * i, 0, Json::array({rectT(124, 34), toggle}),
                                     Json::array({b.text(row + "/" + names[i], "Caption", ids[i], 20, 0, 84,
                                                         34, 20, kInk, 3)})));
            }
            // Sits on the Presets node itself, which is the target of the picks' calls and of the
            // slider's Nearest call. It needs references to all three toggles to keep exactly one
            // on, and to the slider it follows.
            Json select{{"type", "SelectDifficulty"},
                        {"easy", refTo(row + "/Low")},
                        {"med", refTo(row + "/Medium")},
                        {"hard", refTo(row + "/High")},
                        {"follow", refTo(p + "/Quality")}};
            c.push_back(node("Presets", 120, -112, Json::array({rectT(380, 34), select}), std::move(picks)));
        }
        c.push_back(
            b.pill(p, "Language", "language", calls({"showLanguages"}), -170, -170, 300, 72, kTeal, 28));
        // Calls the same op as the Options button on the main screen, so that op has to close the
        // window when it is already open.
        c.push_back(b.pill(p, "Close", "close", calls({"Options"}), 170, -170, 300, 72, kOrange, 28));
        // The publisher's host-configured elements: each asks the host whether to show itself.
        auto hostButton = [&](const std::string& name, const std::string& type, const std::string& textId,
                              float x, const std::string& color) {
            // The Button is left without calls of its own; the component named by `type` on the
            // same object is there to give it its behaviour.
            return node(name, x, -250,
                        Json::array({rectT(300, 60), image(color, "", true), Json{{"type", "Button"}},
                                     Json{{"type", type}}}),
                        Json::array({b.text(p + "/" + name, "Caption", textId, 0, 0, 280, 52, 24)}));
        };
        c.push_back(hostButton("Privacy", "PolicyManager", "privacyPolicy", -170, kSky));
        c.push_back(hostButton("DeleteProfile", "ZhuXiaoButton", "deleteProfile", 170, "#b5523b"));
        // The label's text is a starting value, with the GameName component beside it on the same
        // object. Neither this label nor the mailbox below belongs to the label sets, so a change
        // of language leaves them alone.
        c.push_back(
            node("GameName", 0, 142,
                 Json::array({rectT(600, 34), labelC("Housecat", 24, kInk), Json{{"type", "GameName"}}})));
        c.push_back(
            node("Mailbox", 0, -296,
                 Json::array({rectT(700, 28), labelC("", 20, kInk), Json{{"type", "EmailManager"}}})));
        slots[23] = card("Slot23", 820, 640, std::move(c), false);
    }
    // 9, 15, 16: the online mode's screens; nothing of them is ever shown to the player
    slots[9] = node("Slot9", 0, 0, Json::array({rectT(1, 1)}), Json::array(), false);
    // Never shown, yet it has to exist: the controller's loadinglabel field refers to this Waiting
    // label, and inputLabely to the Name label in slot 16.
    slots[15] = node("Slot15", 0, 0, Json::array({rectT(1, 1)}),
                     Json::array({node("Waiting", 0, 0, Json::array({rectT(1, 1), labelC("", 24)}))}), false);
    slots[16] = node("Slot16", 0, 0, Json::array({rectT(1, 1)}),
                     Json::array({node("Name", 0, 0, Json::array({rectT(1, 1), labelC("", 24)}))}), false);

    // --- select and buy buttons, arrows ---
    Json shop = Json::array();
    // All these arrays are indexed by the same item family f, with the house at 2. The price is
    // only the text on the button: the buy call carries no amount, so a change here alone alters
    // what the player reads and not what the op charges.
    const int prices[8] = {2000, 500, 5000, 500, 500, 500, 500, 500};
    const char* selectText[8] = {"wear", "wear", "yourHouse", "wear", "wear", "wear", "wear", "wear"};
    const char* selectOps[8] = {"chooseCat",  "chooseHat",    "Kocicidumzpatky", "chooseGlasses",
                                "chooseFlag", "chooseCollar", "choosePendant",   "chooseClothes"};
    const char* buyOps[8] = {"buy",      "buyHat",    "buyHouse",   "buyBrejle",
                             "buyFlags", "buyCollar", "buyPendant", "buyClothes"};
    // Written out as tables and not joined from a number, because the names follow no single
    // pattern: the first has no digit and the last ends in Oblecek.
    const char* leftOps[8] = {"left", "left2", "left3", "left4", "left5", "left6", "left7", "leftOblecek"};
    const char* rightOps[8] = {"right",  "right2", "right3", "right4",
                               "right5", "right6", "right7", "rightOblecek"};
    // Each family gets a select button, a buy button and two arrows, all hidden. The families lie
    // on top of each other, so only one of them is meant to be visible at a time.
    for (int f = 0; f < 8; ++f) {
        const std::string sel = "Select" + std::to_string(f), buyN = "Buy" + std::to_string(f);
        // The house's select button says which house is yours; it takes no press.
        Json selCalls = f == 2 ? Json::array() : calls({selectOps[f]});
        // Shares its centre with the buy button of the same family. They are alternatives, one for
        // an item already owned and one for an item still to be bought.
        shop.push_back(b.pill(ui + "/Shop", sel, selectText[f], selCalls, 0, 0, 300, 90, kTeal, 34, false));
        Json buyChildren = Json::array();
        buyChildren.push_back(b.text(ui + "/Shop/" + buyN, "Caption", "buy", -40, 0, 160, 80, 32));
        buyChildren.push_back(node("Coin", 70, 0, Json::array({rectT(40, 40), image("#ffffff", "ui_coin")})));
        buyChildren.push_back(node(
            "Price", 120, 0, Json::array({rectT(80, 60), labelC(std::to_string(prices[f]), 30, kCream, 3)})));
        shop.push_back(node(
            buyN, 0, 0, Json::array({rectT(340, 90), image(kOrange, "", true), button(calls({buyOps[f]}))}),
            std::move(buyChildren), false));
        // All eight left arrows have the same spot and the same key, and the right ones likewise.
        // What tells them apart is the op, so the arrows of the family on view should be the only
        // active ones.
        shop.push_back(node(
            "Left" + std::to_string(f), -200, 260,
            Json::array({rectT(96, 96), image(kSky, "Circle", true), button(calls({leftOps[f]}), "Left")}),
            Json::array({node("Icon", 0, 0, Json::array({rectT(56, 56), image(kCream, "ui_back")}))}),
            false));
        shop.push_back(node(
            "Right" + std::to_string(f), 200, 260,
            Json::array({rectT(96, 96), image(kSky, "Circle", true), button(calls({rightOps[f]}), "Right")}),
            Json::array({node("Icon", 0, 0, Json::array({rectT(56, 56), image(kCream, "ui_next")}))}),
            false));
    }
    Json shopNode = node("Shop", -120, 70, Json::array({rectT(1, 1, {0.5f, 0})}), std::move(shop));

    // --- care buttons ---
    Json care = Json::array();
    const char* careText[3] = {"playWith", "feed", "bath"};
    const char* careOps[3] = {"PlayButton", "FeedButton", "WashButton"};
    const char* careColor[3] = {kPlum, kOrange, kSky};
    // Offsets of 300, 205 and 110 inside a parent that stands 110 above the bottom edge, so the
    // buttons are at 410, 315 and 220. The names Care0 to Care2 are what the controller's
    // novyTlacitka list refers to.
    for (int i = 0; i < 3; ++i)
        care.push_back(b.pill(ui + "/Care", "Care" + std::to_string(i), careText[i], calls({careOps[i]}), 0,
                              300 - 95.0f * i, 300, 80, careColor[i], 30, false));
    // A column on the right, above the corner of the screen.
    Json careNode = node("Care", -200, 110, Json::array({rectT(1, 1, {1, 0})}), std::move(care));

    // --- windows ---
    // level window: three pages of tiles
    Json pages = Json::array();
    // The locks and play buttons have fixed sizes because they are filled by level number, six
    // locks for levels 2 to 7 and seven play buttons for levels 1 to 7. The other two lists grow
    // by one entry per tile and stay parallel.
    std::vector<std::string> levelButtonPaths, levelButtonScenes, zamky(6), playButtons(7);
    {
        // The table's order decides everything that follows: level number, page, place on the page
        // and index in the controller's lists. Inserting a row in the middle shifts all later
        // levels.
        const auto table = game::levelButtonTable();
        std::vector<Json> tiles[3];
        for (size_t i = 0; i < table.size(); ++i) {
            const auto& row = table[i];
            // A page holds 15 tiles in three rows of five. Index 7 falls on page 0 in column 2 of
            // row 1, at x -340 + 340 = 0 and y 120 - 130 = -10, and is level 8. Index 15 starts
            // again at the top left of page 1.
            const int page = i < 15 ? 0 : 1;
            const int slotOnPage = static_cast<int>(page == 0 ? i : i - 15);
            const float x = -340 + 170.0f * (slotOnPage % 5), y = 120 - 130.0f * (slotOnPage / 5);
            const int levelNo = static_cast<int>(i) + 1;
            // The two special levels get fixed names in place of a number, but they still use one
            // up, so the tile after them continues from their position in the table.
            std::string name = row.op == "a189"       ? "Park"
                               : row.op == "chrismas" ? "Vanoce"
                                                      : std::to_string(levelNo);
            const std::string path = ui + "/LevelWindow/Card/Pages/Page" + std::to_string(page) + "/" + name;
            Json c = Json::array();
            // Level 1 has no lock, but its play button waits like those of levels 2 to 7. Hence
            // two separate conditions.
            const bool locked = levelNo >= 2 && levelNo <= 7;
            const bool gated = levelNo <= 7;
            Json face = Json::array();
            // The special levels carry translated names through the builder. Digits look the same
            // in each language, so numbered tiles make do with one plain label.
            if (row.op == "a189")
                c.push_back(b.text(path, "Name", "park", 0, 16, 140, 40, 22));
            else if (row.op == "chrismas")
                c.push_back(b.text(path, "Name", "christmas", 0, 16, 140, 40, 22));
            else
                c.push_back(node("Number", 0, 16,
                                 Json::array({rectT(140, 56), labelC(std::to_string(levelNo), 46)})));
            // Each star is a pair at the same spot, an empty one always visible and a full one
            // hidden over it. Only the full ones go into starsOn, which the tile's skriptnahvezdy
            // component receives as hvezdy.
            Json stars = Json::array(), starsOn = Json::array();
            for (int s = 0; s < 3; ++s) {
                stars.push_back(node("Empty" + std::to_string(s), -36 + 36.0f * s, -32,
                                     Json::array({rectT(30, 30), image("#ffffff66", "ui_star_empty")})));
                stars.push_back(node("Star" + std::to_string(s), -36 + 36.0f * s, -32,
                                     Json::array({rectT(32, 32), image("#ffd35c", "ui_star")}), Json::array(),
                                     false));
                starsOn.push_back(refTo(path + "/Star" + std::to_string(s)));
            }
            for (auto& s : stars) c.push_back(s);
            // The press area: play buttons of levels 1..7 wait for the start-up's locks.
            c.push_back(node("Play", 0, 0,
                             Json::array({rectT(kTileW, kTileH), image("#ffffff00", "", true),
                                          button(calls({std::string(row.op)}))}),
                             Json::array(), !gated));
            if (levelNo <= 7) playButtons[levelNo - 1] = path + "/Play";
            if (locked) {
                c.push_back(node(
                    "Lock", 0, 0, Json::array({rectT(kTileW, kTileH), image("#3a2a2299")}),
                    Json::array({node("Icon", 0, 4, Json::array({rectT(60, 60), image(kCream, "ui_lock")}))}),
                    false));
                // Level 2 takes index 0 and level 7 index 5. The lock comes after the press area
                // among the children, so it is drawn over it once shown.
                zamky[levelNo - 2] = path + "/Lock";
            }
            Json soon =
                node("Soon", 0, 0, Json::array({rectT(kTileW, kTileH), image("#5a4a42cc")}),
                     Json::array({b.text(path + "/Soon", "Text", "soon", 0, -30, 140, 40, 24)}), false);
            c.push_back(soon);
            // The special levels must be tested before the number, as they have numbers too and
            // would otherwise take one of the two ordinary colours.
            const char* tint = row.op == "chrismas" ? "#c84b4b"
                               : row.op == "a189"   ? kPlum
                               : levelNo <= 10      ? kOrange
                                                    : kTeal;
            tiles[page].push_back(node(name, x, y,
                                       Json::array({rectT(kTileW, kTileH), image(tint),
                                                    Json{{"type", "skriptnahvezdy"}, {"hvezdy", starsOn}}}),
                                       std::move(c)));
            // Path and scene are appended together, so that entry i of levelButtons and entry i of
            // levelButtonScenes describe the same tile. Skipping one of them for some level would
            // shift all later pairs.
            levelButtonPaths.push_back(path);
            levelButtonScenes.emplace_back(row.scene);
        }
        // The third page is never reached by the page button: it carries a note only.
        tiles[2].push_back(
            b.text(ui + "/LevelWindow/Card/Pages/Page2", "Note", "soon", 0, 0, 600, 80, 40, kInk));
        // The three pages fill the same area, so only the first starts active and turning the page
        // means changing which one is.
        for (int p = 0; p < 3; ++p)
            pages.push_back(node("Page" + std::to_string(p), 0, 0, Json::array({rectT(900, 400)}),
                                 Json(tiles[p]), p == 0));
    }
    Json levelCard = Json::array();
    levelCard.push_back(b.text(ui + "/LevelWindow/Card", "Title", "levels", 0, 238, 800, 60, 40, kInk));
    levelCard.push_back(node("Pages", 0, 20, Json::array({rectT(900, 400)}), std::move(pages)));
    levelCard.push_back(b.pill(ui + "/LevelWindow/Card", "Back", "back", calls({"back"}), -305, -235, 270, 72,
                               kGrey, 28, true, "ui_back"));
    levelCard.push_back(b.pill(ui + "/LevelWindow/Card", "Next", "moreLevels", calls({"nextLevels"}), 305,
                               -235, 270, 72, kTeal, 26, true, "ui_next"));
    // The page hangs directly under LevelWindow, while the button of the same name below is under
    // its Card. The two paths differ only in that part, and the button's call needs this one.
    const std::string freePlayPath = ui + "/LevelWindow/FreePlay";
    levelCard.push_back(b.pill(ui + "/LevelWindow/Card", "FreePlay", "freePlay",
                               Json::array({call("Open", freePlayPath, "MenuPage")}), 0, -235, 270, 72, kRose,
                               26));
    Json levelWindow = card("LevelWindow", 960, 620, std::move(levelCard), false);
    // Appended after the dimmer and the card, so the page covers the level window when open. As a
    // child it also vanishes when the level window is hidden.
    levelWindow["children"].push_back(freePlayPage(b, freePlayPath));

    // exit dialog
    Json exitCard = Json::array();
    exitCard.push_back(b.text(ui + "/ExitDialog/Card", "Question", "exitQuestion", 0, 70, 600, 70, 44, kInk));
    exitCard.push_back(
        b.text(ui + "/ExitDialog/Card", "Hint", "exitHint", 0, 10, 600, 44, 26, kInk, 4, false));
    exitCard.push_back(
        b.pill(ui + "/ExitDialog/Card", "Yes", "yes", calls({"exit"}), -150, -80, 240, 76, kRose, 32));
    // Declining calls the op that the exit button on the main screen uses, so that op has to both
    // open and close this dialog.
    exitCard.push_back(
        b.pill(ui + "/ExitDialog/Card", "No", "no", calls({"ExitGameOkno"}), 150, -80, 240, 76, kTeal, 32));
    Json exitDialog = card("ExitDialog", 680, 300, std::move(exitCard), false);

    // data-collection window, shown when the menu opens
    Json dataCard = Json::array();
    const std::string dp = ui + "/DataWindow/Card";
    dataCard.push_back(b.text(dp, "Title", "privacyTitle", 0, 120, 680, 60, 40, kInk));
    // The one text with wrapping on: a whole passage that needs several lines, where the other
    // texts shrink to fit a single one.
    dataCard.push_back(b.text(dp, "Text", "privacyText", 0, 35, 640, 100, 28, kInk, 4, false, true));
    dataCard.push_back(b.pill(dp, "Allow", "allow", calls({"SbiratData"}), -165, -60, 300, 72, kTeal, 28));
    dataCard.push_back(
        b.pill(dp, "NoThanks", "noThanks", calls({"vypnoutSbiraniDat"}), 165, -60, 300, 72, kGrey, 24));
    dataCard.push_back(
        b.pill(dp, "LearnMore", "learnMore", calls({"learnMore"}), 0, -140, 300, 56, kSky, 22));
    // The only card created active, so it is in view from the start, while the other windows wait
    // for a press.
    Json dataWindow = card("DataWindow", 740, 380, std::move(dataCard), true);

    // coins: the pill at the top left, always shown
    Json coinPill =
        node("Coins", 190, -56, Json::array({rectT(320, 72, {0, 1}), image("#00000055")}),
             Json::array({node("Coin", -124, 0, Json::array({rectT(60, 60), image("#ffffff", "ui_coin")})),
                          b.coinLabel(ui + "/Coins", 30, 0, 240, 64)}));
    // free coins through a reward video (rewardy)
    Json rewards = node(
        "Rewards", 170, -170, Json::array({rectT(280, 70, {0, 1})}),
        Json::array({node(
            "Button", 0, 0,
            Json::array({rectT(280, 70), image(kRose, "", true), Json{{"type", "JL2SpeedUp"}},
                         button(Json::array({call("OnClick", ui + "/Rewards/Button", "JL2SpeedUp")}))}),
            Json::array({node("Icon", -106, 0, Json::array({rectT(48, 48), image(kCream, "ui_video")})),
                         b.text(ui + "/Rewards/Button", "Caption", "freeCoins", 30, 0, 200, 60, 24)}))}));
    Json message =
        node("NotEnough", 0, 0, Json::array({rectT(620, 100), image("#b8404ee6")}),
             Json::array({b.text(ui + "/NotEnough", "Text", "notEnough", 0, 0, 600, 90, 38)}), false);
    // A slider used as a progress bar: it is not interactive, so the player cannot drag it, and
    // its caption is a child placed 44 above the bar.
    Json loading = node("Loading", 0, 150,
                        Json::array({rectT(560, 28, {0.5f, 0}), Json{{"type", "Slider"},
                                                                     {"interactable", false},
                                                                     {"background", "#2a1a1088"},
                                                                     {"fill", kCream}}}),
                        Json::array({b.text(ui + "/Loading", "Text", "loading", 0, 44, 560, 48, 30)}), false);
    Json sparkles = Json::array();
    // Each row is x, y and size for one star. The positions count from the Sparkle node, so the
    // whole group can be shown, hidden or moved as one.
    const float sp[6][3] = {{-260, 120, 46}, {-120, 210, 30}, {40, 160, 38},
                            {150, 60, 28},   {-200, -20, 26}, {90, 250, 34}};
    for (int i = 0; i < 6; ++i)
        sparkles.push_back(node("S" + std::to_string(i), sp[i][0], sp[i][1],
                                Json::array({rectT(sp[i][2], sp[i][2]), image("#fff3b0", "ui_star")})));
    Json sparkle = node("Sparkle", -120, -20, Json::array({rectT(1, 1)}), std::move(sparkles), false);
    Json partikly = node(
        "Particles", 0, 0, Json::array({stretchT()}),
        Json::array({node("P0", -520, 200, Json::array({rectT(22, 22), image("#fff3b099", "ui_star")})),
                     node("P1", 470, 180, Json::array({rectT(18, 18), image("#fff3b099", "ui_star")})),
                     node("P2", -80, 300, Json::array({rectT(16, 16), image("#fff3b099", "ui_star")})),
                     node("P3", 540, -40, Json::array({rectT(20, 20), image("#fff3b099", "ui_star")}))}));
    // The shade is 160 high and centred on the bottom edge, so 80 units of it are in view. It is
    // wider than the 1280 reference to reach both sides on wide screens, and it takes no presses.
    Json mainWindow =
        node("MainWindow", 0, 0, Json::array({stretchT()}),
             Json::array({node("Shade", 0, 0,
                               Json::array({rectT(2400, 160, {0.5f, 0}), image("#2a1a1033", "", false)}))}));
    Json gate = node("BackKeyGate", 0, 0, Json::array({rectT(1, 1)}));

    // --- the canvas, back to front ---
    Json children = Json::array({mainWindow, partikly, coinPill, rewards});
    // Slots 7 and 23 are windows and are left out here. In slot order they would lie under the
    // shop, the care buttons and the level window, so they are added later by hand.
    for (int i = 0; i < game::kSlotCount; ++i)
        if (i != 7 && i != 23) children.push_back(slots[i]);
    children.push_back(shopNode);
    children.push_back(careNode);
    children.push_back(sparkle);
    children.push_back(levelWindow);
    children.push_back(slots[23]);
    // The language panel comes after the options because it is opened from there and has to lie on
    // top. The message and the loading bar come after all windows, so that no window's dimmer
    // hides them.
    children.push_back(slots[7]);
    children.push_back(exitDialog);
    children.push_back(dataWindow);
    children.push_back(message);
    children.push_back(loading);
    children.push_back(gate);
    // All sizes and offsets above are in units of the 1280 by 720 reference. The canvas is a root
    // object whose name is also the first part of each UI path built here.
    Json canvas{
        {"name", kUiPath},
        {"components",
         Json::array(
             {Json{{"type", "Canvas"}, {"referenceResolution", {1280, 720}}, {"matchWidthOrHeight", 0.5}}})},
        {"children", std::move(children)}};

    // --- the controller ---
    auto refs = [](const std::vector<std::string>& paths) {
        // An empty path becomes null and is not skipped, because these lists are read by position
        // and later entries must keep their index.
        Json a = Json::array();
        for (auto& p : paths) a.push_back(p.empty() ? Json(nullptr) : refTo(p));
        return a;
    };
    Json m{{"type", "mainmenu"}};
    std::vector<std::string> slotPaths;
    for (int i = 0; i < game::kSlotCount; ++i) slotPaths.push_back(slotPath(i));
    // The index in this list is the slot number, from 0 up to kSlotCount - 1, hidden and
    // placeholder slots included.
    m["tlacitka"] = refs(slotPaths);
    std::vector<std::string> buyPaths, arrowPaths;
    for (int f = 0; f < 8; ++f) {
        // Two entries per family, so select is at 2f and buy at 2f + 1; family 3 has 6 and 7. The
        // arrows follow the same scheme, with left before right.
        buyPaths.push_back(ui + "/Shop/Select" + std::to_string(f));
        buyPaths.push_back(ui + "/Shop/Buy" + std::to_string(f));
        arrowPaths.push_back(ui + "/Shop/Left" + std::to_string(f));
        arrowPaths.push_back(ui + "/Shop/Right" + std::to_string(f));
    }
    m["tlacitkaBuy"] = refs(buyPaths);
    m["tlacitkaSipky"] = refs(arrowPaths);
    for (int s = 0; s < kSetCount; ++s) {
        static const char* fields[kSetCount] = {"labelyENG", "labelyRU",  "labelyBRA", "labelyESP",
                                                "labelyTUR", "labelyPOL", "labelyITA", "labelyGER",
                                                "labelyIND", "labelyFRA", "labelyEN"};
        // Field s must belong to set s, so the names above keep the order of kSetNames. By now all
        // texts have been built, and the lists are complete.
        m[fields[s]] = refs(b.sets[s]);
    }
    m["labelyProRu"] = refs({b.sets[1][kCoinEntry]});
    m["inputLabely"] = refs({slotPath(16) + "/Name"});
    m["loadinglabel"] = refTo(slotPath(15) + "/Waiting");
    m["coinInsufficientText"] = refTo(ui + "/NotEnough");
    // Windows by fixed index: 0 main, 1 levels, 4 the exit dialog and 5 the back-key gate. Entries
    // 2 and 3 are null and only hold the places, so removing them would move the last two.
    m["okno"] =
        refs({ui + "/MainWindow", ui + "/LevelWindow", "", "", ui + "/ExitDialog", ui + "/BackKeyGate"});
    m["zamky"] = refs(zamky);
    m["PlayTlacitka"] = refs(playButtons);
    m["levelyy"] = refs({ui + "/LevelWindow/Card/Pages/Page0", ui + "/LevelWindow/Card/Pages/Page1",
                         ui + "/LevelWindow/Card/Pages/Page2"});
    m["levelButtons"] = refs(levelButtonPaths);
    // Scene names as plain strings and not references, since a scene is not an object on this
    // canvas.
    m["levelButtonScenes"] = levelButtonScenes;
    m["SetSoundLevelSlider"] = refTo(slotPath(23) + "/Card/Sound");
    m["SetMusicLevelSlider"] = refTo(slotPath(23) + "/Card/Music");
    m["SetQualityLevelSlider"] = refTo(slotPath(23) + "/Card/Quality");
    m["loadingUI"] = refTo(ui + "/Loading");
    m["dataOkno"] = refTo(ui + "/DataWindow");
    m["rewardy"] = refTo(ui + "/Rewards");
    m["partikly"] = refTo(ui + "/Particles");
    m["sparkle"] = refTo(ui + "/Sparkle");
    m["novyTlacitka"] = refs({ui + "/Care/Care0", ui + "/Care/Care1", ui + "/Care/Care2"});
    // Adds the fields for the room's objects to the same component. It has to run before the
    // controller is put together, because m is copied there and later changes to it would be lost.
    fillRoomFields(m);

    // Named kMenuPath, the default target of call(), so the menu's buttons find the mainmenu
    // component here. The block returns two root objects, the canvas and this one.
    Json controller{{"name", kMenuPath}, {"components", Json::array({Json{{"type", "AudioSource"}}, m})}};
    return Json::array({canvas, controller});
}

}  // namespace hc::content::menu
