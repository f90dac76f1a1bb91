#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/shared/Interfaces.h"

namespace nb {

class CheckTargetInArea;
class Transform;
class Woman;

// What every level's main task has: the flags the task system reads and the caption it shows.
// Each frame the task reads the home and steers her in MainTask().
class LevelMainTask : public Component, public IMainTask {
public:
    bool ok() const override { return _ok; }
    void SetOk(bool value) override { _ok = value; }
    bool toOk() const override { return _toOk; }
    void SetToOk(bool value) override { _toOk = value; }
    bool disable() const override { return _disable; }
    void SetDisable(bool value) override { _disable = value; }
    std::string taskTips() const override { return _taskTips; }
    void SetTaskTips(const std::string& value) override { _taskTips = value; }
    std::string progress() const override { return _progress; }

    void OnStart() override;
    void OnFrame() override { MainTask(); }
    void Describe(Fields& f) override;

protected:
    explicit LevelMainTask(std::string caption) : _taskTips(std::move(caption)) {}
    // She walks to `marker` and reaches for `target` with her right hand; with `halt` she waits
    // where she is until her path follower is started again.
    void SendToSwitch(const char* marker, const Ref<Component>& target, bool halt);
    bool HandBusy() const;
    Transform* Marker(const char* name) const;
    bool HerAnimationIs(const char* state) const;
    // What stands for her in presence areas (the hit zone on her belly), and the mosquito.
    SceneObject* HerBody() const;
    static SceneObject* Mosquito();
    static void ShowArea(const Ref<CheckTargetInArea>& area, bool shown);
    // The count so far against the target, with its unit; told to whoever listens when it changes.
    void SetProgress(int counted, int target, const std::string& unit = "");

    bool _ok = false, _toOk = false, _disable = false;
    std::string _taskTips;
    std::string _progress;
    Ref<Woman> woman;
};

// The main tasks by type name, as a level names its own in data/levels.json. Each main task's
// .cpp registers itself with NB_MAIN_TASK(Type); the build collects every game/levels/*MainTask.cpp.
namespace MainTasks {
using Factory = Component& (*)(SceneObject& holder);
void Register(const char* type, Factory make);
// Puts the main task of that type on the holder; null for a type no file registered.
Component* Add(const std::string& type, SceneObject& holder);
bool Has(const std::string& type);
// Every registered type, in order.
std::vector<std::string> Names();
} // namespace MainTasks

} // namespace nb

#define NB_MAIN_TASK(T)                                                                                      \
    void NbRegisterMainTask##T() {                                                                           \
        ::nb::MainTasks::Register(                                                                           \
            #T, [](::nb::SceneObject& holder) -> ::nb::Component& { return holder.AddComponent<T>(); });     \
    }
