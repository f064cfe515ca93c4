/*
 * Opens a game session, prepares the stored values a test asks for, loads the menu and hands out
 * its component together with short helpers for keys, time and object lookup. The constructor
 * stops at the first step that fails and leaves `ok` false, so a test has to assert `ok` before it
 * touches `m`.
 */
#pragma once
// The real menu scene, loaded headless in a fresh in-memory profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/setup.hpp"
#include "engine/core/input.hpp"
#include "engine/services/prefs.hpp"
#include "game/foundation/first_run.hpp"
#include "game/menu/mainmenu.hpp"

namespace hc::test {

class MenuScene {
  public:
    // Keys written before the menu starts (a stored profile), then the scene loaded; the
    // scenes of `notBuilt` are left out of the build list.
    explicit MenuScene(std::string systemLanguage = "Chinese", std::map<std::string, int> ints = {},
                       std::map<std::string, float> floats = {}, std::optional<int> memoryMb = {},
                       const std::vector<std::string>& notBuilt = {}) {
        app::RunOptions o;
        o.headless = true;
        o.systemLanguage = std::move(systemLanguage);
        o.memoryMb = memoryMb;
        std::string err;
        // Google Test's fatal checks return from the function and cannot be used in a constructor,
        // so failures are reported with EXPECT and carried out in `ok`.
        ok = session.open(o, err);
        EXPECT_TRUE(ok) << err;
        if (!ok) return;
        // A stored profile is one the first run has filled already.
        if (!ints.empty() || !floats.empty()) game::runFirstRun(game::FirstRunSequence::Menu);
        // Written after the first run, so that the test's values replace the defaults it stored.
        for (auto& [k, v] : ints) Prefs::setInt(k, v);
        for (auto& [k, v] : floats) Prefs::setFloat(k, v);
        if (!notBuilt.empty()) {
            std::vector<std::string> build = e().buildList();
            std::erase_if(build, [&](const std::string& n) { return std::ranges::count(notBuilt, n) > 0; });
            e().setBuildList(build);
        }
        e().setSynchronousLoads(true);
        ok = e().loadSceneNow("menu");
        EXPECT_TRUE(ok) << e().lastLoadError();
        if (!ok) return;
        // One frame lets the menu start up before a test reads its state.
        frames(1);
        m = e().find("Menu")->getComponent<game::mainmenu>();
        EXPECT_NE(m, nullptr);
        ok = m != nullptr;
    }

    Engine& e() { return session.engine(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) e().frame(1.0f / 60);
    }
    // Adding a half rounds to the nearest frame: 5.2 s gives 312 frames even if the float product
    // lands just below that.
    void seconds(float s) { frames(static_cast<int>(s * 60 + 0.5f)); }
    // The release gets a frame of its own, so that a second call counts as a new press.
    void backKey() {
        Input::injectKey(Key::Escape, true);
        frames(1);
        Input::injectKey(Key::Escape, false);
        frames(1);
    }
    bool slot(int i) const { return m->slotOn(i); }
    // False also for a path that does not exist; use find where the object has to be there.
    bool active(const std::string& path) {
        GameObject* g = find(path);
        return g && g->activeInHierarchy();
    }
    GameObject* find(const std::string& path) {
        GameObject* found = nullptr;
        e().forEachObject([&](GameObject* g) {
            if (!found && g->path() == path) found = g;
        });
        return found;
    }
    bool buy(int i) const { return entryOn(m->tlacitkaBuy, i); }
    bool arrow(int i) const { return entryOn(m->tlacitkaSipky, i); }
    static bool entryOn(const std::vector<Ref<GameObject>>& list, int i) {
        return i >= 0 && i < static_cast<int>(list.size()) && list[i].get() && list[i]->activeSelf();
    }
    void call(const std::string& op) { ASSERT_TRUE(m->call(op)) << op; }

    // Owns the engine and so the scene that `m` points into.
    app::GameSession session;
    game::mainmenu* m = nullptr;
    bool ok = false;
};

}  // namespace hc::test
