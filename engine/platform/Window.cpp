/*
 * Owns the program's single SDL window and its OpenGL context. Open chooses between OpenGL ES and
 * desktop OpenGL, starts SDL video, creates the window and then the context, and only at the end
 * publishes the window through g_current. Resize events and fullscreen switches lead to
 * UpdateScreenSize, which copies the drawable size to Screen and remembers the windowed size to
 * return to. ReadBackBuffer takes its dimensions from Screen, so it relies on that being up to
 * date.
 */
#include "engine/platform/Window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "engine/render/GlApi.h"
#include <SDL.h>

#include "engine/core/Screen.h"
#include "engine/platform/WindowManager.h"
#include "engine/render/Gl.h"
#include "engine/render/RenderSystem.h"

namespace nb {

namespace {
// Not an owner: the caller of Open holds the window. Set when Open succeeds and cleared by the
// destructor, it is also what makes a second Open fail while a window exists.
Window* g_current = nullptr;

std::string DisplayName() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // Used only to word error messages. A variable that is set but empty counts as unset, and
    // DISPLAY is named first when both are present.
    if (display && *display) return std::string("DISPLAY=") + display;
    if (wayland && *wayland) return std::string("WAYLAND_DISPLAY=") + wayland;
    return "DISPLAY is not set";
}
} // namespace

bool PlatformUsesGles() {
#if defined(__EMSCRIPTEN__) || defined(__ANDROID__)
    return true;
#else
    // Elsewhere NB_GL decides: unset, empty or "desktop" means desktop OpenGL and "es" means
    // OpenGL ES. Any other value throws, so that a typing mistake is not silently taken for
    // desktop; Open turns the exception into its error text.
    const char* wanted = std::getenv("NB_GL");
    if (!wanted || !*wanted || std::string(wanted) == "desktop") return false;
    if (std::string(wanted) == "es") return true;
    throw std::invalid_argument(std::string("NB_GL is \"") + wanted + "\"; it takes \"es\" or \"desktop\"");
#endif
}

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string* error) {
    // Reads SDL_GetError at the moment of the call, so call it before any cleanup that could
    // replace SDL's message.
    auto fail = [&](const std::string& what) {
        if (error) *error = "cannot open a window (" + DisplayName() + "): " + what + ": " + SDL_GetError();
        return nullptr;
    };
    if (g_current) {
        if (error) *error = "a window is already open";
        return nullptr;
    }
    bool gles = options.gles;
    try {
        // When the options already ask for ES, NB_GL is not read at all, and a bad value in it
        // goes unnoticed.
        gles = gles || PlatformUsesGles();
    } catch (const std::invalid_argument& e) {
        if (error) *error = e.what();
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail("SDL video");
    // Without a display SDL quietly falls back to an invisible window; only take that when asked for.
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(requested && driver == requested)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        // Set after the shutdown above, so that the shutdown cannot overwrite the text that fail
        // is about to read.
        SDL_SetError("no display server answered (set SDL_VIDEODRIVER=offscreen for an invisible window)");
        return fail("SDL video");
    }
    // SDL applies these attributes when the window and context are created, so they have to be set
    // before both. The request is for ES 3.0 or for a 3.3 core profile.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    // The game is laid out for landscape: a phone keeps it there whichever way it is turned.
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
    std::unique_ptr<Window> w(new Window);
    // A size remembered from a larger display shrinks to fit this one.
    int width = options.width, height = options.height;
    SDL_Rect usable{};
    // Each side is limited on its own, so the proportions may change: 1600x700 on a usable area of
    // 1366x728 becomes 1366x700. If the bounds cannot be read, the requested size stands.
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        width = std::min(width, usable.w);
        height = std::min(height, usable.h);
    }
    // With high DPI allowed, the drawable can have more pixels than the window has units, so the
    // two sizes must not be mixed up.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  width, height, flags);
    if (!w->window_) {
        auto r = fail("window");
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return r;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        auto r = fail(gles ? "OpenGL ES 3.0 context" : "OpenGL 3.3 core context");
        SDL_DestroyWindow(w->window_);
        w->window_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return r;
    }
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    w->windowedWidth_ = width;
    w->windowedHeight_ = height;
    if (options.fullscreen) w->ToggleFullscreen();
    SDL_SetWindowMinimumSize(w->window_, 320, 180);
    if (!options.iconPath.empty()) {
        Image icon;
        std::string iconError;
        if (ReadPng(options.iconPath, icon, &iconError)) {
            // The surface borrows the pixels of icon without copying them, so icon must outlive
            // it. The pitch is the bytes in one row: 64 RGBA pixels make 256. SDL keeps its own
            // copy of the icon, so the surface can be freed right after. A picture that cannot be
            // read costs only a message.
            SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
                icon.pixels.data(), icon.width, icon.height, icon.channels * 8, icon.width * icon.channels,
                icon.channels == 4 ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24);
            if (surface) SDL_SetWindowIcon(w->window_, surface);
            SDL_FreeSurface(surface);
        } else {
            std::fprintf(stderr, "nightbite: window icon: %s\n", iconError.c_str());
        }
    }
    // From here on Open can no longer fail, so the shared state is only touched for a window that
    // is really handed out.
    gl::contextAlive = true;
    ++gl::contextGeneration;
    g_current = w.get();
    w->UpdateScreenSize();
    float ddpi = 0;
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(w->window_), &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
        Screen::dpi = ddpi;
    return w;
}

Window* Window::current() {
    return g_current;
}

Window::~Window() {
    if (context_) {
        // OpenGL objects can only be deleted while their context exists, so they go first, then
        // the context, then the window it was made for.
        ReleaseRenderResources();
        gl::contextAlive = false;
        SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
    if (g_current == this) g_current = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    // The last SDL user shuts SDL down (its D-Bus connection included).
    if (SDL_WasInit(0) == 0) SDL_Quit();
}

void Window::Swap() {
    SDL_GL_SwapWindow(window_);
}

void Window::ToggleFullscreen() {
    if (!fullscreen_) UpdateScreenSize(); // the windowed size to come back to
    fullscreen_ = !fullscreen_;
    if (!OnBareX11Display(window_)) {
        SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        UpdateScreenSize();
        return;
    }
    // With nobody to do it, the window covers the display itself, borderless, and comes back.
    SDL_Rect display{};
    // SDL returns a negative index when it cannot tell the display; the first one is used then.
    SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &display);
    SDL_SetWindowBordered(window_, fullscreen_ ? SDL_FALSE : SDL_TRUE);
    if (fullscreen_) {
        SDL_SetWindowPosition(window_, display.x, display.y);
        SDL_SetWindowSize(window_, display.w, display.h);
    } else {
        SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    UpdateScreenSize();
}

void Window::UpdateScreenSize() {
    // Fullscreen and maximized sizes are not remembered, or leaving fullscreen would bring back a
    // window as large as the display.
    if (!fullscreen_ && !(SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED))
        SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    // An empty drawable keeps the last good size, so that code dividing by Screen's width or
    // height does not meet a zero.
    if (w <= 0 || h <= 0 || (w == Screen::width && h == Screen::height)) return;
    Screen::width = w;
    Screen::height = h;
}

bool Window::HandleEvent(const SDL_Event& event) {
    // SDL can send both events for one resize; the second finds the size unchanged and alters
    // nothing.
    if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                          event.window.event == SDL_WINDOWEVENT_RESIZED)) {
        UpdateScreenSize();
        return true;
    }
    // Key repeats are ignored, or holding F11 down would keep flipping the mode.
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F11 && !event.key.repeat) {
        ToggleFullscreen();
        return true;
    }
    return false;
}

// Call it after drawing and before Swap, since the back buffer's contents are undefined after a
// swap.
Image Window::ReadBackBuffer() const {
    Image image;
    image.width = Screen::width;
    image.height = Screen::height;
    image.channels = 3;
    // RGBA is the one layout OpenGL ES promises to read back.
    std::vector<uint8_t> bottomUp(size_t(image.width) * image.height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // The offsets below assume rows without padding. An alignment of 8, for example, would pad a
    // row of 3 pixels from 12 bytes to 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    image.pixels.resize(size_t(image.width) * image.height * 3);
    for (int y = 0; y < image.height; ++y) {
        // OpenGL's first row is the bottom one and Image's is the top, so the rows are turned
        // over: with a height of 3, row 0 comes from row 2. The inner loop copies three of every
        // four bytes, dropping alpha.
        const uint8_t* from = &bottomUp[size_t(image.height - 1 - y) * image.width * 4];
        uint8_t* to = &image.pixels[size_t(y) * image.width * 3];
        for (int x = 0; x < image.width; ++x) std::copy_n(from + x * 4, 3, to + x * 3);
    }
    return image;
}

} // namespace nb
