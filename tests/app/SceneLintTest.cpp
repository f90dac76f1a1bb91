/*
 * Loads every registered scene, runs one frame and expects the configuration warnings to be empty.
 * EveryScene lists the cases, with TaskMode once per level, and the fixture gives each one a reset
 * clock, no running scene and empty preferences. A last test builds a scene with a wrong state
 * name to prove that the check does report something.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/GameScenes.h"
#include "engine/anim/Animator.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/levelflow/GamePlayUIManager.h"
#include "game/shared/LevelList.h"

using namespace nb;

namespace {

// One case per scene the game registers, the task mode once per level.
struct SceneCase {
    std::string scene;
    int level = -1; // the stored level a task-mode scene plays
    std::string Name() const { return level < 0 ? scene : scene + " level " + std::to_string(level); }
};

std::vector<SceneCase> EveryScene() {
    SceneManager::Shutdown();
    RegisterGameScenes();
    std::vector<SceneCase> cases;
    for (const std::string& name : SceneManager::Names()) {
        if (name != "TaskMode") {
            cases.push_back({name});
            continue;
        }
        // With three levels this adds TaskMode at levels 0, 1 and 2.
        for (int level = 0; level < LevelList::Load().levelCount(); ++level) cases.push_back({name, level});
    }
    return cases;
}

class SceneLint : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        SceneManager::Shutdown();
        // The store is closed before it is emptied, so that DeleteAll works on the copy in memory
        // and not on a file.
        PreferenceStore::Global().Close(); // in memory
        PreferenceStore::Global().DeleteAll();
    }
    void TearDown() override {
        SceneManager::Shutdown();
        PreferenceStore::Global().DeleteAll();
    }
    // Builds the scene, lets it wake and start, and lists what its components find unset.
    static std::vector<std::string> Lint(const std::string& scene) {
        SceneManager::LoadSceneNow(scene);
        SceneManager::RunFrame(1.0f / 60.0f);
        return SceneManager::Active().ConfigurationWarnings();
    }
};

// The names that game code and content must agree on: references, states, parameters, markers.
TEST_F(SceneLint, EverySceneIsConfiguredAsItsCodeExpects) {
    std::vector<SceneCase> cases = EveryScene();
    ASSERT_FALSE(cases.empty());
    for (const SceneCase& c : cases) {
        SCOPED_TRACE(c.Name());
        // The framework calls SetUp once per test, not once per case. Calling it here keeps the
        // SelectLevel of one case out of the next.
        SetUp();
        RegisterGameScenes();
        // Must come before the load, because the scene picks its level while it is built.
        if (c.level >= 0) PreferenceStore::Global().SetInt("SelectLevel", c.level);
        EXPECT_EQ(Lint(c.scene), std::vector<std::string>{});
    }
}

TEST_F(SceneLint, AMisspeltStateNameIsFound) {
    SceneManager::Register("Misspelt", [](Scene& scene) {
        SceneObject& screens = scene.CreateObject("Screens");
        auto& manager = screens.AddComponent<GamePlayUIManager>();
        SceneObject& pause = scene.CreateObject("Pause", &screens.transform());
        auto controller = std::make_shared<AnimatorController>();
        // Differs from the expected "UIPauseUI" only in the case of the last letter.
        controller->AddLayer("Base").AddState("UIPauseUi",
                                              std::make_shared<AnimationClip>("UIPauseUi", 0.5f));
        pause.AddComponent<Animator>(controller);
        pause.SetActive(false);
        manager.gamePauseUI = pause;
    });
    std::vector<std::string> warnings = Lint("Misspelt");
    // Searches the list, so other warnings about this bare manager do not matter.
    EXPECT_NE(std::find(warnings.begin(), warnings.end(),
                        "GamePlayUIManager on Screens: gamePauseUI has no state \"UIPauseUI\""),
              warnings.end());
}

} // namespace
