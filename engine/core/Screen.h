#pragma once

namespace nb {

// The size of the screen (the window's drawable area) in pixels. Headless runs keep the default.
struct Screen {
    static inline int width = 1280;
    static inline int height = 720;
    static inline float dpi = 160;
};

} // namespace nb
