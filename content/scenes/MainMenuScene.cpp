#include "content/scenes/MainMenuScene.h"

#include "engine/core/Scene.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Control.h"
#include "engine/ui/UiFactory.h"
#include "game/frontend/AsyncLoadScene.h"
#include "game/frontend/AudioManager.h"

namespace nb {

void MenuStartButtons::OnStart() {
    if (taskModeButton) taskModeButton->onClick.AddListener([this] { StartScene("TaskMode"); });
    if (battleModeButton)
        battleModeButton->onClick.AddListener([this] {
            PreferenceStore::Global().SetInt("SelectLevel", 0);
            StartScene("BattleMode");
        });
}

void MenuStartButtons::StartScene(const char* name) {
    if (!loadSceneUI) return;
    loadSceneUI->SetActive(true);
    if (auto* loader = loadSceneUI->GetComponent<AsyncLoadScene>()) loader->Load(name);
}

void MenuStartButtons::Describe(Fields& f) {
    f("taskModeButton", taskModeButton);
    f("battleModeButton", battleModeButton);
    f("loadSceneUI", loadSceneUI);
}

void BuildMainMenu(Scene& scene) {
    scene.CreateObject("AudioManager").AddComponent<AudioManager>();
    auto& cameraObject = scene.CreateObject("MenuCamera");
    cameraObject.tag = "MainCamera";
    cameraObject.AddComponent<Camera>().backgroundColor = glm::vec4(0.08f, 0.07f, 0.16f, 1);

    Canvas& canvas = ui::CreateCanvas(scene, "MainMenuUI");
    SceneObject& root = canvas.object();
    ui::CreateLabel(scene, "Title", root, {0.5f, 0.72f}, {0, 0}, {1200, 200}, "Nightbite  夜里的蚊子", 96);
    auto& menu = root.AddComponent<MenuStartButtons>();
    menu.taskModeButton = ui::CreateButton(scene, "TaskModeButton", root, {0.5f, 0.45f}, {0, 0}, {520, 130},
                                           "开始游戏", {0.95f, 0.55f, 0.35f, 1});
    menu.battleModeButton = ui::CreateButton(scene, "BattleModeButton", root, {0.5f, 0.28f}, {0, 0},
                                             {520, 130}, "对战模式", {0.45f, 0.55f, 0.95f, 1});
    auto& loading = ui::CreateImage(scene, "LoadSceneUI", root, {0.5f, 0.5f}, {0, 0}, {1920, 1080},
                                    {0.05f, 0.05f, 0.1f, 0.92f});
    ui::CreateLabel(scene, "Caption", loading.object(), {0.5f, 0.5f}, {0, 0}, {800, 120}, "加载中…", 56);
    auto& loader = loading.object().AddComponent<AsyncLoadScene>();
    loader.delayTime = 0.3f;
    loader.autoConfirm = true;
    loading.object().SetActive(false);
    menu.loadSceneUI = loading.object();
}

} // namespace nb
