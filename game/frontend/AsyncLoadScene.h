#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/SceneManager.h"

namespace nb {

// Loads the next scene in the background on a loading panel; the scene comes in once it is
// all but loaded and `delayTime` has passed, at once or on Confirm.
class AsyncLoadScene final : public Component {
public:
    float delayTime = 0.5f;
    bool autoConfirm = true;
    bool start = false;
    std::shared_ptr<AsyncOperation> async;
    float timer = 0;
    float progress = 0;
    std::function<void()> loadAction;
    std::function<void()> confirmAction;

    void OnStart() override;
    void Describe(Fields& f) override;

    // False for a scene the game does not hold: logged, and this loading panel hides again.
    bool Load(const std::string& sceneName);
    void SetLoadCode(std::function<void()> action) { loadAction = std::move(action); }
    void SetConfirmCode(std::function<void()> action) { confirmAction = std::move(action); }
    void Confirm();

private:
    Routine Loading();
};

} // namespace nb
