/*
 * Seeds the saved preferences from constant tables and reports which blocks were written.
 * runFirstRun walks kBlocks in order; for a block whose guard is absent it expands each Write into
 * one or more key names and passes them to put, which picks the Prefs setter by the kind of value.
 * Each guard is written by its own block and by no other, so completing a block is what switches
 * it off.
 */
#include "game/foundation/first_run.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/services/prefs.hpp"

namespace hc::game {
namespace {

// A tagged value: kind says which of i, f and s counts, and put reads only that one. The string is
// a view, so it must point at storage that outlives the tables, as literals do.
struct Init {
    enum Kind { Int, Float, String } kind;
    std::int32_t i = 0;
    float f = 0.0f;
    std::string_view s;
};
constexpr Init I(std::int32_t v) {
    return {Init::Int, v, 0.0f, {}};
}
constexpr Init F(float v) {
    return {Init::Float, 0, v, {}};
}
constexpr Init S(std::string_view v) {
    return {Init::String, 0, 0.0f, v};
}

// One key, or the keys prefix+from .. prefix+to when `from` is set.
struct Write {
    std::string_view prefix;
    Init value;
    // Negative marks a single key, so a range can start at 0: "domecek" from 0 to 4 gives domecek0
    // to domecek4, both ends included.
    int from = -1;
    int to = -1;
    // When true, the Menu sequence skips this write but still makes the others of its block.
    bool getMemoryOnly = false;
};
constexpr Write key(std::string_view k, Init v) {
    return {k, v};
}
constexpr Write range(std::string_view prefix, int from, int to, Init v) {
    return {prefix, v, from, to};
}

struct Block {
    int number;
    std::string_view guard;
    bool menuOnly;
    std::span<const Write> writes;
};

// level2 to level7 start at 4, the closed state, while level1 starts open at 0. The empty prefix
// gives the bare keys "2" to "8"; "1" must stay out, since it guards block 3, which would then be
// skipped.
constexpr Write kBlock1[] = {
    {"Eula", I(0), -1, -1, true},
    key("ad", I(0)),
    key("skin", I(0)),
    key("showToast", I(0)),
    key("remindValue", I(0)),
    key("coins", I(100)),
    key("SetQualityLevel", F(0.0f)),
    key("SetSound", F(1.0f)),
    key("SetMusic", F(0.8f)),
    key("poutac", I(0)),
    range("", 2, 8, I(0)),
    range("domecek", 0, 4, I(0)),
    key("cepice", I(0)),
    key("cepice0", I(1)),
    key("cepice1", I(1)),
    range("cepice", 2, 17, I(0)),
    key("level1", I(0)),
    range("level", 2, 7, I(4)),
};
constexpr Write kBlock2[] = {
    key("language", I(0)), key("single", I(0)), key("cepice", I(0)),
    key("domecek", I(0)),  key("level8", I(0)), key("langOkno", I(1)),
};
constexpr Write kBlock3[] = {key("0", I(1)), key("1", I(1))};
constexpr Write kBlock4[] = {
    key("level9", I(0)),           key("brejle", I(0)),  key("brejle0", I(1)),
    range("brejle", 1, 34, I(0)),  key("flags", I(0)),   key("flags0", I(1)),
    range("flags", 1, 27, I(0)),   key("collar", I(0)),  key("collar0", I(1)),
    range("collar", 1, 26, I(0)),  key("pendant", I(0)), key("pendant0", I(1)),
    range("pendant", 1, 16, I(0)),
};
constexpr Write kBlock5[] = {
    key("typKocky", I(1)), range("", 9, 14, I(0)),       key("clothes", I(0)),
    key("clothes0", I(1)), range("clothes", 1, 4, I(0)),
};
constexpr Write kBlock6[] = {key("removeads", I(0))};
constexpr Write kBlock7[] = {key("level10", I(0))};
// Stops at level19 because level20 guards the next block.
constexpr Write kBlock8[] = {range("level", 11, 19, I(0))};
constexpr Write kBlock9[] = {range("level", 20, 27, I(0))};
constexpr Write kBlock10[] = {key("server", I(0))};
constexpr Write kBlock11[] = {key("level28", I(0))};
constexpr Write kBlock12[] = {key("catName", S(""))};

constexpr Block kBlocks[] = {
    {1, "ad", false, kBlock1},       {2, "language", false, kBlock2}, {3, "1", true, kBlock3},
    {4, "brejle", false, kBlock4},   {5, "typKocky", false, kBlock5}, {6, "removeads", false, kBlock6},
    {7, "level10", false, kBlock7},  {8, "level11", false, kBlock8},  {9, "level20", false, kBlock9},
    {10, "server", false, kBlock10}, {11, "level28", true, kBlock11}, {12, "catName", false, kBlock12},
};

void put(const std::string& k, const Init& v) {
    switch (v.kind) {
        case Init::Int:
            Prefs::setInt(k, v.i);
            break;
        case Init::Float:
            Prefs::setFloat(k, v.f);
            break;
        case Init::String:
            Prefs::setString(k, v.s);
            break;
    }
}

}  // namespace

// On an empty store GetMemory returns 1, 2, 4 to 10 and 12; a Menu call after it returns 3 and 11.
std::vector<int> runFirstRun(FirstRunSequence sequence) {
    const bool getMemory = sequence == FirstRunSequence::GetMemory;
    std::vector<int> ran;
    for (const Block& block : kBlocks) {
        if (block.menuOnly && getMemory) continue;
        if (Prefs::hasKey(block.guard)) continue;
        // The guard is looked at again under the lock: another process may have run the block since,
        // and its values (coins spent, levels won) must not be written over.
        bool wrote = false;
        Prefs::transaction([&] {
            // Leaves only the lambda: wrote stays false, so the block is not reported as run.
            if (Prefs::hasKey(block.guard)) return;
            wrote = true;
            for (const Write& w : block.writes) {
                if (w.getMemoryOnly && !getMemory) continue;
                if (w.from < 0) {
                    put(std::string(w.prefix), w.value);
                    continue;
                }
                for (int n = w.from; n <= w.to; ++n) put(std::string(w.prefix) + std::to_string(n), w.value);
            }
        });
        if (wrote) ran.push_back(block.number);
    }
    return ran;
}

}  // namespace hc::game
