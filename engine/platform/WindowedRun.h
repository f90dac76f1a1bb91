#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nb {

class Window;

struct WindowedOptions {
    std::string startScene;     // empty: keep the active scene
    int frames = -1;            // -1: run until the window closes
    std::string screenshotPath; // set: after `frames` frames (at least 1) write the picture and stop
    int width = 1280, height = 720;
    bool fullscreen = false;
    std::string iconPath; // the window's icon (a PNG); empty: none of its own
    bool vsync = true;
    // The menu's 退出游戏 (Application::RequestQuit) closes the window; off, the request is dropped.
    bool quitCloses = true;
    // Called after every frame (before it is shown); false ends the run.
    std::function<bool()> afterFrame;
    // Called once, right after the first frame has been shown.
    std::function<void()> firstFrameShown;
    // Called once the window is open, before the start scene is built, and before it closes.
    std::function<void()> windowOpened, windowClosing;
    // Work done before the start scene is built, in order. In the browser each step runs in a
    // frame of its own, and the page is told how far it is (Module.loadingProgress), so its loading
    // bar moves while the models are read; elsewhere they run one after another at once.
    struct LoadingStep {
        std::string what;
        std::function<void()> run;
    };
    std::vector<LoadingStep> loading;
};

// The window and the main loop, one frame at a time (for runs driven from outside, such as a
// scenario script in a window). RunWindowed below is the usual loop built on it.
class WindowedLoop {
public:
    // Opens the window and prepares the renderer; null and `error` set when no window can be made.
    static std::unique_ptr<WindowedLoop> Open(const WindowedOptions& options, std::string* error);
    // Ends the active scene while the GL context still exists, then closes the window.
    ~WindowedLoop();

    // Handles waiting events, runs one frame and shows it. `delta` < 0 takes the real time since
    // the last frame. While minimised or in the background it only waits for events and runs no
    // frame; the time spent away is not fed to the next one. `beforePresent` sees the finished
    // back buffer. Losing the focus, or being held, is told through Application::focusLost.
    // False once the window has been closed.
    bool Step(float delta = -1, const std::function<void()>& beforePresent = {});
    bool held() const { return held_; }
    Window& window() const { return *window_; }

private:
    WindowedLoop() = default;
    std::unique_ptr<Window> window_;
    bool held_ = false, closed_ = false, quitCloses_ = true;
    unsigned long long last_ = 0;
};

// Opens the window and runs the main loop at real frame time. Returns the exit status: 0 normally,
// 1 when no window can be opened (the reason goes to stderr), 2 for an unknown start scene or a
// screenshot that cannot be written.
int RunWindowed(const WindowedOptions& options);

// Shows an error in a box, for a player who started the game without a terminal, until it is
// dismissed or the game is told to end (SIGTERM included). `plainMessage` (ASCII) is shown instead
// where no font for `message` can be found. Does nothing where there is no display to show it on.
void ShowErrorBox(const std::string& title, const std::string& message, const std::string& plainMessage);

// Draws the active scene again and writes the window's picture as a PNG (windowed runs only).
bool SaveScreenshot(const std::string& path, std::string* error = nullptr);

} // namespace nb
