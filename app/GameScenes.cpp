#include "app/GameScenes.h"

#include "engine/core/SceneManager.h"

#include "content/demo/DemoScene.h"
#include "content/home/HomeTourScene.h"
#include "content/scenes/LevelScenes.h"
#include "game/frontend/AdsManager.h"

namespace nb {

namespace {
// A small scene for the scenario runner's own tests: a cube that a script can move.
void BuildProbeScene(Scene& scene) {
    auto& cube = scene.CreateObject("Cube");
    cube.tag = "Probe";
    cube.transform().SetPosition({0, 1, 0});
    scene.CreateObject("Child", &cube.transform());
}
} // namespace

void RegisterGameScenes() {
    SceneManager::Register("Probe", BuildProbeScene);
    RegisterLevelScenes();
    RegisterHomeTourScene();
    RegisterDemoScene();
}

std::string FirstScene() {
    for (const char* name : {"MainMenu", "Demo"})
        if (SceneManager::Has(name)) return name;
    return "Probe";
}

std::string AdRewardCaption(std::string_view reward) {
    return AdsManager::RewardCaption(reward);
}

} // namespace nb
