#pragma once
#include <memory>
#include <string>

#include "engine/platform/Png.h"

struct SDL_Window;
union SDL_Event;

namespace nb {

struct WindowOptions {
    std::string title = "Nightbite";
    int width = 1280, height = 720; // in screen units; the drawable may hold more pixels (high DPI)
    bool vsync = true;
    bool fullscreen = false; // the whole display (SDL's desktop full screen: no mode change)
    std::string iconPath;    // a PNG for the title bar and the task list; none: the system's own
    // An OpenGL ES 3.0 context instead of desktop 3.3 core. Browsers and phones always take ES; on
    // the desktop NB_GL=es asks for it too (so the ES path is tested where the game is developed).
    bool gles = false;
};

// Whether windows take OpenGL ES here: the platform's choice, or NB_GL ("es" or "desktop").
// Throws std::invalid_argument naming the value when NB_GL holds anything else.
bool PlatformUsesGles();

// The SDL window with its GL context. nb::Screen follows its drawable size in pixels.
class Window {
public:
    // Null and `error` set (naming the display and SDL's reason) when no window can be made.
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string* error);
    // The open window, if any (the scenario runner's screenshots use it).
    static Window* current();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void Swap();
    void ToggleFullscreen();
    bool fullscreen() const { return fullscreen_; }
    // The size in screen units the window has, or had before it went full screen.
    int windowedWidth() const { return windowedWidth_; }
    int windowedHeight() const { return windowedHeight_; }
    // Reads the drawable size into nb::Screen.
    void UpdateScreenSize();
    // Handles what belongs to the window itself (resize, F11); true if the event was one of those.
    bool HandleEvent(const SDL_Event& event);
    // The back buffer as it is now (before Swap), rows top first.
    Image ReadBackBuffer() const;
    SDL_Window* sdl() const { return window_; }

private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool fullscreen_ = false;
    int windowedWidth_ = 0, windowedHeight_ = 0;
};

} // namespace nb
