/*
 * Runs household switches, a door, a fire trigger, an area check and carried items in small
 * scenes, and checks how their state reaches animators, lights, screens and colliders. Each test
 * builds its scene through Load, which also runs one frame, so start-up work is done before the
 * checks begin. Some effects come with the call itself, such as an animation started by Switch;
 * others, such as a lamp or the door's collider, follow on a later frame, and the tests step
 * frames before looking at them. Trigger and interaction callbacks are called by hand, so no
 * physics contact or character is needed.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/InteractionSystem.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "game/tasks/CheckTargetInArea.h"
#include "game/tasks/HoldItme.h"
#include "game/tasks/Switches.h"

namespace nb {
namespace {

// The 0.25 s clips take 16 of these frames, so 8 frames are exactly half a clip and one frame is
// 0.0625 of it.
constexpr float kFrame = 1.0f / 64; // adds up exactly

// A rest state and one 0.25 s state, the shape of every switch, tap and door controller.
std::shared_ptr<AnimatorController> OneShot(const char* state) {
    auto controller = std::make_shared<AnimatorController>();
    // Nothing here links the states to this bool or to each other, so a state starts when code
    // plays it. The bool is there for the fans, which are checked by it and not by the state
    // playing.
    controller->AddBool("Open");
    auto& layer = controller->AddLayer("Base");
    layer.AddState("Idle");
    layer.AddState(state, std::make_shared<AnimationClip>(state, 0.25f));
    return controller;
}

class SwitchesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        SceneManager::Shutdown();
    }
    void TearDown() override { SceneManager::Shutdown(); }
    // The build function's local names are gone once it has run, so the tests look the components
    // up again through Get.
    void Load(std::function<void(Scene&)> build) {
        SceneManager::Register("Switches", std::move(build));
        SceneManager::LoadSceneNow("Switches");
        Frame();
    }
    static void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) SceneManager::RunFrame(kFrame);
    }
    static Scene& scene() { return SceneManager::Active(); }
    template <class T> static T& Get(const char* path) {
        T* found = scene().Find(path)->GetComponent<T>();
        EXPECT_NE(found, nullptr) << path;
        return *found;
    }
    // The sign of speed tells the direction, and normalizedTime the place in the clip, 0 for its
    // start and 1 for its end. Speed is compared exactly, the place within 1e-4.
    static void ExpectPlaying(Animator& animator, const char* state, float speed, float from,
                              const char* what) {
        AnimatorStateInfo info = animator.GetCurrentStateInfo(0);
        EXPECT_TRUE(info.IsName(state)) << what << ": playing " << info.name;
        EXPECT_EQ(animator.speed, speed) << what;
        EXPECT_NEAR(info.normalizedTime, from, 1e-4f) << what;
    }
};

TEST_F(SwitchesTest, AnimatedTogglesFollowTheNewState) {
    Load([](Scene& s) {
        auto& light = s.CreateObject("Light").AddComponent<LightSwitch>();
        light.switchAnima = &light.object().AddComponent<Animator>(OneShot("Switch"));
        light.light = {&s.CreateObject("Lamp").AddComponent<Light>()};
        auto& tap = s.CreateObject("Tap").AddComponent<BathubSwitch>();
        tap.switchAnima = &tap.object().AddComponent<Animator>(OneShot("Switch"));
        tap.waterLoseAnima = &s.CreateObject("Water").AddComponent<Animator>(OneShot("WaterLose"));
    });
    auto& light = Get<LightSwitch>("Light");
    auto& tap = Get<BathubSwitch>("Tap");
    Animator& water = *tap.waterLoseAnima;

    // Never played: forwards from the start.
    light.Switch();
    tap.Switch();
    // Checked with no frame in between: Switch starts the animation during the call, and the tap
    // starts the water with it.
    ExpectPlaying(*light.switchAnima, "Switch", 1, 0, "first press");
    ExpectPlaying(water, "WaterLose", 1, 0, "water with the first press");
    Frame(8); // half way
    // Pressed again before the end: turns round where it is, and the state is back to closed.
    light.Switch();
    tap.Switch();
    EXPECT_FALSE(light.open);
    EXPECT_FALSE(tap.open);
    ExpectPlaying(*light.switchAnima, "Switch", -1, 0.5f, "second press half way");
    ExpectPlaying(water, "WaterLose", -1, 0.5f, "water turns with the handle");
    // Forty frames backwards from the middle are 2.5 clip lengths and would reach -2 if time ran
    // on. The next forward run has to get to its end within 20 frames, so it must begin at 0
    // again.
    Frame(40);
    // Played to its end forwards, the next press runs backwards from the end.
    light.Switch();
    // 20 frames are 0.3125 s, or 1.25 clip lengths. The reversal is still expected to start at 1,
    // since from 1.25 the switch would stand still until the overrun was used up.
    Frame(20);
    light.Switch();
    EXPECT_FALSE(light.open);
    ExpectPlaying(*light.switchAnima, "Switch", -1, 1, "after playing through");
}

TEST_F(SwitchesTest, MirrorsFollowOpenByTheNextFrame) {
    Load([](Scene& s) {
        auto& tv = s.CreateObject("Tv").AddComponent<TVSwitch>();
        tv.tvScreen = &s.CreateObject("Screen");
        auto& light = s.CreateObject("Light").AddComponent<LightSwitch>();
        light.light = {&s.CreateObject("Lamp").AddComponent<Light>()};
        auto& fan = s.CreateObject("Fan").AddComponent<FanSwitch>();
        fan.fans = {&s.CreateObject("Head").AddComponent<Animator>(OneShot("Spin"))};
    });
    auto& tv = Get<TVSwitch>("Tv");
    auto& light = Get<LightSwitch>("Light");
    auto& fan = Get<FanSwitch>("Fan");
    // The build step does not turn the screen or the lamp off; the frame run by Load has matched
    // them to open being false.
    EXPECT_FALSE(tv.tvScreen->activeSelf());
    EXPECT_FALSE(light.light[0]->enabled());
    EXPECT_FALSE(fan.fans[0]->GetBool("Open"));
    tv.Switch();
    light.Switch();
    fan.Switch();
    // Switch changes open, and this frame brings the screen, the lamp and the fan's bool in line
    // with it.
    Frame();
    EXPECT_TRUE(tv.tvScreen->activeSelf());
    EXPECT_TRUE(light.light[0]->enabled());
    EXPECT_TRUE(fan.fans[0]->GetBool("Open"));
}

TEST_F(SwitchesTest, HerReachFlipsTheSwitchAtItsTriggerMoment) {
    Load([](Scene& s) {
        auto& target = s.CreateObject("Target").AddComponent<InteractionObject>();
        auto& tv = s.CreateObject("Tv").AddComponent<TVSwitch>();
        tv.interactionObject = &target;
        auto& fan = s.CreateObject("Fan").AddComponent<FanSwitch>();
        fan.interactionObject = &target;
        auto& door = s.CreateObject("Door").AddComponent<Door>();
        auto& doorSwitch = s.CreateObject("DoorSwitch").AddComponent<DoorSwitch>();
        // The door itself is not tied to the target. It is reached through its switch, so both
        // must end up open.
        doorSwitch.door = &door;
        doorSwitch.interactionObject = &target;
    });
    auto& target = Get<InteractionObject>("Target");
    // Calling the list by hand plays the moment of her touch. The switches have put their
    // callbacks on it by the time Load returns.
    for (auto& callback : target.onTrigger) callback();
    EXPECT_TRUE(Get<TVSwitch>("Tv").open);
    EXPECT_TRUE(Get<FanSwitch>("Fan").open);
    EXPECT_TRUE(Get<Door>("Door").open);
    EXPECT_TRUE(Get<DoorSwitch>("DoorSwitch").open);
    // A switch gone from the scene is not called.
    scene().Destroy(*scene().Find("Tv"));
    Frame();
    // The list runs again with the TV gone. The fan going back to closed shows that the other
    // callbacks still work.
    for (auto& callback : target.onTrigger) callback();
    EXPECT_FALSE(Get<FanSwitch>("Fan").open);
}

TEST_F(SwitchesTest, DoorAnimatesAndBlocksWhileClosed) {
    Load([](Scene& s) {
        SceneObject& hinge = s.CreateObject("Door");
        hinge.AddComponent<Animator>(OneShot("Open"));
        auto& door = hinge.AddComponent<Door>();
        door.doorCollider = &s.CreateObject("Leaf").AddComponent<BoxCollider>();
        door.open = true; // open in the editor: it swings open on the first frame
    });
    auto& door = Get<Door>("Door");
    Animator& animator = *door.object().GetComponent<Animator>();
    // Load has already run one frame, and the swing both started and advanced in it: 1/64 s of
    // 0.25 s is 0.0625.
    ExpectPlaying(animator, "Open", 1, kFrame / 0.25f, "open from the start");
    Frame(2);
    // Three of the swing's 16 frames have run, so the collider goes off early in the movement and
    // not at its end.
    EXPECT_FALSE(door.doorCollider->enabled());
    Frame(20);
    // The field is set directly, so the door has to notice the change by itself on the next frame.
    // 23 frames have run and the swing is over, so closing starts from 1 and stands at 0.9375 one
    // frame later.
    door.open = false;
    Frame();
    ExpectPlaying(animator, "Open", -1, 1 - kFrame / 0.25f, "closing");
    Frame(2);
    EXPECT_TRUE(door.doorCollider->enabled());
}

TEST_F(SwitchesTest, FlameLightsOnceFromFireOnly) {
    Load([](Scene& s) {
        SceneObject& burner = s.CreateObject("Burner");
        // The burner starts with a plain grey material, so the blue emission checked at the end
        // comes from firePointMaterial.
        burner.AddComponent<MeshRenderer>(Mesh::Box({1, 1, 1}), Material::Make({0.2f, 0.2f, 0.2f, 1}));
        auto& fire = s.CreateObject("Trigger").AddComponent<FireSwitch>();
        fire.firePoint = burner.GetComponent<MeshRenderer>();
        fire.firePointMaterial = Material::Make({0, 0, 1, 1});
        fire.firePointMaterial->emissionColor = {0, 0, 1};
        fire.fireLight = &s.CreateObject("Flame");
        s.CreateObject("Match").tag = "Untagged";
        s.CreateObject("Candle").tag = "Fire";
    });
    auto& fire = Get<FireSwitch>("Trigger");
    EXPECT_FALSE(fire.fireLight->activeSelf());
    // Match and Candle get the same kind of collider; the tag Fire is what sets the candle apart.
    fire.OnTriggerEnter(scene().Find("Match")->AddComponent<SphereCollider>());
    Frame();
    EXPECT_FALSE(fire.open);
    fire.OnTriggerEnter(scene().Find("Candle")->AddComponent<SphereCollider>());
    Frame();
    EXPECT_TRUE(fire.open);
    EXPECT_TRUE(fire.fireLight->activeSelf());
    EXPECT_EQ(fire.firePoint->sharedMaterial()->emissionColor, glm::vec3(0, 0, 1));
}

TEST_F(SwitchesTest, AreasWatchOnlyTheirTarget) {
    Load([](Scene& s) {
        auto& area = s.CreateObject("Area").AddComponent<CheckTargetInArea>();
        area.target = &s.CreateObject("Her");
        s.CreateObject("Other");
    });
    auto& area = Get<CheckTargetInArea>("Area");
    Collider& her = scene().Find("Her")->AddComponent<SphereCollider>();
    Collider& other = scene().Find("Other")->AddComponent<SphereCollider>();
    // OnTriggerStay sets the flag and OnTriggerExit clears it, and both have to compare the
    // collider's object with target first.
    area.OnTriggerStay(other);
    EXPECT_FALSE(area.inArea);
    area.OnTriggerStay(her);
    EXPECT_TRUE(area.inArea);
    // Someone else leaving must not clear the flag while the target is still inside.
    area.OnTriggerExit(other);
    EXPECT_TRUE(area.inArea);
    area.OnTriggerExit(her);
    EXPECT_FALSE(area.inArea);
}

TEST_F(SwitchesTest, DroppingAnItemLeavesTheRestCarried) {
    Load([](Scene& s) {
        s.CreateObject("Hold");
        for (const char* name : {"Candle", "Bottle"}) {
            SceneObject& item = s.CreateObject(name);
            item.AddComponent<BoxCollider>();
            auto& body = item.AddComponent<Rigidbody>();
            item.AddComponent<HoldItme>().rig = &body;
        }
    });
    SceneObject& hold = *scene().Find("Hold");
    auto& candle = Get<HoldItme>("Candle");
    auto& bottle = Get<HoldItme>("Bottle");
    // Hold is a toggle: this call picks the item up, and the same call further down puts it back.
    candle.Hold(hold);
    bottle.Hold(hold);
    Frame();
    EXPECT_EQ(hold.transform().childCount(), 2);
    candle.Hold(hold); // drop
    Frame();
    EXPECT_FALSE(candle.hold);
    // A dropped item has no parent again, and its rig must point to a body once more, since a
    // carried item goes without a Rigidbody.
    EXPECT_EQ(candle.object().transform().parent(), nullptr);
    EXPECT_TRUE(candle.rig);
    // The drop has to detach its own item. Clearing everything under hold would lose the bottle
    // too, and GetChild(0) below needs a child to return.
    ASSERT_EQ(hold.transform().childCount(), 1);
    EXPECT_EQ(&hold.transform().GetChild(0)->object(), &bottle.object());
}

} // namespace
} // namespace nb
