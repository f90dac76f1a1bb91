#pragma once
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"

namespace nb {

class PlayerManager;

// The first level on a fresh store teaches the controls where they are: a hint by the stick, one
// for dragging the view and one by the action button. Each goes once the player has done what it
// says; on every later start none shows.
class FirstSteps final : public Component {
public:
    static constexpr const char* kShownKey = "FirstStepsShown";

    Ref<SceneObject> stickHint, lookHint, drawHint;

    void OnStart() override;
    void OnFrame() override;
    void Describe(Fields& f) override;

private:
    void Hide(Ref<SceneObject>& hint);
    bool showing = false;
    Ref<PlayerManager> player; // dragging the view turns it
    glm::quat startTurn{1, 0, 0, 0};
};

} // namespace nb
