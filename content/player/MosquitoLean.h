#pragma once
#include "engine/core/Component.h"

namespace nb {

class Animator;

// Leans a mosquito model into its flight from the controller's "Forward" and "Turn" parameters.
class MosquitoLean final : public Component {
public:
    Ref<Animator> animator;
    Ref<Transform> lean; // the pivot between the model root and its animated body
    float pitch = 14;    // degrees nose-down at full forward
    float bank = 22;     // degrees of roll at full sideways

    void OnFrame() override;
    void Describe(Fields& f) override;
};

} // namespace nb
