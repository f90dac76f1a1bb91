#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "game/shared/GameMode.h"
#include "game/shared/Interfaces.h"
#include "game/shared/LevelList.h"

namespace nb {

class TaskManager;
struct PlayerAttr;

// The level's hub: which level and mode, the mosquito, the woman and the route markers; puts them
// at the level's start, dresses them on the first frame and ends the level once, as a loss or a win.
class GameManager final : public Component, public ILevel {
public:
    static inline Ref<GameManager> instance;

    int level = -1; // as the scene hands it on; -1: the stored choice (LevelProgress), taken when waking
    GameMode gameMode = GameMode::Task;
    Ref<SceneObject> player;
    Ref<SceneObject> woman;
    // The home's markers that the levels name ("sleepPath", "toBathPath", ...), by name.
    std::map<std::string, Ref<Transform>, std::less<>> routeMarkers;
    std::vector<PlayerAttr> playerAttr;
    // The game's levels (data/levels.json), set by the scene; a scene without them (a test's) has
    // no level entry: nothing is placed, and any level number is played as given.
    LevelList levels;

    // The level's end, once: the screens show the win or the loss.
    Signal<> levelWon;
    Signal<> levelLost;

    GameManager();
    ~GameManager() override;

    void OnWake() override;
    void OnStart() override;
    void OnFrame() override;
    void Describe(Fields& f) override;
    std::vector<std::string> ConfigurationWarnings() const override;

    bool gameEnded() const { return gameEnd; }
    // How many task-mode levels the game has; a stored level beyond them replays the last one.
    int levelCount() const { return levels.levelCount(); }

    // ILevel
    int levelNumber() const override { return level; }
    GameMode mode() const override { return gameMode; }
    SceneObject* playerObject() const override { return player.get(); }
    SceneObject* womanObject() const override { return woman.get(); }
    Transform* RouteMarker(std::string_view name) const override;
    const LevelEntry* currentLevel() const override { return levels.AtSlot(levelSlot()); }
    int levelSlot() const override { return levels.Slot(gameMode, level); }

private:
    void FirstFrame();
    void PlaceAtLevelStart();
    void Dress(SceneObject& woman, const WomanStart& start);
    void EndAsLoss();
    std::vector<Connection> heard;
    Ref<TaskManager> taskSystem;
    bool gameEnd = false;
    bool start = true;
};

// Marks its object to survive scene changes.
class DontDestoryObject final : public Component {
public:
    void OnStart() override;
};

} // namespace nb
