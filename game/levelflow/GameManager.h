#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "game/shared/GameMode.h"
#include "game/shared/Interfaces.h"

namespace nb {

class TaskManager;
struct PlayerAttr;

// The level's hub: which level and mode, the mosquito, the woman and the route markers; dresses
// them on the first frame and ends the level once, as a loss or a win.
class GameManager final : public Component, public ILevel {
public:
    static inline Ref<GameManager> instance;

    int level = -1; // -1: take it from the store ("SelectLevel") when waking
    GameMode gameMode = GameMode::Task;
    Ref<SceneObject> player;
    Ref<SceneObject> woman;
    Ref<Transform> sleepPath;
    Ref<Transform> toOpenShowerDoorPath;
    Ref<Transform> toOpenFanPath;
    Ref<Transform> toOpenLightPath;
    Ref<Transform> toCloseTVPath;
    Ref<Transform> toBathPath;
    Ref<Transform> toShowerPath;
    Ref<Transform> bathRoomSpawn;
    std::vector<PlayerAttr> playerAttr;
    // How many task-mode levels the game has; a stored level beyond them replays the last one.
    int levelCount = 6;

    // The level's end, once: the screens show the win or the loss.
    Signal<> levelWon;
    Signal<> levelLost;

    GameManager();
    ~GameManager() override;

    void OnWake() override;
    void OnStart() override;
    void OnFrame() override;
    void Describe(Fields& f) override;

    bool gameEnded() const { return gameEnd; }

    // ILevel
    int levelNumber() const override { return level; }
    GameMode mode() const override { return gameMode; }
    SceneObject* playerObject() const override { return player.get(); }
    SceneObject* womanObject() const override { return woman.get(); }
    Transform* RouteMarker(std::string_view name) const override;

private:
    void FirstFrame();
    Ref<TaskManager> taskSystem;
    bool gameEnd = false;
    bool start = true;
    bool warnedMissing = false;
};

// Marks its object to survive scene changes.
class DontDestoryObject final : public Component {
public:
    void OnStart() override;
};

} // namespace nb
