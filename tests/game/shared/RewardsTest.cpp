#include <gtest/gtest.h>

#include "engine/core/SceneManager.h"
#include "game/shared/Rewards.h"

using namespace nb;

namespace {

class Screen final : public Component {};

// A reward reaches the handler under its exact name, while that handler's screen lives; a later
// handler under the same name replaces the earlier one.
TEST(Rewards, GoToTheHandlerOfTheirExactNameWhileItsScreenLives) {
    SceneManager::Shutdown();
    SceneManager::Register("Menu", [](Scene&) {});
    SceneManager::LoadSceneNow("Menu");
    Scene& scene = SceneManager::Active();
    Screen& shop = scene.CreateObject("Shop").AddComponent<Screen>();
    Screen& wardrobe = scene.CreateObject("Wardrobe").AddComponent<Screen>();
    int shopGiven = 0, wardrobeGiven = 0;
    Rewards::On("UnlockPlayerSkin", shop, [&shopGiven] { ++shopGiven; });
    EXPECT_TRUE(Rewards::Grant("UnlockPlayerSkin"));
    EXPECT_EQ(shopGiven, 1);
    for (const char* unknown : {"unlockPlayerSkin", "UnlockPlayerSkin ", "", "Unlock"})
        EXPECT_FALSE(Rewards::Grant(unknown)) << unknown;
    EXPECT_EQ(shopGiven, 1);

    Rewards::On("UnlockPlayerSkin", wardrobe, [&wardrobeGiven] { ++wardrobeGiven; });
    Rewards::Grant("UnlockPlayerSkin");
    EXPECT_EQ(shopGiven, 1);
    EXPECT_EQ(wardrobeGiven, 1);

    scene.Destroy(wardrobe.object());
    SceneManager::RunFrame(1.0f / 60);
    EXPECT_FALSE(Rewards::Grant("UnlockPlayerSkin")); // its screen is gone: dropped
    EXPECT_EQ(wardrobeGiven, 1);
    SceneManager::Shutdown();
}

} // namespace
