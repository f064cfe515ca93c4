// The menu on a profile file that another process changes while it runs: every frame catches up,
// and a purchase checks the balance that is committed, not the one the menu last saw.
#include <gtest/gtest.h>

#include <sstream>

#include "app/setup.hpp"
#include "engine/services/prefs.hpp"
#include "engine/services/profile_cli.hpp"
#include "game/menu/mainmenu.hpp"
#include "tests/engine/services/process_util.hpp"
#include "tests/engine/services/profile_files.hpp"
#include "tests/engine/services/service_test_util.hpp"

namespace hc {
namespace {

using hc::testing::Child;
using hc::testing::childFails;
using hc::testing::Signal;

int setCoins(const std::filesystem::path& file, int coins) {
    std::istringstream in;
    std::ostringstream out, err;
    return runProfileCommand({"--profile", file.string(), "set", "coins", "int", std::to_string(coins)}, in,
                             out, err);
}

TEST(MenuProfile, EveryFrameCatchesUpAndAPurchasePaysFromTheCommittedBalance) {
    hc::testing::ScratchDir dir;
    const std::filesystem::path file = dir / "profile.db";
    Signal spend, spent, topUp;
    // Another game on the same profile: it spends the coins, then someone tops them up.
    Child other([&] {
        if (!spend.await()) return childFails("no spend");
        if (setCoins(file, 100) != 0) return childFails("spend");
        spent.raise();
        if (!topUp.await()) return childFails("no top-up");
        return setCoins(file, 5000);
    });

    app::RunOptions o;
    o.headless = true;
    o.profile = file;
    {
        app::GameSession session;
        std::string err;
        ASSERT_TRUE(session.open(o, err)) << err;
        Engine& e = session.engine();
        e.setSynchronousLoads(true);
        ASSERT_TRUE(e.loadSceneNow("menu")) << e.lastLoadError();
        e.frame(1.0f / 60);
        auto* m = e.find("Menu")->getComponent<game::mainmenu>();
        ASSERT_NE(m, nullptr);
        Prefs::setInt("coins", 600);

        spend.raise();
        ASSERT_TRUE(spent.await());
        ASSERT_EQ(Prefs::getInt("coins"), 600) << "no frame has run since";
        for (const char* op : {"choose", "choose2", "left2", "buyHat"}) ASSERT_TRUE(m->call(op)) << op;
        EXPECT_EQ(Prefs::getInt("cepice17"), 0) << "bought with coins another game had spent";
        EXPECT_EQ(Prefs::getInt("coins"), 100);

        topUp.raise();
        ASSERT_EQ(other.wait(), 0);
        e.frame(1.0f / 60);
        EXPECT_EQ(Prefs::getInt("coins"), 5000) << "the frame did not pick up the other process's commit";
        ASSERT_TRUE(m->call("buyHat"));
        EXPECT_EQ(Prefs::getInt("cepice17"), 1);
        EXPECT_EQ(Prefs::getInt("coins"), 4500);
    }
    const auto saved = hc::testing::intsIn(file);
    EXPECT_EQ(saved.at("coins"), 4500);
    EXPECT_EQ(saved.at("cepice17"), 1);
}

}  // namespace
}  // namespace hc
