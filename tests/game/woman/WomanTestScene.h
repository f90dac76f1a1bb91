/*
 * Supplies the scene pieces and the frame stepping that the tests build on. A test passes Load a
 * builder, which calls MakeFloor, MakePoint and MakeWoman on the new scene, and then advances it
 * with Frame or FramesUntil. MakeWoman hands back plain pointers to what it created, and tests use
 * them to change settings and read results between frames.
 */
#pragma once
// A small home for the woman's tests: a walkable floor, a stand-in woman with the parts her body
// record binds to, the level controller with a mosquito, and a controller with the states played.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/LookAtIK.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/levelflow/GameManager.h"
#include "game/player/PlayerManager.h"
#include "game/shared/Interfaces.h"
#include "game/woman/Human.h"
#include "game/woman/NavMeshAI.h"
#include "tests/game/WomanDouble.h"

namespace nb::test {

// Something the hand can hurt.
class TestTarget final : public Component, public IDestructibleObjects {
public:
    int _hp = 10;
    int hits = 0;
    int hp() const override { return _hp; }
    void SetHp(int value) override { _hp = value; }
    void BeAttack(int attack) override {
        ++hits;
        // Nothing stops this at zero, so enough hits take the value negative while `hits` goes on
        // counting.
        _hp -= attack;
    }
};

// The states the body record plays, and the "Forward" blend.
inline ControllerPtr WomanTestController() {
    auto controller = std::make_shared<AnimatorController>();
    controller->AddReal("Forward");
    AnimatorLayer& base = controller->AddLayer("Base");
    // Idle and Move are the states set to loop here, and Idle is where the controller starts.
    base.AddState("Idle").loop = true;
    base.AddState("Move").loop = true;
    base.AddState("BeAttack");
    base.AddState("Dead");
    base.DefaultState("Idle");
    return controller;
}

// These pointers own nothing. They belong to the loaded scene and must not be used after another
// Load or a shutdown.
struct WomanParts {
    SceneObject* root = nullptr;
    SceneObject* model = nullptr;
    SceneObject* head = nullptr;
    SceneObject* eye = nullptr;
    WomanDouble* woman = nullptr;
    NavAgent* agent = nullptr;
    NavMeshAI* ai = nullptr;
    Animator* animator = nullptr;
    LookAtIK* lookAt = nullptr;
    SceneObject* player = nullptr;
    PlayerManager* playerManager = nullptr;
    GameManager* game = nullptr;
};

// A walkable box floor `size` wide, its top at y = 0.
inline SceneObject& MakeFloor(Scene& scene, const std::string& name, glm::vec3 centre, glm::vec2 size) {
    SceneObject& floor = scene.CreateObject(name);
    // The box is 0.1 thick, so lowering it by half of that puts its top at centre.y. The object's
    // own origin therefore lies 0.05 below the walking surface, which matters to tests that
    // compare against it.
    floor.transform().SetPosition(centre - glm::vec3(0, 0.05f, 0));
    auto& box = floor.AddComponent<BoxCollider>();
    // The second component of `size` is the depth along z, not a height.
    box.size = glm::vec3(size.x, 0.1f, size.y);
    floor.AddComponent<NavMeshSource>().kind = NavSourceKind::Walkable;
    return floor;
}

inline SceneObject& MakePoint(Scene& scene, const std::string& name, glm::vec3 position) {
    SceneObject& point = scene.CreateObject(name);
    point.transform().SetPosition(position);
    return point;
}

// The woman at `at`, the level controller and a mosquito at `playerAt`.
inline WomanParts MakeWoman(Scene& scene, glm::vec3 at, glm::vec3 playerAt = glm::vec3(0, 1, 5)) {
    WomanParts p;
    p.root = &scene.CreateObject("Woman");
    p.root->transform().SetPosition(at);
    p.model = &scene.CreateObject("Model", &p.root->transform());
    p.head = &scene.CreateObject("Head", &p.model->transform());
    p.head->transform().SetLocalPosition(glm::vec3(0, 1.55f, 0));
    p.eye = &scene.CreateObject("Eye", &p.head->transform());
    // Together with the head's 1.55 this puts the eye 1.6 above the woman's root and 0.1 in front
    // of it.
    p.eye->transform().SetLocalPosition(glm::vec3(0, 0.05f, 0.1f));
    p.animator = &p.model->AddComponent<Animator>(WomanTestController());
    p.lookAt = &p.model->AddComponent<LookAtIK>();
    p.lookAt->AddBone(p.head->transform(), 1);
    p.agent = &p.root->AddComponent<NavAgent>();
    p.agent->speed = 3;
    p.ai = &p.root->AddComponent<NavMeshAI>();
    p.ai->meshAgent = p.agent;
    // Starting from false means a true value seen later comes from the test's own ExecutionPath
    // call.
    p.ai->run = false;
    auto& source = p.root->AddComponent<AudioSource>();
    source.playOnAwake = false;
    p.woman = &p.root->AddComponent<WomanDouble>();
    p.woman->eyePoint = p.eye;

    p.player = &scene.CreateObject("Mosquito");
    p.player->tag = "Player";
    p.player->transform().SetPosition(playerAt);
    auto& body = p.player->AddComponent<Rigidbody>();
    // Kinematic and without gravity, so the mosquito hovers at `playerAt` instead of dropping to
    // the floor.
    body.isKinematic = true;
    body.useGravity = false;
    auto& capsule = p.player->AddComponent<CapsuleCollider>();
    capsule.radius = 0.05f;
    capsule.height = 0.2f;
    p.playerManager = &p.player->AddComponent<PlayerManager>();
    p.playerManager->SetHp(10);

    p.game = &scene.CreateObject("GameManager").AddComponent<GameManager>();
    p.game->level = 0;
    // The controller needs the mosquito, so it is set up after the player object exists.
    p.game->player = p.player;
    return p;
}

class WomanSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Time and scenes outlive a single test, so both are reset here to give each test the same
        // start.
        Time::Reset();
        SceneManager::Shutdown();
    }
    void TearDown() override { SceneManager::Shutdown(); }
    void Frame(int n = 1) {
        // The fixed step makes frame counts stand for game time: 60 frames are one second, however
        // fast the machine is.
        for (int i = 0; i < n; ++i) SceneManager::RunFrame(1.0f / 60.0f);
    }
    // Runs frames until `done` holds or `maxFrames` have passed; true if it held.
    bool FramesUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            // The condition is tested before each frame, so one that already holds costs no
            // frames. The test after the loop catches a condition that became true in the last
            // frame.
            if (done()) return true;
            Frame();
        }
        return done();
    }
    void Load(std::function<void(Scene&)> build) {
        // Every build is registered under the same name and loaded at once, so a test can call
        // this again to swap in a fresh scene. Pointers taken from the earlier scene have to be
        // fetched anew.
        SceneManager::Register("WomanTest", std::move(build));
        SceneManager::LoadSceneNow("WomanTest");
    }
};

} // namespace nb::test
