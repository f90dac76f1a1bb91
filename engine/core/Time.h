#pragma once

namespace nb {

// Game time. `deltaTime` is the scaled frame time (the physics step inside OnPhysicsStep).
struct Time {
    static inline float time = 0;              // scaled time since start
    static inline float unscaledTime = 0;      // real time since start
    static inline float deltaTime = 0;         // scaled frame time
    static inline float unscaledDeltaTime = 0; // real frame time
    static inline float timeScale = 1;
    static inline float fixedDeltaTime = 0.02f; // the physics step
    static inline float fixedTime = 0;          // game time of the last physics step
    static inline float maximumDeltaTime = 1.0f / 3.0f;
    static inline int frameCount = 0;

    static void Reset() {
        time = unscaledTime = deltaTime = unscaledDeltaTime = fixedTime = 0;
        timeScale = 1;
        frameCount = 0;
    }
};

} // namespace nb
