/*
 * Declares one main task per level, plus one for the battle, over a shared base component. The
 * base keeps the flags, the caption and the reference to her, and answers the task system through
 * the IMainTask accessors. Its OnFrame() runs MainTask(), the rule that a level has to supply.
 * Levels 2 and 3 and the battle inherit that frame; levels 0, 1, 4 and 5 replace it, so there
 * MainTask() runs only if their own override calls it.
 */
#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "game/shared/Interfaces.h"

namespace nb {

// Forward declarations are enough, as these classes appear here only inside Ref or behind a
// pointer.
class BathubSwitch;
class CheckTargetInArea;
class DoorSwitch;
class FanSwitch;
class FireSwitch;
class Light;
class LightSwitch;
class PlayerManager;
class SprayBottle;
class TaskManager;
class TVSwitch;
class Transform;
class Woman;

// What every level's main task has: the flags the task system reads and the caption it shows.
// Each frame the task reads the home and steers her in MainTask().
class LevelMainTask : public Component, public IMainTask {
public:
    // The setters only store. Changing one flag leaves the other two as they are, so a caller that
    // needs two of them changed sets both.
    bool ok() const override { return _ok; }
    void SetOk(bool value) override { _ok = value; }
    bool toOk() const override { return _toOk; }
    void SetToOk(bool value) override { _toOk = value; }
    bool disable() const override { return _disable; }
    void SetDisable(bool value) override { _disable = value; }
    std::string taskTips() const override { return _taskTips; }
    void SetTaskTips(const std::string& value) override { _taskTips = value; }

    void OnStart() override;
    void OnFrame() override { MainTask(); }
    void Describe(Fields& f) override;

protected:
    // Protected, so only a level's class can build the base. The caption is a starting value that
    // SetTaskTips() can replace later.
    explicit LevelMainTask(std::string caption) : _taskTips(std::move(caption)) {}
    // She walks to `marker` and reaches for `target` with her right hand; with `halt` she waits
    // where she is until her path follower is started again.
    void SendToSwitch(const char* marker, const Ref<Component>& target, bool halt);
    bool HandBusy() const;
    Transform* Marker(const char* name) const;

    bool _ok = false, _toOk = false, _disable = false;
    std::string _taskTips;
    Ref<Woman> woman;
};

class Level0MainTask final : public LevelMainTask {
public:
    Ref<TVSwitch> tvSwitch;
    Ref<LightSwitch> lightSwitch;

    // The caption asks the player to get her to turn on the light.
    Level0MainTask() : LevelMainTask("使小姐姐开灯") {}
    void OnFrame() override;
    void MainTask() override;
    void Describe(Fields& f) override;
};

class Level1MainTask final : public LevelMainTask {
public:
    Ref<FireSwitch> fireSwitch;
    Ref<FanSwitch> fanSwitch;

    // The caption asks the player to get her to turn on the fan.
    Level1MainTask() : LevelMainTask("使小姐姐开风扇") {}
    void OnFrame() override;
    void MainTask() override;
    void Describe(Fields& f) override;
};

class Level2MainTask final : public LevelMainTask {
public:
    int outBedCount = 0;
    int taskTargetOutBedCount = 10;
    // MainTask() runs every frame here, so a condition that lasts is met again each time; a
    // remembered state lets a count rise once per change instead.
    bool lastState = false;

    Level2MainTask() : LevelMainTask("干扰小姐姐作息") {}
    void OnStart() override;
    void MainTask() override;
    void Describe(Fields& f) override;
};

class Level3MainTask final : public LevelMainTask {
public:
    Ref<DoorSwitch> doorSwitch;
    float currentWalkDistance = 0;
    float taskTargetWalkDistance = 100;
    Ref<CheckTargetInArea> checkPlayerInArea, checkWomanInArea;
    // Starts at the origin, so a distance measured from it before it is set would include the
    // whole way from there.
    glm::vec3 lastPos{0};
    bool toBath = false;
    Ref<TaskManager> taskManager;

    Level3MainTask() : LevelMainTask("让小姐姐去洗澡") {}
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void MainTask() override;
    void Describe(Fields& f) override;
};

class Level4MainTask final : public LevelMainTask {
public:
    Ref<CheckTargetInArea> shampooBottleInArea, womanInShowerArea;
    Ref<BathubSwitch> bathubSwitch;
    Ref<SceneObject> shampooBottle;
    Ref<SprayBottle> sprayBottle;
    Ref<Light> bathRoomLight;
    Ref<SceneObject> showerEffect;
    bool sprayIsOver = false;
    bool sentToShower = false;
    bool start = true;

    Level4MainTask() : LevelMainTask("让小姐姐进淋浴室") {}
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void OnFrame() override;
    void MainTask() override;
    void Describe(Fields& f) override;

private:
    void UpdateShower(); // the shower runs, and the task is done, while she stands in its area
};

class Level5MainTask final : public LevelMainTask {
public:
    // Without entries this is an empty list, not a null, so a loop over it does nothing.
    std::vector<Ref<CheckTargetInArea>> clothesInWaterArea;
    Ref<CheckTargetInArea> soapInHeadArea;
    Ref<SceneObject> soap;
    Ref<Light> bathRoomLight;
    bool start = true;

    Level5MainTask() : LevelMainTask("阻止小姐姐出浴室") {}
    void OnStart() override;
    void OnFrame() override;
    void MainTask() override;
    void Describe(Fields& f) override;
};

class BattleMainTask final : public LevelMainTask {
public:
    Ref<PlayerManager> playerManager;

    BattleMainTask() : LevelMainTask("击败小姐姐！") {}
    void OnStart() override;
    void MainTask() override;
    void Describe(Fields& f) override;
};

} // namespace nb
