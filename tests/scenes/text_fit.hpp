#pragma once
// Checks a screen the way a player reads it: every text of the UI's draw list, measured with
// the game's own fonts at the size it is drawn, fits its box and stays on the screen, and no two
// texts of the screen's top layer cover each other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/text.hpp"
#include "engine/ui/draw_list.hpp"
#include "engine/ui/ui_painter.hpp"
#include "engine/ui/ui_system.hpp"

namespace hc::test {

struct PlacedText {
    const Label* label = nullptr;
    UiRect box;  // the label's rect
    UiRect ink;  // where its text lands in it
    int layer = 0;
};

inline FontLibrary& fonts() {
    static FontLibrary lib;
    return lib;
}

// Pixels of slack for rounding in the measure (well under a glyph's stem).
inline constexpr float kSlack = 1.0f;

inline UiRect inkRect(const UiRect& box, Vec2 size, int alignment) {
    const int a = alignment >= 0 && alignment <= 8 ? alignment : 4;
    UiRect r{box.x, box.y, size.x, size.y};
    if (a % 3 == 1) r.x = box.x + (box.width - size.x) * 0.5f;
    if (a % 3 == 2) r.x = box.right() - size.x;
    if (a / 3 == 0) r.y = box.top() - size.y;  // top rows: origin is bottom-left
    if (a / 3 == 1) r.y = box.y + (box.height - size.y) * 0.5f;
    return r;
}

// Every text of `list` where it lands. A full-screen element that takes the pointer (a
// panel's dimmed backdrop) starts a new layer: what lies under it is covered.
inline std::vector<PlacedText> placedTexts(const UiDrawList& list) {
    std::vector<PlacedText> out;
    int layer = 0;
    const GameObject* backdrop = nullptr;
    for (const UiDrawItem& d : list.items) {
        if (!d.source) continue;
        if (auto* img = d.source->getComponent<Image>(); img && img->raycastTarget && d.source != backdrop &&
                                                         d.rect.width >= list.screen.x - 1 &&
                                                         d.rect.height >= list.screen.y - 1) {
            backdrop = d.source;
            ++layer;
        }
        auto* l = d.source->getComponent<Label>();
        if (d.kind != UiDrawItem::Kind::Text || !l) continue;
        const Vec2 size =
            fonts().measure(d.text, labelStyle(*l, d.fontSize), d.wrap ? d.rect.width : 0.0f).size;
        out.push_back({l, d.rect, inkRect(d.rect, size, l->alignment), layer});
    }
    return out;
}

// Lets `ui` shrink labels the way the window's painter does, with the same fonts.
inline void measureWithGameFonts(UiSystem& ui) {
    ui.setTextMeasure([](const Label& l, float px, float maxWidth) {
        return fonts().measure(l.text, labelStyle(l, px), maxWidth).size;
    });
}

inline bool overlaps(const UiRect& a, const UiRect& b) {
    return a.x < b.right() && b.x < a.right() && a.y < b.top() && b.y < a.top();
}

// Adds a failure naming `where` for every text that overflows its box or the screen, and
// for every two texts of the top layer that overlap. `floating`: object names whose texts may
// lie over others (a toast).
inline void expectTextsFit(const UiDrawList& list, const std::string& where,
                           const std::vector<std::string>& floating = {}) {
    const std::vector<PlacedText> texts = placedTexts(list);
    int top = 0;
    for (const PlacedText& t : texts) top = std::max(top, t.layer);
    auto name = [](const PlacedText& t) {
        return t.label->gameObject()->path() + " \"" + t.label->text + "\"";
    };
    auto isFloating = [&](const PlacedText& t) {
        for (const GameObject* g = t.label->gameObject(); g; g = g->parent())
            for (const std::string& f : floating)
                if (g->name() == f) return true;
        return false;
    };
    for (const PlacedText& t : texts) {
        EXPECT_LE(t.ink.width, t.box.width + kSlack)
            << where << ": " << name(t) << " is " << t.ink.width << " px wide in a box of " << t.box.width;
        EXPECT_LE(t.ink.height, t.box.height + kSlack)
            << where << ": " << name(t) << " is " << t.ink.height << " px high in a box of " << t.box.height;
        EXPECT_TRUE(t.ink.x >= -kSlack && t.ink.y >= -kSlack && t.ink.right() <= list.screen.x + kSlack &&
                    t.ink.top() <= list.screen.y + kSlack)
            << where << ": " << name(t) << " leaves the screen";
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].layer != top || isFloating(texts[i])) continue;
        for (size_t j = i + 1; j < texts.size(); ++j) {
            if (texts[j].layer != top || isFloating(texts[j])) continue;
            EXPECT_FALSE(overlaps(texts[i].ink, texts[j].ink))
                << where << ": " << name(texts[i]) << " and " << name(texts[j]) << " overlap";
        }
    }
}

}  // namespace hc::test
