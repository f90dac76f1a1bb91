#include "content/scenes/LevelScenes.h"

#include "content/home/Home.h"
#include "content/player/Mosquito.h"
#include "content/scenes/HomeSwitches.h"
#include "content/scenes/MainMenuScene.h"
#include "content/scenes/MainTaskContent.h"
#include "content/ui/LevelScreens.h"
#include "content/woman/WomanLevel.h"
#include "content/woman/WomanPrefab.h"
#include "engine/core/DataFile.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "game/frontend/AdsManager.h"
#include "game/levelflow/GameManager.h"
#include "game/levelflow/GamePlayUIManager.h"
#include "game/player/MobileVisionInput.h"
#include "game/player/PlayerAttr.h"
#include "game/player/PlayerManager.h"
#include "game/shared/AudioManager.h"
#include "game/tasks/TaskManager.h"
#include "game/woman/Human.h"

namespace nb {

namespace {

constexpr int kLevels = 6;

Transform* FindDescendant(Transform& root, std::string_view name) {
    for (int i = 0; i < root.childCount(); ++i) {
        Transform* child = root.GetChild(i);
        if (child->object().name == name) return child;
        if (Transform* found = FindDescendant(*child, name)) return found;
    }
    return nullptr;
}

// The level the level controller will take from the store when it wakes.
int PlayedLevel() {
    int level = PreferenceStore::Global().GetInt("SelectLevel", 0);
    return level < 0 ? 0 : std::min(level, kLevels - 1);
}

// The home with her, the mosquito, the level's hub, its tasks and its screens.
void BuildLevel(Scene& scene, GameMode mode) {
    HomeMarkers home = BuildHome(scene);
    AddHomeSwitches(scene, home);
    scene.CreateObject("AudioManager").AddComponent<AudioManager>();

    SceneObject& woman = scene.Instantiate(BuildWoman, nullptr);
    auto bodyFile = Resources::Find("data/woman.json");
    if (!bodyFile) throw DataFileError("data/woman.json: not found in the resource folders");
    AddWomanBehaviour(woman, Human::Load(*bodyFile));
    // She starts at her bed's marker: asleep in a task level, up and hunting in battle.
    woman.transform().SetPosition(home.sleepPath->position());
    if (mode == GameMode::Task) StartAsleep(woman);
    if (home.shampooBottle) MakeSprayBottle(*home.shampooBottle);

    // The mosquito starts in the bedroom, a metre from the bed, facing her.
    SceneObject& mosquito = scene.Instantiate(BuildMosquito, nullptr);
    mosquito.transform().SetPosition(home.sleepPath->position() + glm::vec3(1.1f, 0.7f, -0.35f));
    mosquito.transform().SetEulerAngles({0, 288, 0});

    auto& hub = scene.CreateObject("GameManager");
    auto& game = hub.AddComponent<GameManager>();
    game.gameMode = mode;
    game.player = mosquito;
    game.woman = woman;
    game.sleepPath = home.sleepPath;
    game.toOpenShowerDoorPath = home.toOpenShowerDoorPath;
    game.toOpenFanPath = home.toOpenFanPath;
    game.toOpenLightPath = home.toOpenLightPath;
    game.toCloseTVPath = home.toCloseTVPath;
    game.toBathPath = home.toBathPath;
    game.toShowerPath = home.toShowerPath;
    game.bathRoomSpawn = home.bathRoomSpawn;
    game.playerAttr = LoadMosquitoSkins();
    game.levelCount = kLevels;

    auto& taskObject = scene.CreateObject("TaskManager");
    auto& tasks = taskObject.AddComponent<TaskManager>();
    for (int i = 0; i < kLevels; ++i) {
        tasks.tasks.push_back(LoadDataFile<Task>("data/tasks/level" + std::to_string(i) + ".json"));
        // Each level's main task lives here, inactive until the task system picks its level.
        auto& holder = scene.CreateObject("Level" + std::to_string(i) + "MainTask", &taskObject.transform());
        holder.SetActive(false);
        tasks.mainTasks.push_back(holder);
    }
    // Only the level played gets its main task: the others would rearrange the home for nothing.
    int played = PlayedLevel();
    if (mode == GameMode::Battle) tasks.tasks[size_t(played)].tasks.clear(); // battle has no side tasks
    std::string mainTask =
        mode == GameMode::Battle ? "BattleMainTask" : "Level" + std::to_string(played) + "MainTask";
    BuildMainTask(mainTask, *tasks.mainTasks[size_t(played)], {home, woman, mosquito});

    auto& look = scene.CreateObject("MobileVisionInput").AddComponent<MobileVisionInput>();
    look.target = mosquito.transform();

    LevelScreensSetup screens;
    screens.gameMode = mode;
    screens.mobileVisionInput = look;
    screens.edgeFrom = mosquito;
    // The marker points at her head, where the player looks for her, not at her feet.
    Transform* eye = FindDescendant(woman.transform(), "Eye");
    screens.edgeTo = eye ? &eye->object() : &woman;
    if (auto* manager = mosquito.GetComponent<PlayerManager>(); manager && manager->upCamera)
        screens.upCameraTexture = manager->upCamera->targetTexture;
    GamePlayUIManager& screensManager = BuildLevelScreens(scene, screens);

    // An interstitial each time the level ends; the task panel's hint asks for its own advert.
    AdsManager& ads = scene.CreateObject("AdsManager").AddComponent<AdsManager>();
    ads.showAdOnActivation = {{screensManager.gameWinUI, OnActivationAdType::Interstitial},
                              {screensManager.gameLoseUI, OnActivationAdType::Interstitial}};
}

} // namespace

int TaskLevelCount() {
    return kLevels;
}

void RegisterLevelScenes() {
    SceneManager::Register("TaskMode", [](Scene& s) { BuildLevel(s, GameMode::Task); });
    SceneManager::Register("BattleMode", [](Scene& s) { BuildLevel(s, GameMode::Battle); });
    SceneManager::Register("MainMenu", BuildMainMenu);
}

} // namespace nb
