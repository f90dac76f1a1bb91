#pragma once
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/levelflow/GameManager.h"
#include "game/levelflow/GamePlayUIManager.h"
#include "game/player/PlayerAttr.h"
#include "game/player/PlayerManager.h"
#include "game/shared/GameEvent.h"
#include "game/tasks/TaskManager.h"

namespace nb::test {

// A main task whose outcome the test sets.
class StandInMainTask final : public Component, public IMainTask {
public:
    bool _ok = false, _toOk = false, _disable = false;
    std::string _taskTips = "让她打开灯";
    bool ok() const override { return _ok; }
    void SetOk(bool v) override { _ok = v; }
    bool toOk() const override { return _toOk; }
    void SetToOk(bool v) override { _toOk = v; }
    bool disable() const override { return _disable; }
    void SetDisable(bool v) override { _disable = v; }
    std::string taskTips() const override { return _taskTips; }
    void SetTaskTips(const std::string& v) override { _taskTips = v; }
    void MainTask() override {}
};

// A level reduced to the controller, the task system with one main task per level, the screens
// manager with bare win and loss screens, and a mosquito with its state.
class LevelTest : public ::testing::Test {
protected:
    GameManager* game = nullptr;
    TaskManager* tasks = nullptr;
    PlayerManager* mosquito = nullptr;
    SceneObject *win = nullptr, *lose = nullptr;
    // Indexed by level. The scene owns these components, so the pointers are good only while it is
    // loaded.
    std::vector<StandInMainTask*> mainTasks;
    std::vector<std::string> logs;
    LogSink previousSink;

    void SetUp() override {
        Time::Reset();
        SceneManager::Shutdown();
        PreferenceStore::Global().Close();
        PreferenceStore::Global().DeleteAll();
        GameEvent::Clear();
        // Installed after the resets, so what they log does not reach `logs`.
        previousSink = SetLogSink([this](std::string_view line) { logs.emplace_back(line); });
    }
    void TearDown() override {
        // The scene goes first, while the capturing sink is still in place; the sink holds `this`,
        // so it must be replaced before the fixture is destroyed.
        SceneManager::Shutdown();
        SetLogSink(previousSink);
        PreferenceStore::Global().DeleteAll();
    }

    // `levels` holds each level's side tasks; `setup` may change the controller before it wakes.
    void Build(std::vector<Task> levels, const std::function<void(GameManager&)>& setup = {}) {
        // `levels` and `setup` are captured by value because the registered builder can outlive
        // this call.
        SceneManager::Register("Level", [this, levels, setup](Scene& scene) {
            auto& hub = scene.CreateObject("GameManager");
            game = &hub.AddComponent<GameManager>();
            // One level per side-task list, none placing anything (the scene has no home).
            game->levels.levels.assign(levels.size(), LevelEntry{"", "StandInMainTask", "", {}, {}, {}});
            PlayerAttr skin;
            skin.maxHp = 10;
            game->playerAttr = {skin};
            auto& taskObject = scene.CreateObject("TaskSystem");
            tasks = &taskObject.AddComponent<TaskManager>();
            tasks->tasks = levels;
            // Drops pointers from an earlier run of the builder, keeping index and level in step.
            mainTasks.clear();
            // Three side-task lists give three levels and the holders MainTask0 to MainTask2, each
            // inactive at first.
            for (size_t i = 0; i < levels.size(); ++i) {
                auto& holder = scene.CreateObject("MainTask" + std::to_string(i), &taskObject.transform());
                mainTasks.push_back(&holder.AddComponent<StandInMainTask>());
                holder.SetActive(false);
                tasks->mainTasks.push_back(holder);
            }
            auto& screens = scene.CreateObject("Screens");
            auto& manager = screens.AddComponent<GamePlayUIManager>();
            win = &scene.CreateObject("Win", &screens.transform());
            win->SetActive(false);
            lose = &scene.CreateObject("Lose", &screens.transform());
            lose->SetActive(false);
            manager.gameWinUI = win;
            manager.gameLoseUI = lose;
            auto& player = scene.CreateObject("Player");
            player.tag = "Player";
            mosquito = &player.AddComponent<PlayerManager>();
            game->player = player;
            // Runs last, so its changes win over the defaults above, such as the 10 maxHp.
            if (setup) setup(*game);
        });
        SceneManager::LoadSceneNow("Level");
    }
    // Each step is 1/60 second, so Frame(30) advances half a second.
    static void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) SceneManager::RunFrame(1.0f / 60.0f);
    }
    static Task Tasks(std::vector<Task::_Task> entries) { return Task{std::move(entries)}; }
    static std::vector<std::string> Notices() {
        std::vector<std::string> out;
        for (auto& e : GameEvent::Queued()) out.push_back(e->context);
        return out;
    }
    // Matches part of a line, among all those captured since SetUp, scene building included.
    bool Logged(const std::string& text) const {
        for (auto& l : logs)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
};

} // namespace nb::test
