#include "content/scenes/LevelScenes.h"

#include <map>
#include <string>

#include "content/home/Home.h"
#include "content/player/Mosquito.h"
#include "content/scenes/HomeSwitches.h"
#include "content/scenes/MainMenuScene.h"
#include "content/ui/LevelScreens.h"
#include "content/woman/BedCover.h"
#include "content/woman/WomanLevel.h"
#include "content/woman/WomanPrefab.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/DataFile.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "game/frontend/AdsManager.h"
#include "game/levelflow/GameLoseUI.h"
#include "game/levelflow/GameManager.h"
#include "game/levelflow/GamePlayUIManager.h"
#include "game/levelflow/GameWinUI.h"
#include "game/levelflow/LevelAmbience.h"
#include "game/levelflow/LossReaction.h"
#include "game/levels/LevelMainTask.h"
#include "game/player/CameraRig.h"
#include "game/player/MobileVisionInput.h"
#include "game/player/PlayerAttr.h"
#include "game/player/PlayerManager.h"
#include "game/shared/AudioManager.h"
#include "game/shared/LevelProgress.h"
#include "game/shared/WardrobeCatalogue.h"
#include "game/tasks/Switches.h"
#include "game/tasks/TaskManager.h"
#include "game/woman/Human.h"
#include "game/woman/Woman.h"

namespace nb {

namespace {

// Names an entry in error messages: "data/levels.json: levels[3]" or "...: battle".
std::string Where(const LevelList& levels, const std::string& file, int slot) {
    return file + ": " + (slot == levels.levelCount() ? "battle" : "levels[" + std::to_string(slot) + "]");
}

// The task system's slots, one per level and the battle's: side tasks from the level's file, and a
// holder for its main task, inactive until the task system picks the level.
TaskManager& BuildLevelTasks(Scene& scene, const LevelList& levels, const std::string& file) {
    auto& taskObject = scene.CreateObject("TaskManager");
    auto& tasks = taskObject.AddComponent<TaskManager>();
    for (int slot = 0; slot < levels.slotCount(); ++slot) {
        const LevelEntry& entry = *levels.AtSlot(slot);
        bool battle = slot == levels.levelCount();
        std::string where = Where(levels, file, slot);
        Task sideTasks;
        if (!entry.sideTasks.empty()) try {
                sideTasks = LoadDataFile<Task>(entry.sideTasks);
            } catch (const FieldError& e) {
                throw DataFileError(where + ".sideTasks: " + e.what());
            }
        tasks.tasks.push_back(std::move(sideTasks));
        auto& holder = scene.CreateObject(
            battle ? "BattleMainTask" : "Level" + std::to_string(slot) + "MainTask", &taskObject.transform());
        holder.SetActive(false);
        tasks.mainTasks.push_back(holder);
    }
    return tasks;
}

// Her first state and her garments, where a level fixes them, must be hers.
void CheckWomanStarts(const LevelList& levels, const std::string& file) {
    const WardrobeCatalogue& wardrobe = WardrobeCatalogue::Get();
    for (int slot = 0; slot < levels.slotCount(); ++slot) {
        const WomanStart& start = levels.AtSlot(slot)->woman;
        std::string where = Where(levels, file, slot) + ".woman.";
        if (!start.state.empty() && !EnumFromName<Woman::State>(start.state))
            throw DataFileError(where + "state: \"" + start.state + "\" is no state of hers");
        if (start.clothes && wardrobe.TopIndex(*start.clothes) < WardrobeCatalogue::kNone)
            throw DataFileError(where + "clothes: \"" + *start.clothes +
                                "\" is no top in data/wardrobe.json");
        if (start.trousers && wardrobe.BottomIndex(*start.trousers) < WardrobeCatalogue::kNone)
            throw DataFileError(where + "trousers: \"" + *start.trousers +
                                "\" is no bottom in data/wardrobe.json");
    }
}

// A level whose main task the game does not have could never be won.
void CheckMainTasks(const LevelList& levels, const std::string& file) {
    for (int slot = 0; slot < levels.slotCount(); ++slot) {
        const std::string& type = levels.AtSlot(slot)->mainTask;
        if (MainTasks::Has(type)) continue;
        std::string known;
        for (const std::string& name : MainTasks::Names()) known += (known.empty() ? "" : ", ") + name;
        throw DataFileError(Where(levels, file, slot) + ".mainTask: no main task \"" + type +
                            "\" (the main tasks are " + known + ")");
    }
}

// Every level's main-task references must name objects of the home, each by its scene path.
void CheckWiring(const Scene& scene, const LevelList& levels, const std::string& file) {
    for (int slot = 0; slot < levels.slotCount(); ++slot) {
        const Json& wiring = levels.AtSlot(slot)->wiring;
        std::string where = Where(levels, file, slot) + ".wiring";
        if (!wiring.is_object()) throw DataFileError(where + ": expected an object of field: scene path");
        for (const auto& [field, value] : wiring.items()) {
            // A field holds one path, or a list of them.
            Json paths = value.is_array() ? value : Json::array({value});
            for (const Json& path : paths)
                if (!path.is_string() || !scene.Find(path.get<std::string>()))
                    throw DataFileError(where + "." + field + ": no object at " + path.dump());
        }
        const std::vector<std::string>& doors = levels.AtSlot(slot)->doorsOpen;
        for (size_t i = 0; i < doors.size(); ++i) {
            SceneObject* door = scene.Find(doors[i]);
            if (!door || !door->GetComponent<Door>())
                throw DataFileError(Where(levels, file, slot) + ".doorsOpen[" + std::to_string(i) +
                                    "]: no door at \"" + doors[i] + "\"");
        }
    }
}

// The played level's main task, with its references set from its entry: a field the task lacks,
// or an object without what the field needs, is an error in the level list.
void BuildPlayedMainTask(Scene& scene, const LevelList& levels, const std::string& file, int slot,
                         SceneObject& holder) {
    const LevelEntry& entry = *levels.AtSlot(slot);
    Component* task = MainTasks::Add(entry.mainTask, holder);
    auto load = [&](const Json& fields, const char* name) {
        if (!task || fields.empty()) return;
        try {
            LoadFields(
                fields, [task](Fields& f) { task->Describe(f); }, "");
        } catch (const FieldError& e) {
            throw DataFileError(Where(levels, file, slot) + "." + name + ": " + e.what());
        }
    };
    {
        PathsInScene paths(scene);
        load(entry.wiring, "wiring");
    }
    load(entry.mainTaskValues, "mainTaskValues");
    // The doors the level wants open stand open from its first frame.
    for (const std::string& path : entry.doorsOpen) scene.Find(path)->GetComponent<Door>()->open = true;
}

// The home's markers that the levels name; a name the home lacks is an error in the level list.
std::map<std::string, Ref<Transform>, std::less<>>
LevelMarkers(const HomeMarkers& home, const LevelList& levels, const std::string& file) {
    std::map<std::string, Ref<Transform>, std::less<>> markers;
    for (int slot = 0; slot < levels.slotCount(); ++slot)
        for (const std::string& name : levels.AtSlot(slot)->MarkerNames()) {
            Transform* marker = home.RouteMarker(name);
            if (!marker)
                throw DataFileError(Where(levels, file, slot) + ": the home has no route marker \"" + name +
                                    "\"");
            markers[name] = marker;
        }
    return markers;
}

// The home with her, the mosquito, the level's hub, its tasks and its screens.
void BuildLevel(Scene& scene, GameMode mode) {
    const std::string levelFile = "data/levels.json";
    LevelList levels = LevelList::Load(levelFile);
    CheckWomanStarts(levels, levelFile);
    CheckMainTasks(levels, levelFile);
    HomeMarkers home = BuildHome(scene);
    AddHomeSwitches(scene, home);
    scene.CreateObject("AudioManager").AddComponent<AudioManager>();
    SceneObject& ambience = scene.CreateObject("Ambience");
    AudioSource& outside = ambience.AddComponent<AudioSource>();
    outside.playOnAwake = false;
    ambience.AddComponent<LevelAmbience>().source = outside;

    SceneObject& woman = scene.Instantiate(BuildWoman, nullptr);
    auto bodyFile = Resources::Find("data/woman.json");
    if (!bodyFile) throw DataFileError("data/woman.json: not found in the resource folders");
    AddWomanBehaviour(woman, Human::Load(*bodyFile));
    // Found asleep in a task level, until a level that starts her elsewhere wakes her there; the
    // level controller puts her at her start.
    if (mode == GameMode::Task) StartAsleep(woman);
    if (Transform* bed = home.RouteMarker("sleepPath")) BuildBedCover(scene, *bed, woman);
    if (home.shampooBottle) MakeSprayBottle(*home.shampooBottle);

    SceneObject& mosquito = scene.Instantiate(BuildMosquito, nullptr);

    auto& hub = scene.CreateObject("GameManager");
    auto& game = hub.AddComponent<GameManager>();
    game.gameMode = mode;
    game.player = mosquito;
    game.woman = woman;
    game.routeMarkers = LevelMarkers(home, levels, levelFile);
    game.playerAttr = LoadMosquitoSkins();
    game.levels = levels;
    game.level = LevelProgress::PlayableLevel(levels.levelCount());
    // A loss shows her: the view turns from the fallen mosquito to her face.
    auto& reaction = hub.AddComponent<LossReaction>();
    if (auto* manager = mosquito.GetComponent<PlayerManager>(); manager && manager->backCamera)
        reaction.rig = manager->backCamera->GetComponent<CameraRig>();
    reaction.shot = LoadDataFile<CameraShot>("data/lossview.json");

    TaskManager& tasks = BuildLevelTasks(scene, levels, levelFile);
    // Only the level played gets its main task: the others would rearrange the home for nothing.
    int played = mode == GameMode::Battle ? levels.levelCount() : game.level;
    CheckWiring(scene, levels, levelFile);
    BuildPlayedMainTask(scene, levels, levelFile, played, *tasks.mainTasks[size_t(played)]);

    auto& look = scene.CreateObject("MobileVisionInput").AddComponent<MobileVisionInput>();
    look.target = mosquito.transform();

    LevelScreensSetup screens;
    screens.gameMode = mode;
    for (int slot = 0; slot < levels.slotCount(); ++slot) screens.hints.push_back(levels.AtSlot(slot)->hint);
    screens.mobileVisionInput = look;
    screens.edgeFrom = mosquito;
    screens.lossTurnSeconds = reaction.shot.seconds;
    // The marker points at her head, where the player looks for her, not at her feet.
    Transform* eye = woman.transform().FindDescendant("Eye");
    screens.edgeTo = eye ? &eye->object() : &woman;
    if (auto* manager = mosquito.GetComponent<PlayerManager>(); manager && manager->upCamera)
        screens.upCameraTexture = manager->upCamera->targetTexture;
    GamePlayUIManager& screensManager = BuildLevelScreens(scene, screens);

    // An interstitial as the player leaves the win or loss screen, after the card has been seen (and
    // the loss screen's recommendation); the task panel's hint asks for its own advert.
    AdsManager& ads = scene.CreateObject("AdsManager").AddComponent<AdsManager>();
    if (auto* win = screensManager.gameWinUI ? screensManager.gameWinUI->GetComponent<GameWinUI>() : nullptr)
        ads.showInterstitialAdButton.insert(ads.showInterstitialAdButton.end(),
                                            {win->nextButton, win->mainMenuButton});
    if (auto* lose =
            screensManager.gameLoseUI ? screensManager.gameLoseUI->GetComponent<GameLoseUI>() : nullptr)
        ads.showInterstitialAdButton.push_back(lose->mainMenuButton);
}

} // namespace

void RegisterLevelScenes() {
    SceneManager::Register("TaskMode", [](Scene& s) { BuildLevel(s, GameMode::Task); });
    SceneManager::Register("BattleMode", [](Scene& s) { BuildLevel(s, GameMode::Battle); });
    SceneManager::Register("MainMenu", BuildMainMenu);
}

} // namespace nb
