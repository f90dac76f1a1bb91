#include "app/Demo.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <SDL.h>
#include <nlohmann/json.hpp>

#include "app/GameScenes.h"
#include "app/Options.h"
#include "app/ScenarioRunner.h"
#include "app/ScriptText.h"
#include "engine/ads/AdBridge.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/WindowedRun.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/UiFactory.h"

namespace nb {

namespace {

constexpr float kFrameTime = 1.0f / 60.0f;
constexpr int kLingerFrames = 180; // the win screen stays up this long before the next level
constexpr unsigned kDemoSeed = 7;  // the seed the scenarios win with in the tests

// Where a script comes in play order: win_level_N by N, then the rest (the battle) by name.
std::pair<long, std::string> PlayOrder(const std::string& path) {
    std::string name = std::filesystem::path(path).stem().string();
    const std::string level = "win_level_";
    if (name.rfind(level, 0) == 0 && name.size() > level.size() &&
        name.find_first_not_of("0123456789", level.size()) == std::string::npos)
        return {std::stol(name.substr(level.size())), name};
    return {1L << 30, name};
}

// A person's key, click or touch, as the window hears it (the autopilot's input never passes here).
int WatchForAPerson(void* stopped, SDL_Event* e) {
    bool person = (e->type == SDL_KEYDOWN && !e->key.repeat) || e->type == SDL_MOUSEBUTTONDOWN ||
                  e->type == SDL_FINGERDOWN || e->type == SDL_CONTROLLERBUTTONDOWN;
    if (person) *static_cast<bool*>(stopped) = true;
    return 1;
}

// A line at the foot of the screen over whatever scene is playing: this is the demo, and how to
// take over. It takes no pointer, so the autopilot's touches go through.
void ShowCaption() {
    Scene& scene = SceneManager::Active();
    if (scene.name().empty() || scene.Find("DemoCaption")) return;
    Canvas& canvas = ui::CreateCanvas(scene, "DemoCaption");
    canvas.sortingOrder = 100;
    TextLabel& label =
        ui::CreateLabel(scene, "Caption", canvas.object(), glm::vec2(0.5f, 0), glm::vec2(0, 40),
                        glm::vec2(1100, 70), "演示中 · 按任意键或点击屏幕开始游戏", 40);
    label.color = glm::vec4(1, 0.93f, 0.75f, 1);
    label.outline = glm::vec4(0.02f, 0.02f, 0.08f, 0.85f);
}

struct DemoEnded : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace

std::vector<std::string> AttractScripts() {
    std::vector<std::string> scripts;
    for (const std::string& folder : Resources::Folders()) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder + "/attract", error)) {
            std::string name = entry.path().filename().string();
            bool taken = std::any_of(scripts.begin(), scripts.end(), [&](const std::string& s) {
                return std::filesystem::path(s).filename() == name;
            });
            if (entry.is_regular_file() && entry.path().extension() == ".scenario" &&
                name.rfind("win_", 0) == 0 && !taken)
                scripts.push_back(entry.path().string());
        }
    }
    std::sort(scripts.begin(), scripts.end(),
              [](const std::string& a, const std::string& b) { return PlayOrder(a) < PlayOrder(b); });
    return scripts;
}

int RunDemo(const Options& options, const std::string& prefsPath) {
    std::vector<std::string> scripts = AttractScripts();
    if (scripts.empty()) {
        std::cerr << "nightbite: --demo found no attract/win_*.scenario in the content folders\n";
        return 2;
    }
    bool screenshot = !options.screenshot.empty();
    WindowedOptions windowOptions;
    windowOptions.vsync = !screenshot;
    std::string error;
    auto loop = WindowedLoop::Open(windowOptions, &error);
    if (!loop) {
        std::cerr << "nightbite: " << error << "\n";
        return 1;
    }

    // The levels play themselves with no advert over them; a person who takes over gets the usual ones.
    std::unique_ptr<AdBridge> adverts =
        InstallAdBridge(std::make_unique<RecordingAdBridge>(AdRewardMode::Deny));

    // The levels are played on a store of their own, in memory, with the player's sound switches.
    PreferenceStore& prefs = PreferenceStore::Global();
    int sound = prefs.GetInt("Sound", 1), music = prefs.GetInt("Music", 1);
    prefs.Close();

    bool personCame = false, windowClosed = false;
    SDL_AddEventWatch(WatchForAPerson, &personCame);
    long frames = 0;
    auto next = std::chrono::steady_clock::now();
    std::ostream quiet(nullptr);
    std::ostringstream problems; // why a level was not won
    ScenarioRunner player(quiet, problems);
    player.runFrame = [&] {
        if (personCame) throw DemoEnded("a person took over");
        if (options.frames >= 0 && frames >= options.frames) throw DemoEnded("the frames have run");
        do {
            if (!loop->Step(kFrameTime)) {
                windowClosed = true;
                throw DemoEnded("the window was closed");
            }
        } while (loop->held());
        ++frames;
        ShowCaption();
        // At the pace of a player's game, unless only the last picture is wanted.
        if (!screenshot) {
            next += std::chrono::microseconds(16667);
            auto now = std::chrono::steady_clock::now();
            if (next > now)
                std::this_thread::sleep_for(next - now);
            else if (now - next > std::chrono::milliseconds(250))
                next = now;
        }
    };

    bool ended = false;
    while (!ended) {
        long roundStart = frames;
        for (const std::string& path : scripts) {
            prefs.SetInt("Sound", sound);
            prefs.SetInt("Music", music);
            // Each level from where its test starts it: no scene, the clock at 0, the same seed.
            SceneManager::Shutdown();
            Time::Reset();
            Input::Reset();
            Random::InitState(options.seed.value_or(kDemoSeed));
            std::ifstream file(path);
            problems.str("");
            long start = frames;
            int status = file ? player.Run(file) : 2;
            if (!file) problems << "cannot be opened";
            if (personCame || windowClosed || (options.frames >= 0 && frames >= options.frames)) {
                ended = true;
                break;
            }
            nlohmann::ordered_json line{{"demo", std::filesystem::path(path).stem().string()},
                                        {"status", status},
                                        {"seconds", std::round(double(frames - start) * kFrameTime)}};
            std::string why = problems.str();
            while (!why.empty() && std::isspace(static_cast<unsigned char>(why.back()))) why.pop_back();
            if (status != 0) line["why"] = path + ": " + why;
            std::cout << JsonLine(line) << "\n" << std::flush;
            try {
                for (int i = 0; i < kLingerFrames; ++i) player.runFrame();
            } catch (const DemoEnded&) {
                ended = true;
                break;
            }
        }
        // A round in which no script played a frame would only spin.
        if (!ended && frames - roundStart <= long(scripts.size()) * kLingerFrames) {
            std::cerr << "nightbite: --demo: none of the attract scripts plays\n";
            SDL_DelEventWatch(WatchForAPerson, &personCame);
            return 2;
        }
    }
    SDL_DelEventWatch(WatchForAPerson, &personCame);
    if (screenshot && !windowClosed && !SaveScreenshot(options.screenshot, &error)) {
        std::cerr << "nightbite: " << error << "\n";
        return 2;
    }
    InstallAdBridge(std::move(adverts));
    if (personCame) {
        // A person came: the game is theirs, from the menu, on their own progress.
        PreferenceStore::OpenGlobal(prefsPath);
        Input::Reset();
        Time::timeScale = 1;
        SceneManager::LoadSceneNow(FirstScene());
        while (loop->Step()) {
        }
    }
    // Saved at the end as every run is: the demo's own store has no file.
    PreferenceStore::Global().Save();
    return 0;
}

} // namespace nb
