#include "game/foundation/get_memory.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "engine/services/platform.hpp"
#include "engine/services/prefs.hpp"
#include "engine/services/profile_store.hpp"
#include "game/foundation/register.hpp"

namespace hc::game {
namespace {

class GetMemoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        registerFoundationTypes();
        Prefs::use(&store_);
    }
    void TearDown() override {
        platform::setSystemMemoryOverride(std::nullopt);
        Prefs::use(nullptr);
    }

    // One launch: the launch scene's object starts in the next frame.
    GetMemory* launch() {
        auto* g = engine_.createObject("launch")->addComponent<GetMemory>();
        engine_.frame(0.02f);
        return g;
    }

    ProfileStore store_;
    Engine engine_;
};

TEST_F(GetMemoryTest, EveryStartWritesTheSystemMemoryAndPreparesANewStoreOnce) {
    platform::setSystemMemoryOverride(3072);
    GetMemory* first = launch();
    EXPECT_EQ(store_.getInt("ram"), 3072);
    EXPECT_EQ(first->memory, 3072);
    // The launch-time sequence ran: Eula first, but not the menu's own blocks.
    EXPECT_TRUE(store_.hasKey("Eula"));
    EXPECT_EQ(store_.getInt("coins"), 100);
    EXPECT_EQ(store_.getInt("level2"), 4);
    EXPECT_TRUE(store_.hasKey("catName"));
    EXPECT_FALSE(store_.hasKey("1"));
    EXPECT_FALSE(store_.hasKey("level28"));

    // The player plays; the next launch reports a different memory size.
    store_.setInt("coins", 555);
    store_.setInt("level2", 2);
    platform::setSystemMemoryOverride(1536);
    GetMemory* second = launch();
    EXPECT_EQ(store_.getInt("ram"), 1536);
    EXPECT_EQ(second->memory, 1536);
    EXPECT_EQ(store_.getInt("coins"), 555);
    EXPECT_EQ(store_.getInt("level2"), 2);
}

TEST_F(GetMemoryTest, SceneFilesCanNameItAndItsField) {
    const TypeInfo* t = TypeRegistry::instance().find("GetMemory");
    ASSERT_NE(t, nullptr);
    EXPECT_NE(t->findField("memory"), nullptr);
    EXPECT_TRUE(t->hasStart);
}

}  // namespace
}  // namespace hc::game
