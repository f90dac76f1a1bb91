#pragma once
#include <vector>

#include "engine/core/Component.h"

namespace nb {

class Animator;
class ChangingFace;

// The menu woman: greets every helloMinTime..helloMaxTime seconds and winks on her own timer while
// she idles.
class WomanMain final : public Component {
public:
    Ref<ChangingFace> changingFace;
    float helloMinTime = 1, helloMaxTime = 3;
    float winkMinTime = 1, winkMaxTime = 3;
    float helloTimer = 0, winkTimer = 0;
    float helloTime = 0, winkTime = 0;
    std::vector<Ref<SceneObject>> FBX; // [0] carries her body's animator
    Ref<Animator> animator;

    void OnStart() override;
    void OnFrame() override;
    void Describe(Fields& f) override;
};

} // namespace nb
