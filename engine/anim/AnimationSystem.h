#pragma once
#include <vector>

#include "engine/core/Scene.h"

namespace nb {

class Animator;
class LookAtIK;
class InteractionSystem;

// Advances and applies the scene's animators after navigation, then runs the IK solvers on the
// animated pose: look-at first (it moves the shoulders), then the hands.
class AnimationSystem final : public SceneSystem {
public:
    int order() const override { return 200; }
    void AfterRoutines(float deltaTime) override;

    void Add(Animator& a);
    void Remove(Animator& a);
    void Add(LookAtIK& l);
    void Remove(LookAtIK& l);
    void Add(InteractionSystem& i);
    void Remove(InteractionSystem& i);

private:
    template <class T> static void Add(std::vector<Ref<T>>& list, T& item) {
        for (auto& r : list)
            if (r.get() == &item) return;
        list.push_back(Ref<T>(item));
    }
    // Entries are cleared, not erased, so removal during a pass is safe.
    template <class T> static void Remove(std::vector<Ref<T>>& list, T& item) {
        for (auto& r : list)
            if (r.get() == &item) r = nullptr;
    }
    template <class T> static void Compact(std::vector<Ref<T>>& list) {
        std::erase_if(list, [](const Ref<T>& r) { return !r; });
    }

    std::vector<Ref<Animator>> animators_;
    std::vector<Ref<LookAtIK>> lookAts_;
    std::vector<Ref<InteractionSystem>> interactions_;
};

} // namespace nb
