#include "app/GameScenes.h"

#include "engine/core/SceneManager.h"

#include "content/home/HomeTourScene.h"
#include "content/scenes/LevelScenes.h"

#if __has_include("content/demo/DemoScene.h")
#include "content/demo/DemoScene.h"
#define NB_HAVE_DEMO 1
#endif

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
#ifdef NB_HAVE_DEMO
    RegisterDemoScene();
#endif
}

std::string FirstScene() {
    for (const char* name : {"MainMenu", "Demo"})
        if (SceneManager::Has(name)) return name;
    return "Probe";
}

} // namespace nb
