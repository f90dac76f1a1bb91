// The box that tells a player without a terminal why the game stopped. It is drawn by our own
// renderer in our own font, since the system's message box on a plain X server has no font for
// Chinese; without any font it falls back to the system's box in plain ASCII.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <SDL.h>

#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/platform/WindowedRun.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/UiFactory.h"

namespace nb {

namespace {

std::string AsciiOnly(const std::string& text) {
    std::string out;
    for (unsigned char c : text) out.push_back(c < 0x80 ? char(c) : '?');
    return out;
}

// Runs the box in a window of its own until it is dismissed or the game is told to end (a closed
// window, SIGTERM). False when it cannot be shown this way.
bool ShowInGameFont(const std::string& title, const std::string& message) {
    if (!GlyphAtlas::Get().available()) return false;
    WindowedOptions options;
    options.width = 960;
    options.height = 540;
    std::string error;
    auto loop = WindowedLoop::Open(options, &error);
    if (!loop) {
        std::fprintf(stderr, "nightbite: the error box's window could not be opened: %s\n", error.c_str());
        return false;
    }
    bool dismissed = false;
    SceneManager::Register("ErrorBox", [&](Scene& scene) {
        Canvas& canvas = ui::CreateCanvas(scene, "ErrorBox");
        canvas.referenceResolution = {960, 540};
        SceneObject& root = canvas.object();
        ui::CreateImage(scene, "Backdrop", root, {0.5f, 0.5f}, {0, 0}, {960, 540}, {0.07f, 0.08f, 0.16f, 1});
        TextLabel& heading = ui::CreateLabel(scene, "Title", root, {0.5f, 1}, {0, -60}, {860, 60}, title, 40);
        heading.bold = true;
        heading.color = {1, 0.93f, 0.75f, 1};
        TextLabel& text =
            ui::CreateLabel(scene, "Message", root, {0.5f, 0.5f}, {0, 20}, {860, 300}, message, 26);
        text.color = {1, 1, 1, 1};
        Button& close = ui::CreateButton(scene, "Close", root, {0.5f, 0}, {0, 60}, {240, 72}, "退出",
                                         {0.93f, 0.45f, 0.55f, 1});
        close.onClick.AddListener([&dismissed] { dismissed = true; });
    });
    SceneManager::LoadSceneNow("ErrorBox");
    while (!dismissed && loop->Step()) {
        if (Input::GetKeyDown(Key::Escape) || Input::GetKeyDown(Key::Return) || Input::GetKeyDown(Key::Space))
            dismissed = true;
    }
    return true;
}

} // namespace

void ShowErrorBox(const std::string& title, const std::string& message, const std::string& plainMessage) {
#if defined(__linux__) && !defined(__ANDROID__)
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return;
#endif
    if (const char* driver = std::getenv("SDL_VIDEODRIVER"); driver && std::string(driver) == "dummy") return;
    if (ShowInGameFont(title, message)) return;
    // SDL's own box does not listen for SIGTERM: let it end the game as it would without SDL.
    std::signal(SIGTERM, SIG_DFL);
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, AsciiOnly(title).c_str(),
                                 AsciiOnly(plainMessage).c_str(), nullptr) != 0)
        std::fprintf(stderr, "nightbite: the error box could not be shown: %s\n", SDL_GetError());
}

} // namespace nb
