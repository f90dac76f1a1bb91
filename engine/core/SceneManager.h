#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"

namespace nb {

// An asynchronous scene load: progress stops at 0.9 while activation is not allowed.
struct AsyncOperation {
    float progress = 0;
    bool allowSceneActivation = true;
    bool isDone = false;
};

class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;

    static void Register(const std::string& name, Builder builder);
    static bool Has(const std::string& name);
    static std::vector<std::string> Names();

    // There is always an active scene (an empty one before the first load).
    static Scene& Active();
    // Replaces the active scene at the end of the frame.
    static void LoadScene(const std::string& name);
    // Builds the scene over the next frame; it replaces the current one once activation is allowed.
    // An unknown name gives no operation (null) and a log line.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    // Loads at once, between frames (start-up, tests).
    static void LoadSceneNow(const std::string& name);

    // One frame of the main loop, `realDelta` seconds after the last.
    static void RunFrame(float realDelta, bool render = false);
    // Ends the active scene and clears pending loads (program end, between tests).
    static void Shutdown();

    // Marks a root object to survive scene changes.
    static void DontDestroyOnLoad(SceneObject& object);
};

// Destroy shorthands that find the object's scene.
inline void Destroy(SceneObject& object, float delay = 0) {
    object.scene().Destroy(object, delay);
}
inline void Destroy(Component& component, float delay = 0) {
    component.scene().Destroy(component, delay);
}

} // namespace nb
