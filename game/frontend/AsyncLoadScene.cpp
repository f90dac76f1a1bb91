/*
 * Holds a background scene load back until it is far enough along, a minimum time has passed and
 * start is set. Load creates the operation and starts Loading, which polls it once a frame;
 * autoConfirm and Confirm both set start, so the two ways in pass through one gate.
 */
#include "game/frontend/AsyncLoadScene.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace nb {

void AsyncLoadScene::OnStart() {
    progress = 0;
    timer = Time::time;
}

bool AsyncLoadScene::Load(const std::string& sceneName) {
    async = SceneManager::LoadSceneAsync(sceneName);
    if (!async) {
        // Nothing would ever come in (the scene manager has logged it): do not leave the panel up.
        object().SetActive(false);
        return false;
    }
    // Held back before the routine starts, so the scene cannot come in until Loading copies start
    // into this flag.
    async->allowSceneActivation = false;
    StartRoutine(Loading());
    return true;
}

Routine AsyncLoadScene::Loading() {
    std::shared_ptr<AsyncOperation> operation = async;
    while (!operation->isDone) {
        progress = operation->progress;
        // Both must hold: with a delayTime of 0.5, a load that reaches 0.9 after 0.2 seconds still
        // waits.
        if (operation->progress >= 0.9f && Time::time - timer >= delayTime) {
            if (loadAction) loadAction();
            if (autoConfirm) start = true;
            operation->allowSceneActivation = start;
        }
        co_await NextFrame{};
    }
}

void AsyncLoadScene::Confirm() {
    // Tests the value Loading copied last; an earlier press is dropped, not remembered.
    if (progress < 0.9f) return;
    if (confirmAction) confirmAction();
    start = true;
}

void AsyncLoadScene::Describe(Fields& f) {
    f("delayTime", delayTime);
    f("autoConfirm", autoConfirm);
    f("start", start);
    f.Property(
        "async", [this] { return async ? async->progress : -1.0f; }, [](float) {});
    f("timer", timer);
    f("progress", progress);
    f.Method("Load", [this](const Json& args) {
        if (args.size() != 1 || !args[0].is_string()) throw FieldError("Load takes a scene name");
        Load(args[0].get<std::string>());
        return Json();
    });
    f.Method("Confirm", [this](const Json&) {
        Confirm();
        return Json();
    });
}

} // namespace nb
