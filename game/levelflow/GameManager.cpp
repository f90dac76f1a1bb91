/*
 * Runs a level from its setup to its end. Waking settles the level number, empties the event queue
 * and places the mosquito and the woman; the first frame then applies the stored skin and her
 * garments. After that each frame polls the task system until the main task and the listed ones
 * are done, while the mosquito's death arrives as a signal. Both endings pass through the same
 * gameEnd flag, so whichever comes first is the one announced.
 */
#include "game/levelflow/GameManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/InstanceSlots.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/levelflow/GamePlayUIManager.h"
#include "game/player/PlayerAttr.h"
#include "game/player/PlayerManager.h"
#include "game/shared/GameEvent.h"
#include "game/shared/LevelProgress.h"
#include "game/shared/WardrobeCatalogue.h"
#include "game/tasks/TaskManager.h"
#include "game/woman/ChangingClothes.h"
#include "game/woman/Mosaic.h"

namespace nb {

NB_INSTANCE_SLOT(GameManager);

// Defined here, where PlayerAttr is a complete type: the header only forward-declares it, and the
// vector of them needs the full type to be destroyed.
GameManager::GameManager() = default;
GameManager::~GameManager() = default;

void GameManager::OnWake() {
    instance = this;
    // Must come before the placing below, which finds its level entry by this number.
    if (level == -1) level = LevelProgress::PlayableLevel(gameMode == GameMode::Task ? levelCount() : 0);
    GameEvent::Clear();
    PlaceAtLevelStart();
}

// Before anything starts: the mosquito takes its spawn's place and facing, or the level's own, she
// her spawn's place.
void GameManager::PlaceAtLevelStart() {
    const LevelEntry* entry = currentLevel();
    if (!entry) return;
    const MosquitoStart& start = entry->mosquito;
    if (player && !start.spawn.empty())
        if (Transform* spawn = RouteMarker(start.spawn)) {
            player->transform().SetPosition(spawn->position());
            player->transform().SetRotation(spawn->rotation());
        }
    // Applied after the spawn, so a level that gives both keeps the spawn's facing but stands at
    // this position. The facing below is worked out from the final position.
    if (player && start.position) player->transform().SetPosition(*start.position);
    if (player && start.lookAt) {
        glm::vec3 toward = *start.lookAt - player->transform().position();
        // A target practically at the mosquito's own place gives no direction, so the rotation
        // stays as it was.
        if (glm::length(toward) > 1e-3f) {
            constexpr float kMostTilt = 40;
            // Turn is measured from +z towards +x: a target straight along +x gives 90. Tilt is
            // negative for a target above: one unit up and one ahead gives -45, which the clamp
            // limits to -40.
            float turn = glm::degrees(std::atan2(toward.x, toward.z));
            float tilt = glm::degrees(-std::atan2(toward.y, glm::length(glm::vec2(toward.x, toward.z))));
            player->transform().SetEulerAngles({std::clamp(tilt, -kMostTilt, kMostTilt), turn, 0});
        }
    }
    if (PlayerManager* mosquito = player ? player->GetComponent<PlayerManager>() : nullptr;
        mosquito && entry->mosquito.maxFleeTime)
        mosquito->maxFleeTime = *entry->mosquito.maxFleeTime;
    if (woman && !entry->woman.spawn.empty())
        if (Transform* spawn = RouteMarker(entry->woman.spawn))
            woman->transform().SetPosition(spawn->position());
}

void GameManager::OnStart() {
    taskSystem = TaskManager::instance;
    if (PlayerManager* mosquito = player ? player->GetComponent<PlayerManager>() : nullptr)
        heard.push_back(mosquito->died.Connect(*this, [this] { EndAsLoss(); }));
}

void GameManager::EndAsLoss() {
    if (gameEnd) return;
    gameEnd = true;
    levelLost.Emit();
}

void GameManager::FirstFrame() {
    // Cleared first, so this runs a single time. OnFrame calls it before testing gameEnd, so the
    // dressing happens even if the level is already lost.
    start = false;
    PreferenceStore& prefs = PreferenceStore::Global();
    if (GamePlayUIManager::instance) GamePlayUIManager::instance->ShowTaskUI();

    int skin = prefs.GetInt("PlayerSkinSet", 0);
    // An empty skin list also lands here, as no index is below 0; the test before InitPlayer then
    // keeps index 0 from being read.
    if (skin < 0 || skin >= static_cast<int>(playerAttr.size())) {
        Log("stored skin " + std::to_string(skin) + " is not in the skin list; using skin 0");
        skin = 0;
    }
    if (player && !playerAttr.empty()) playerAttr[static_cast<size_t>(skin)].InitPlayer(*player);

    if (woman) Dress(*woman, currentLevel() ? currentLevel()->woman : WomanStart{});
}

// Her stored garments, or those the level fixes (a towel in the bathroom levels).
void GameManager::Dress(SceneObject& her, const WomanStart& start) {
    auto* clothes = her.GetComponent<ChangingClothes>();
    if (!clothes) return;
    PreferenceStore& prefs = PreferenceStore::Global();
    // What the level fixes wins over the stored choice for each garment separately, so a level may
    // fix the top and leave her own trousers. With nothing stored the index is -1.
    clothes->SetClothes(start.clothes ? WardrobeCatalogue::Get().TopIndex(*start.clothes)
                                      : prefs.GetInt("UpBodySkinSet", -1));
    clothes->SetTrousers(start.trousers ? WardrobeCatalogue::Get().BottomIndex(*start.trousers)
                                        : prefs.GetInt("DownBodySkinSet", -1));
    // Tests the index the component ended up with, not the one asked for, so it must follow
    // SetClothes.
    if (clothes->clothesIndex == -1)
        if (auto* mosaic = her.GetComponent<Mosaic>()) mosaic->OpenMosaic();
}

void GameManager::OnFrame() {
    if (start) FirstFrame();
    if (gameEnd) return;

    PlayerManager* playerManager = player ? player->GetComponent<PlayerManager>() : nullptr;
    if (!playerManager || !taskSystem || !GamePlayUIManager::instance) {
        WarnOnce("the scene lacks the mosquito, the task system or the screens");
        return;
    }
    // One unfinished task is enough to leave the level running; with no listed tasks the main task
    // alone decides.
    if (!taskSystem->mainTaskOk) return;
    for (const TaskManager::Tasking& t : taskSystem->taskings)
        if (!t.ok) return;

    gameEnd = true;
    Log("游戏胜利");
    // The task levels unlock one another; a battle won leaves them as they are.
    if (gameMode == GameMode::Task) {
        // Winning level 3 unlocks and chooses 4. The number is raised before levelWon goes out, so
        // its listeners already read the next level from levelNumber() and currentLevel().
        level = level + 1;
        LevelProgress::Unlock(level);
        LevelProgress::Choose(level);
    }
    levelWon.Emit();
}

Transform* GameManager::RouteMarker(std::string_view name) const {
    // The map's std::less<> compares a string_view with the keys directly, so no temporary string
    // is built.
    auto it = routeMarkers.find(name);
    return it == routeMarkers.end() ? nullptr : it->second.get();
}

std::vector<std::string> GameManager::ConfigurationWarnings() const {
    std::vector<std::string> w;
    ExpectSet(w, bool(player), "player");
    ExpectSet(w, bool(woman), "woman");
    if (const LevelEntry* entry = currentLevel())
        for (const std::string& name : entry->MarkerNames())
            if (!RouteMarker(name)) w.push_back("route marker " + name + " is missing");
    return w;
}

void GameManager::Describe(Fields& f) {
    f("level", level);
    f("gameMode", gameMode);
    f("player", player);
    f("woman", woman);
    // Each marker under its own name, as the levels name it.
    for (auto& [name, marker] : routeMarkers) f(name, marker);
    f("taskSystem", taskSystem);
    f("gameEnd", gameEnd);
    f("start", start);
    f("playerAttr", playerAttr);
    // Computed from the level list; the empty setter ignores a written value.
    f.Property(
        "levelCount", [this] { return levelCount(); }, [](int) {});
    // Read only: the level list is the scene's, fixed when it is built.
    f.Property(
        "currentLevel",
        [this] { return currentLevel() ? FieldCodec<LevelEntry>::ToJson(*currentLevel()) : Json(); },
        [](Json) {});
}

void DontDestoryObject::OnStart() {
    SceneManager::DontDestroyOnLoad(object());
}

} // namespace nb
