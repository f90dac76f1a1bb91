/*
 * Manages ownership of coroutine frames and records when a waiting routine may go on. The waits
 * only store a deadline in the promise, which Scene::RunRoutines compares with the clock.
 */
#include "engine/core/Routine.h"

#include "engine/core/Time.h"

namespace nb {

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        // The frame held so far would leak if it were just overwritten.
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
    h.promise().resumeAtScaled = Time::time + seconds;
}

void WaitRealSeconds::await_suspend(Routine::Handle h) const noexcept {
    h.promise().resumeAtReal = Time::unscaledTime + seconds;
}

} // namespace nb
