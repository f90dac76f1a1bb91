#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "app/Demo.h"
#include "app/GameScenes.h"
#include "app/Monkey.h"
#include "app/Options.h"
#include "app/ScenarioRunner.h"
#include "engine/ads/AdBridge.h"
#include "engine/audio/Audio.h"
#include "engine/core/Fields.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/model/Model.h"
#include "engine/platform/ActivityAdBridge.h"
#include "engine/platform/AdStandIn.h"
#include "engine/platform/Window.h"
#include "engine/platform/WindowedRun.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/GlyphAtlas.h"

using namespace nb;

namespace {

// From the moment the system started this process (its loading included), on Linux and Android.
double SecondsSinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t close = text.rfind(')'); // the command name may hold spaces
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    for (int i = 3; i < 22 && fields >> field;) ++i; // fields 3..21 come before the start time
    unsigned long long startTicks = 0;
    if (!(fields >> startTicks)) return 0;
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9 - double(startTicks) / double(sysconf(_SC_CLK_TCK));
}

int RunScript(const Options& options, ScenarioRunner& runner) {
    if (!options.scene.empty()) SceneManager::LoadSceneNow(options.scene);
    if (options.script == "-") return runner.Run(std::cin);
    // A folder or a device (/dev/zero) is no script: refused before it is read.
    std::error_code error;
    if (!std::filesystem::is_regular_file(options.script, error) &&
        std::filesystem::exists(options.script, error)) {
        std::cerr << "nightbite: the script \"" << options.script << "\" is not a regular file\n";
        return 2;
    }
    std::ifstream file(options.script);
    if (!file) {
        std::cerr << "nightbite: cannot open the script \"" << options.script << "\"\n";
        return 2;
    }
    return runner.Run(file);
}

int RunHeadless(const Options& options) {
    if (!options.script.empty()) {
        ScenarioRunner runner(std::cout, std::cerr);
        int status = RunScript(options, runner);
        SceneManager::Shutdown();
        return status;
    }
    SceneManager::LoadSceneNow(options.scene.empty() ? FirstScene() : options.scene);
    int frames = options.frames < 0 ? 600 : options.frames;
    for (int i = 0; i < frames; ++i) {
        DeliverAdRewards();
        SceneManager::RunFrame(1.0f / 60.0f);
    }
    SceneManager::Shutdown();
    return 0;
}

// The window opens at the size the command line gives, else as the last run left it.
void ChooseWindow(const Options& options, WindowedOptions& w) {
    if (auto icon = Resources::Find("icons/nightbite-256.png")) w.iconPath = *icon;
    w.fullscreen = options.fullscreen;
    if (options.windowWidth) {
        w.width = options.windowWidth;
        w.height = options.windowHeight;
        return;
    }
    PreferenceStore& prefs = PreferenceStore::Global();
    int width = prefs.GetInt("WindowWidth", 0), height = prefs.GetInt("WindowHeight", 0);
    if (width >= 320 && width <= 16384 && height >= 180 && height <= 16384)
        w.width = width, w.height = height;
    w.fullscreen = w.fullscreen || prefs.GetInt("WindowFullscreen", 0) == 1;
}

void RememberWindow() {
    Window* window = Window::current();
    if (!window) return;
    PreferenceStore& prefs = PreferenceStore::Global();
    prefs.SetInt("WindowWidth", window->windowedWidth());
    prefs.SetInt("WindowHeight", window->windowedHeight());
    prefs.SetInt("WindowFullscreen", window->fullscreen() ? 1 : 0);
}

// A scenario in a real window: every frame is drawn and shown, and `screenshot FILE` works.
int RunScriptInWindow(const Options& options) {
    std::string error;
    WindowedOptions w;
    ChooseWindow(options, w);
    auto loop = WindowedLoop::Open(w, &error);
    if (!loop) {
        std::cerr << "nightbite: " << error << "\n";
        return 1;
    }
    ScenarioRunner runner(std::cout, std::cerr);
    runner.runFrame = [&] {
        // A minimised window runs no frame: wait until one has run.
        do {
            if (!loop->Step(1.0f / 60.0f)) throw std::runtime_error("the window was closed");
        } while (loop->held());
    };
    runner.screenshot = [](const std::string& path) { return SaveScreenshot(path); };
    int status = RunScript(options, runner);
    PreferenceStore::Global().Save();
    return status;
}

} // namespace

int main(int argc, char** argv) {
    // Without a session bus, SDL's D-Bus client would start one by forking this process while the
    // model and font threads run, and such a child can hang on a lock a thread held, and the game
    // with it. A game does not start a message bus of its own: with none, it goes without.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    Options options;
    try {
        options = ParseOptions(argc, argv);
    } catch (const std::invalid_argument& e) {
        std::cerr << "nightbite: " << e.what() << "\n" << Usage();
        return 2;
    }
    if (options.help) {
        std::cout << Usage() << "\nscenario commands (--script):\n" << ScenarioRunner::CommandList();
        return 0;
    }
    if (options.seed || options.monkey) Random::InitState(options.seed ? *options.seed : *options.monkey);
    RegisterGameScenes();
    if (!options.scene.empty() && !SceneManager::Has(options.scene)) {
        std::string known;
        for (const std::string& name : SceneManager::Names()) known += (known.empty() ? "" : ", ") + name;
        std::cerr << "nightbite: no scene \"" << options.scene << "\"; the scenes are: " << known << "\n";
        return 2;
    }
    std::string prefsPath = options.prefs.empty() ? PreferenceStore::DefaultPath() : options.prefs;
    PreferenceStore::OpenGlobal(prefsPath);

    int status = 0;
    // Content that cannot be used (a data file, a model, a picture): say which and what, and end
    // with 2 instead of a crash. What was stored stays as it was.
    try {
        if (options.headless) {
            InstallAdBridge(std::make_unique<RecordingAdBridge>(options.ads.value_or(AdRewardMode::Manual)));
            status = options.monkey ? RunMonkey(options) : RunHeadless(options);
        } else {
            // The phone's own advertising layer, else the stand-in that a person at the window can use.
            std::unique_ptr<AdBridge> activity = MakeActivityAdBridge();
            InstallAdBridge(activity ? std::move(activity) : std::make_unique<AdStandIn>(AdRewardCaption));
            if (!options.script.empty()) return RunScriptInWindow(options);
            // The models are read and the font is opened on threads of their own while the window opens.
            PreloadModels("models");
            GlyphAtlas::Get().OpenInBackground();
            if (options.monkey) return RunMonkey(options);
            if (options.demo) {
                // Sound for the watcher; a screenshot run stays silent (and quick).
                if (options.screenshot.empty()) Audio::UseBackend(AudioBackendKind::Mixer);
                return RunDemo(options, prefsPath);
            }
            WindowedOptions w;
            ChooseWindow(options, w);
            // Sound for a player; a screenshot run stays silent (and quick).
            if (options.screenshot.empty()) {
                // The device opens while the first scene is built; the first sound waits for it.
                w.windowOpened = [] { Audio::OpenMixerInBackground(); };
                w.windowClosing = [] {
                    RememberWindow();
                    Audio::WaitForDevice();
                };
            }
            w.startScene = options.scene.empty() ? FirstScene() : options.scene;
#ifdef __EMSCRIPTEN__
            // The browser has no threads to read them meanwhile: they are read one a frame before
            // the first scene, behind the page's loading bar, instead of freezing it when first used.
            for (const std::string& model : ModelsBeingRead())
                w.loading.push_back({model, [model] { FindModel(model); }});
            w.loading.push_back({"fonts", [] { GlyphAtlas::Get().available(); }});
#endif
            w.frames = options.frames;
            w.screenshotPath = options.screenshot;
            // A counted run says how soon its first frame was on screen (start-up time).
            if (options.frames > 0)
                w.firstFrameShown = [] {
                    std::fprintf(stderr, "nightbite: first frame shown %.3f s after the process started\n",
                                 SecondsSinceProcessStart());
                };
            status = RunWindowed(w);
        }
    } catch (const std::exception& e) {
        // The scene that was running ends now, while the sound and the rest it uses still exist.
        SceneManager::Shutdown();
        std::cerr << "nightbite: " << e.what() << "\n";
        // A player who started the game is shown why it stopped; a counted or scripted run is not held up.
        if (!options.headless && options.frames < 0 && options.script.empty())
            ShowErrorBox("Nightbite", std::string("游戏内容有误，无法继续：\n") + e.what(),
                         std::string("The game's content is faulty, so it cannot go on:\n") + e.what());
        return 2;
    }
    PreferenceStore::Global().Save();
    return status;
}
