#include "engine/core/SceneManager.h"

#include <algorithm>
#include <map>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace nb {

namespace {
struct Manager {
    std::map<std::string, SceneManager::Builder> builders;
    std::unique_ptr<Scene> active = std::make_unique<Scene>("");
    // A load in flight: built at the end of the frame it was asked in, activated once allowed.
    std::string pendingName;
    std::unique_ptr<Scene> staged;
    std::shared_ptr<AsyncOperation> operation;
    double physicsAccumulator = 0;
};
Manager& M() {
    static Manager m;
    return m;
}

std::unique_ptr<Scene> Build(const std::string& name) {
    auto scene = std::make_unique<Scene>(name);
    M().builders.at(name)(*scene);
    return scene;
}

void Switch(std::unique_ptr<Scene> next) {
    Manager& m = M();
    auto survivors = m.active->TakePersistent();
    auto pending = m.active->TakePendingDestroys();
    // The new scene is active while the old one ends, so handlers that look it up find a scene.
    std::unique_ptr<Scene> old = std::exchange(m.active, std::move(next));
    old.reset(); // ends the old scene: its objects are destroyed and their Refs read null
    for (auto& o : survivors) m.active->Adopt(std::move(o));
    m.active->AddPendingDestroys(pending); // only those of survivors still have a target
    m.active->Activate();
}

void AdvanceLoad() {
    Manager& m = M();
    if (m.pendingName.empty()) return;
    if (!m.staged) {
        m.staged = Build(m.pendingName);
        m.operation->progress = 0.9f;
    }
    if (m.operation->allowSceneActivation) {
        auto operation = m.operation;
        m.pendingName.clear();
        m.operation.reset();
        Switch(std::move(m.staged));
        operation->progress = 1;
        operation->isDone = true;
    }
}
} // namespace

void SceneManager::Register(const std::string& name, Builder builder) {
    M().builders[name] = std::move(builder);
}
bool SceneManager::Has(const std::string& name) {
    return M().builders.count(name) > 0;
}
std::vector<std::string> SceneManager::Names() {
    std::vector<std::string> names;
    for (auto& [name, _] : M().builders) names.push_back(name);
    return names;
}

Scene& SceneManager::Active() {
    return *M().active;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    Manager& m = M();
    if (!Has(name)) {
        Log("cannot load the scene \"" + name + "\": no scene has that name");
        return nullptr;
    }
    if (!m.pendingName.empty()) m.staged.reset(); // a newer load replaces one not yet activated
    m.pendingName = name;
    m.operation = std::make_shared<AsyncOperation>();
    return m.operation;
}

void SceneManager::LoadScene(const std::string& name) {
    LoadSceneAsync(name);
}

void SceneManager::LoadSceneNow(const std::string& name) {
    Manager& m = M();
    if (!Has(name)) {
        Log("cannot load the scene \"" + name + "\": no scene has that name");
        return;
    }
    m.pendingName.clear();
    m.staged.reset();
    m.operation.reset();
    Switch(Build(name));
}

void SceneManager::DontDestroyOnLoad(SceneObject& object) {
    object.scene().MarkPersistent(object);
}

void SceneManager::RunFrame(float realDelta, bool render) {
    Manager& m = M();
    Time::unscaledDeltaTime = realDelta;
    Time::unscaledTime += realDelta;
    Time::deltaTime = std::min(realDelta, Time::maximumDeltaTime) * Time::timeScale;
    Time::time += Time::deltaTime;
    ++Time::frameCount;

    Scene& scene = *m.active;
    scene.RunBeforeFrame();
    scene.RunStarts();
    // Fixed physics steps of game time: none while the time scale is 0.
    m.physicsAccumulator += Time::deltaTime;
    float frameDelta = Time::deltaTime;
    while (m.physicsAccumulator >= Time::fixedDeltaTime - 1e-6) {
        m.physicsAccumulator -= Time::fixedDeltaTime;
        Time::fixedTime += Time::fixedDeltaTime;
        Time::deltaTime = Time::fixedDeltaTime;
        scene.RunPhysicsStep(Time::fixedDeltaTime);
        scene.RunStarts();
    }
    Time::deltaTime = frameDelta;
    scene.RunStarts();
    scene.RunFrame();
    scene.RunRoutines();
    scene.RunAfterRoutines(Time::deltaTime);
    scene.RunLateFrame();
    if (render) scene.RunRender();
    scene.RunDestroys();
    AdvanceLoad();
}

void SceneManager::Shutdown() {
    Manager& m = M();
    m.pendingName.clear();
    m.staged.reset();
    m.operation.reset();
    m.active = std::make_unique<Scene>("");
    m.physicsAccumulator = 0;
}

} // namespace nb
