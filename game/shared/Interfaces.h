#pragma once
#include <string>
#include <string_view>

#include "engine/core/Signal.h"
#include "game/shared/GameMode.h"

namespace nb {

class SceneObject;
class Transform;
struct Human;
struct LevelEntry;

// Something that can be hurt: the woman and the mosquito.
class IDestructibleObjects {
public:
    virtual ~IDestructibleObjects() = default;
    virtual int hp() const = 0;
    virtual void SetHp(int value) = 0;
    virtual void BeAttack(int attack) = 0;
};

// A person with a body record and an eye to look from.
class IHuman {
public:
    virtual ~IHuman() = default;
    virtual Human* human() const = 0;
    virtual void SetHuman(Human* value) = 0;
    virtual SceneObject* eye() const = 0;
    virtual void SetEye(SceneObject* value) = 0;
};

// A hand or spray that hurts the mosquito while `use` is on.
class IHumanWeapon {
public:
    virtual ~IHumanWeapon() = default;
    virtual bool use() const = 0;
    virtual void SetUse(bool value) = 0;
};

// A level's main task.
class IMainTask {
public:
    virtual ~IMainTask() = default;
    virtual bool ok() const = 0;
    virtual void SetOk(bool value) = 0;
    virtual bool toOk() const = 0;
    virtual void SetToOk(bool value) = 0;
    virtual bool disable() const = 0;
    virtual void SetDisable(bool value) = 0;
    virtual std::string taskTips() const = 0;
    virtual void SetTaskTips(const std::string& value) = 0;
    virtual void MainTask() = 0;
    // How far a task that counts has come ("2/3", "1/3 米"); empty for one that does not count.
    virtual std::string progress() const { return {}; }
    // The new progress, each time it changes.
    Signal<std::string> progressChanged;
};

// An object the mosquito can work: the television, the bathtub tap.
class ISwitch {
public:
    virtual ~ISwitch() = default;
    virtual void Switch() = 0;
};

// The level being played, as the gameplay side sees it. The level controller implements it; the
// mosquito, the woman and the tasks read it here instead of including the level flow above them.
class ILevel {
public:
    virtual ~ILevel() = default;
    virtual int levelNumber() const = 0;
    virtual GameMode mode() const = 0;
    virtual SceneObject* playerObject() const = 0;
    virtual SceneObject* womanObject() const = 0;
    // A route marker of the home by the name the levels give it ("sleepPath"); null when unknown.
    virtual Transform* RouteMarker(std::string_view name) const = 0;
    // This level's entry in the level list (the battle's in battle mode); null without a list.
    virtual const LevelEntry* currentLevel() const = 0;
    // Where the task system keeps this level's side tasks and main task: the level's number, or
    // the battle's slot after the levels.
    virtual int levelSlot() const = 0;
};

// The level controller in the `GameManager` slot, or null (the menu, a test scene without one).
ILevel* PlayingLevel();

} // namespace nb
