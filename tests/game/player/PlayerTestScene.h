#pragma once
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "content/player/Mosquito.h"
#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/levelflow/GamePlayUIManager.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerManager.h"
#include "game/shared/HumanSkin.h"
#include "game/shared/Interfaces.h"
#include "game/tasks/TaskManager.h"

namespace nb::test {

// Stands in for the woman: takes the stings.
struct Victim final : Component, IDestructibleObjects {
    int _hp = 100;
    std::vector<int> hits;
    int hp() const override { return _hp; }
    void SetHp(int value) override { _hp = value; }
    void BeAttack(int attack) override {
        hits.push_back(attack);
        _hp -= attack;
    }
};

// The mosquito prefab at the origin facing +Z, and optionally the woman's arm in front of it.
class PlayerTest : public ::testing::Test {
protected:
    SceneObject* player = nullptr;
    PlayerManager* manager = nullptr;
    PlayerController* controller = nullptr;
    Rigidbody* body = nullptr;
    SceneObject* woman = nullptr;
    SceneObject* arm = nullptr;
    SceneObject* loseScreen = nullptr;
    TaskManager* tasks = nullptr;
    Task levelTasks;

    void SetUp() override {
        Time::Reset();
        SceneManager::Shutdown();
        Input::Reset();
        Random::InitState(42);
        levelTasks.tasks = {{BloodType::Arm, 3, "手臂"}, {BloodType::Leg, 2, "腿"}};
    }
    void TearDown() override {
        SceneManager::Shutdown();
        Input::Reset();
    }

    // `skinAt`: distance from the mosquito's centre to the arm's surface (no arm when negative).
    void Load(float skinAt = 0.04f, std::function<void(Scene&)> extra = {}) {
        SceneManager::Register("PlayerTest", [this, skinAt, extra](Scene& scene) {
            player = &scene.Instantiate(BuildMosquito);
            manager = player->GetComponent<PlayerManager>();
            controller = player->GetComponent<PlayerController>();
            body = player->GetComponent<Rigidbody>();
            if (skinAt >= 0) {
                woman = &scene.CreateObject("Woman");
                woman->AddComponent<Victim>();
                arm = &scene.CreateObject("Arm", &woman->transform());
                arm->tag = "Human";
                arm->transform().SetPosition({0, 0, skinAt + 0.01f});
                arm->AddComponent<BoxCollider>().size = {1, 1, 0.02f};
                arm->AddComponent<HumanSkin>().bloodType = BloodType::Arm;
            }
            SceneObject& screens = scene.CreateObject("Screens");
            loseScreen = &scene.CreateObject("LoseScreen", &screens.transform());
            loseScreen->SetActive(false);
            screens.AddComponent<GamePlayUIManager>().gameLoseUI = loseScreen;
            tasks = &scene.CreateObject("Tasks").AddComponent<TaskManager>();
            if (extra) extra(scene);
        });
        SceneManager::LoadSceneNow("PlayerTest");
        controller->forwardSpeed = controller->turnSpeed = .01f; // the first skin's gains
    }
    // The task list of the level, as the task system would have built it.
    void UseTasks() {
        tasks->taskings.clear();
        for (const Task::_Task& t : levelTasks.tasks) tasks->taskings.push_back({false, 0, &t});
    }
    void Frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) SceneManager::RunFrame(dt);
    }
    // The action button held over the skin for `n` frames, as the heads-up display drives it.
    void HoldButton(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) {
            SceneManager::RunFrame(dt);
            manager->Smoking();
        }
    }
    Animator& animator() { return *controller->animator; }
};

} // namespace nb::test
