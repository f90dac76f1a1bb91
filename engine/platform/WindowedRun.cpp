#include "engine/platform/WindowedRun.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>

#include "engine/render/GlApi.h"
#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/ads/AdBridge.h"
#include "engine/core/Application.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderSystem.h"

namespace nb {

namespace {

// Minimised, hidden or sent to the background: no frames run until it comes back.
enum class Visibility { Unchanged, Held, Resumed };

Visibility VisibilityChange(const SDL_Event& e) {
    if (e.type == SDL_APP_WILLENTERBACKGROUND || e.type == SDL_APP_DIDENTERBACKGROUND)
        return Visibility::Held;
    if (e.type == SDL_APP_DIDENTERFOREGROUND) return Visibility::Resumed;
    // Only SDL_WINDOWEVENT fills e.window, so other types return before the switch reads that part
    // of the union.
    if (e.type != SDL_WINDOWEVENT) return Visibility::Unchanged;
    switch (e.window.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        return Visibility::Held;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MAXIMIZED:
        return Visibility::Resumed;
    default:
        return Visibility::Unchanged;
    }
}

} // namespace

std::unique_ptr<WindowedLoop> WindowedLoop::Open(const WindowedOptions& options, std::string* error) {
    WindowOptions windowOptions;
    windowOptions.width = options.width;
    windowOptions.height = options.height;
    windowOptions.vsync = options.vsync;
    windowOptions.fullscreen = options.fullscreen;
    windowOptions.iconPath = options.iconPath;
    std::unique_ptr<WindowedLoop> loop(new WindowedLoop);
    loop->window_ = Window::Open(windowOptions, error);
    if (!loop->window_) return nullptr;
    // A pad is a nicety: without one (or SDL's support for them) the game plays on.
    std::string padError;
    if (!Input::OpenGamepads(&padError)) std::fprintf(stderr, "nightbite: %s\n", padError.c_str());
    // Shaders are built now so a broken one is reported before the first frame.
    if (!PrepareRenderResources(error)) return nullptr;
    loop->last_ = SDL_GetPerformanceCounter();
    loop->quitCloses_ = options.quitCloses;
    return loop;
}

WindowedLoop::~WindowedLoop() {
    // Scene objects hold GPU meshes and textures; end them while the context still exists.
    if (window_) SceneManager::Shutdown();
    Input::CloseGamepads();
}

bool WindowedLoop::Step(float delta, const std::function<void()>& beforePresent) {
    if (closed_) return false;
    SDL_Event event;
    // While held, sleep in the event queue instead of spinning (a browser calls no frames then).
#ifdef __EMSCRIPTEN__
    bool have = SDL_PollEvent(&event) == 1;
#else
    bool have = held_ ? SDL_WaitEvent(&event) == 1 : SDL_PollEvent(&event) == 1;
#endif
    for (; have; have = SDL_PollEvent(&event) == 1) {
        if (event.type == SDL_QUIT) closed_ = true;
        Visibility v = VisibilityChange(event);
        bool focusLost = (v == Visibility::Held && !held_) ||
                         (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST);
        if (v == Visibility::Held) held_ = true;
        if (focusLost) Application::focusLost().Emit();
        if (v == Visibility::Resumed && held_) {
            held_ = false;
            last_ = SDL_GetPerformanceCounter(); // the pause is not frame time
        }
        window_->HandleEvent(event);
        Input::HandleEvent(event);
    }
    if (closed_) return false;
    if (held_) return true;
    // Without a window manager a size change may come with no event (full screen on a bare X
    // server): the drawable is read every frame, so the picture always fills the window.
    window_->UpdateScreenSize();

    Uint64 now = SDL_GetPerformanceCounter();
    float real = float(double(now - last_) / double(SDL_GetPerformanceFrequency()));
    last_ = now;
    DeliverAdRewards();
    // A run stepped by fixed frames (a script, a screenshot, the demo) keeps one render scale, so
    // the same frames give the same picture however busy the machine is.
    RenderSystem& render = SceneManager::Active().System<RenderSystem>();
    if (delta >= 0) render.adaptiveRenderScale = false;
    SceneManager::RunFrame(delta < 0 ? real : delta, true);
    if (beforePresent) beforePresent();
    window_->Swap();
    if (Application::TakeQuitRequest() && quitCloses_) closed_ = true;
    return true;
}

bool SaveScreenshot(const std::string& path, std::string* error) {
    Window* window = Window::current();
    if (!window) {
        if (error) *error = "screenshot " + path + ": no window (screenshots need a windowed run)";
        return false;
    }
    Scene& scene = SceneManager::Active();
    scene.System<RenderSystem>();
    scene.RunRender();
    glFinish();
    return WritePng(path, window->ReadBackBuffer(), error);
}

#ifdef __EMSCRIPTEN__
namespace {
// The browser owns the loop: it calls a frame at each display refresh and this never returns (what
// lives on the caller's stack is gone by then, so the loop is kept on the heap for good).
[[noreturn]] void RunInBrowser(std::unique_ptr<WindowedLoop> loop, const WindowedOptions& options) {
    struct Running {
        std::unique_ptr<WindowedLoop> loop;
        std::vector<WindowedOptions::LoadingStep> loading;
        size_t loaded = 0;
        std::string startScene; // built once the loading is done
    };
    auto* running = new Running{std::move(loop), options.loading, 0, options.startScene};
    auto frame = [](void* state) {
        auto& r = *static_cast<Running*>(state);
        try {
            // One loading step a frame: the page draws its bar between them.
            if (r.loaded < r.loading.size()) {
                const WindowedOptions::LoadingStep& step = r.loading[r.loaded++];
                step.run();
                EM_ASM(
                    {
                        if (Module.loadingProgress) Module.loadingProgress($0, $1, UTF8ToString($2));
                    },
                    int(r.loaded), int(r.loading.size()), step.what.c_str());
                return;
            }
            if (!r.startScene.empty()) SceneManager::LoadSceneNow(std::exchange(r.startScene, {}));
            if (!r.loop->Step()) emscripten_cancel_main_loop();
            // The page is told which scene plays (its tests wait for one).
            static std::string shown;
            if (const std::string& name = SceneManager::Active().name(); name != shown) {
                shown = name;
                EM_ASM(
                    {
                        if (Module.sceneShown) Module.sceneShown(UTF8ToString($0));
                    },
                    name.c_str());
            }
        } catch (const std::exception& e) {
            emscripten_cancel_main_loop();
            SceneManager::Shutdown();
            std::fprintf(stderr, "nightbite: %s\n", e.what());
            EM_ASM(
                {
                    if (Module.gameFailed) Module.gameFailed(UTF8ToString($0));
                },
                e.what());
        }
    };
    emscripten_set_main_loop_arg(frame, running, 0, 1);
    std::abort(); // not reached: the call above unwinds to the browser
}
} // namespace
#endif

int RunWindowed(const WindowedOptions& options) {
    if (!options.startScene.empty() && !SceneManager::Has(options.startScene)) {
        std::string known;
        for (const std::string& name : SceneManager::Names()) known += (known.empty() ? "" : ", ") + name;
        std::fprintf(stderr, "nightbite: unknown scene '%s' (scenes: %s)\n", options.startScene.c_str(),
                     known.c_str());
        return 2;
    }
    bool screenshot = !options.screenshotPath.empty();
    WindowedOptions loopOptions = options;
    loopOptions.vsync = options.vsync && !screenshot;
    std::string error;
    auto loop = WindowedLoop::Open(loopOptions, &error);
    if (!loop) {
        std::fprintf(stderr, "nightbite: %s\n", error.c_str());
        return 1;
    }
    if (options.windowOpened) options.windowOpened();
    struct Closing {
        const std::function<void()>& hook;
        ~Closing() {
            if (hook) hook();
        }
    } closing{options.windowClosing};
#ifdef __EMSCRIPTEN__
    RunInBrowser(std::move(loop), options);
#endif
    for (const WindowedOptions::LoadingStep& step : options.loading) step.run();
    if (!options.startScene.empty()) SceneManager::LoadSceneNow(options.startScene);

    int frames = screenshot ? std::max(1, options.frames) : options.frames;
    int status = 0, done = 0;
    bool running = true, firstShown = false;
    while (running && (frames < 0 || done < frames)) {
        auto finished = [&] {
            ++done;
            if (options.afterFrame && !options.afterFrame()) running = false;
            if (screenshot && done == frames) {
                glFinish();
                if (!WritePng(options.screenshotPath, loop->window().ReadBackBuffer(), &error)) {
                    std::fprintf(stderr, "nightbite: %s\n", error.c_str());
                    status = 2;
                }
            }
        };
        // Screenshots step a fixed 1/60 s so the same frame count gives the same picture.
        if (!loop->Step(screenshot ? 1.0f / 60 : -1, finished)) break;
        if (done == 1 && !firstShown && options.firstFrameShown) options.firstFrameShown();
        firstShown = firstShown || done >= 1;
    }
    return status;
}

} // namespace nb
