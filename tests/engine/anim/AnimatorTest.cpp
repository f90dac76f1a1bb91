/*
 * Steps an Animator through small scenes and compares state, normalized time and the posed bone
 * with values worked out by hand. Build loads a scene with an animated root and a child "Bone";
 * Frame then advances it by 0.25 s a step, and the tests read GetCurrentStateInfo and the bone's
 * transform. The clips last one second, so at speed 1 normalized time equals seconds played, and
 * four frames make exactly one pass. The scene and the clock are global, and the base fixture
 * resets both around each test.
 */
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "tests/engine/anim/AnimTestScene.h"

using namespace nb;

namespace {

// A bone slides along x from 0 to 10 over one second; "Move" slides along y instead.
std::shared_ptr<AnimationClip> Slide(const std::string& name, glm::vec3 to, bool loop = false) {
    auto clip = std::make_shared<AnimationClip>(name, 1.0f, loop);
    // Two keys one second apart make the pose easy to predict: with `to` at x = 10, time 0.25
    // gives x = 2.5. Curves find their target by its path below the animator's object.
    clip->Position("Bone", {{0.0f, glm::vec3(0)}, {1.0f, to}});
    return clip;
}

// Both pointers belong to the loaded scene, so a test needs a new Rig after each Build.
struct Rig {
    Animator* animator;
    Transform* bone;
};

class AnimatorTest : public test::AnimScene {
protected:
    Rig Build(ControllerPtr controller) {
        Load([&](Scene& s) {
            auto& root = s.CreateObject("Rig");
            s.CreateObject("Bone", &root.transform());
            root.AddComponent<Animator>(controller);
        });
        // The objects are looked up after the load, once the builder passed to Load has run and
        // the scene is active.
        auto* root = scene().Find("Rig");
        return {root->GetComponent<Animator>(), root->transform().Find("Bone")};
    }
    // One layer: "Idle" (x), "Move" (y), "Spin" (looping x); bool "Go" leads Idle -> Move in 0.5 s.
    static std::shared_ptr<AnimatorController> Basic() {
        // Each call makes a new controller, so a test may add layers or transitions without
        // changing what the others get.
        auto c = std::make_shared<AnimatorController>();
        c->AddBool("Go").AddReal("Forward");
        auto& base = c->AddLayer("Base");
        base.AddState("Idle", Slide("Idle", {10, 0, 0}));
        base.AddState("Move", Slide("Move", {0, 10, 0}));
        base.AddState("Spin", Slide("Spin", {10, 0, 0}, true));
        base.AddTransition("Idle", "Move").When("Go", true).Duration(0.5f);
        return c;
    }
};

// One playback run: `frames` steps of 0.25 s at `speed` from `start`. The expected time is start +
// frames * 0.25 * speed, so the half-speed case gives 0.25 + 1 * 0.25 * 0.5 = 0.375.
struct TimeCase {
    const char* name;
    const char* state;
    float speed;
    float start;
    int frames;
    float expectedTime;
    float expectedX; // the pose the time gives
};

TEST_F(AnimatorTest, NormalizedTimeFollowsFrameTimeSpeedAndLength) {
    // Normalized time runs on past both ends, and the clip decides what pose that gives. For Idle,
    // 1.5 is held at the last key, x = 10, and -0.5 at the first, x = 0. Spin uses the fraction
    // instead: 1.5 gives 0.5 and x = 5, while -0.25 wraps to 0.75 and x = 7.5.
    const TimeCase cases[] = {
        {"forward", "Idle", 1, 0, 2, 0.5f, 5},
        {"past the end holds the last frame", "Idle", 1, 0, 6, 1.5f, 10},
        {"backward from 1 below 0 holds the first", "Idle", -1, 1, 6, -0.5f, 0},
        {"backward from 1 partway", "Idle", -1, 1, 1, 0.75f, 7.5f},
        {"looping counts loops in the integer part", "Spin", 1, 0, 6, 1.5f, 5},
        {"looping backward", "Spin", -1, 0, 1, -0.25f, 7.5f},
        {"half speed", "Idle", 0.5f, 0.25f, 1, 0.375f, 3.75f},
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig = Build(Basic());
        rig.animator->speed = c.speed;
        rig.animator->Play(c.state, 0, c.start);
        Frame(c.frames);
        auto info = rig.animator->GetCurrentStateInfo(0);
        EXPECT_TRUE(info.IsName(c.state));
        EXPECT_FLOAT_EQ(info.normalizedTime, c.expectedTime);
        EXPECT_NEAR(rig.bone->localPosition().x, c.expectedX, 1e-4);
    }
}

TEST_F(AnimatorTest, PlayedThroughTestHoldsFromTheFirstFramePastTheEnd) {
    Rig rig = Build(Basic());
    rig.animator->Play("Idle", 0, 0);
    Frame(4);
    // Four steps of 0.25 add up to 1 without rounding, so an exact comparison works here. The
    // fifth step gives 1.25, the first value for which the usual "normalizedTime > 1" test for a
    // finished clip is true.
    EXPECT_EQ(rig.animator->GetCurrentStateInfo(0).normalizedTime, 1.0f); // at the end, not past it
    Frame();
    auto info = rig.animator->GetCurrentStateInfo(0);
    EXPECT_TRUE(info.IsName("Idle") && info.normalizedTime > 1);
}

TEST_F(AnimatorTest, ReplayRestartsFromTheGivenTimeButPlayWithoutTimeKeepsRunning) {
    Rig rig = Build(Basic());
    rig.animator->Play("Move", 0, 0);
    Frame(3);
    rig.animator->Play("Move"); // already current: keeps its time
    EXPECT_FLOAT_EQ(rig.animator->GetCurrentStateInfo(0).normalizedTime, 0.75f);
    rig.animator->Play("Move", 0, 0.25f);
    // The new time can be read at once, before any frame; the next frame then adds its 0.25 on
    // top.
    EXPECT_FLOAT_EQ(rig.animator->GetCurrentStateInfo(0).normalizedTime, 0.25f);
    Frame();
    EXPECT_FLOAT_EQ(rig.animator->GetCurrentStateInfo(0).normalizedTime, 0.5f);
    rig.animator->Play("Idle"); // another state without a time starts at 0
    EXPECT_TRUE(rig.animator->GetCurrentStateInfo(0).IsName("Idle"));
    EXPECT_EQ(rig.animator->GetCurrentStateInfo(0).normalizedTime, 0.0f);
}

TEST_F(AnimatorTest, BoolTransitionCrossfadesAndReportsTheNextState) {
    Rig rig = Build(Basic());
    Frame(2); // Idle at 0.5: x = 5
    EXPECT_FALSE(rig.animator->IsInTransition(0));
    // Outside a transition there is no next state, and its info carries an empty name.
    EXPECT_EQ(rig.animator->GetNextStateInfo(0).name, "");
    rig.animator->SetBool("Go", true);
    // The frame that starts the fade still advances the source, while the target waits at its
    // start until the following frame.
    Frame(); // the transition starts; Idle at 0.75, Move at 0
    ASSERT_TRUE(rig.animator->IsInTransition(0));
    EXPECT_TRUE(rig.animator->GetCurrentStateInfo(0).IsName("Idle"));
    EXPECT_TRUE(rig.animator->GetNextStateInfo(0).IsName("Move"));
    Frame(); // half way: Idle at 1 (x 10), Move at 0.25 (y 2.5), blended half and half
    EXPECT_TRUE(rig.animator->IsInTransition(0));
    EXPECT_FLOAT_EQ(rig.animator->GetNextStateInfo(0).normalizedTime, 0.25f);
    EXPECT_NEAR(rig.bone->localPosition().x, 5, 1e-4);
    EXPECT_NEAR(rig.bone->localPosition().y, 1.25f, 1e-4);
    // The second 0.25 s step uses up the 0.5 s fade. Move becomes the current state and keeps the
    // time it gained during the fade, 0.5, so y = 5 with nothing of Idle left in the pose.
    Frame();
    EXPECT_FALSE(rig.animator->IsInTransition(0));
    EXPECT_TRUE(rig.animator->GetCurrentStateInfo(0).IsName("Move"));
    EXPECT_FLOAT_EQ(rig.animator->GetCurrentStateInfo(0).normalizedTime, 0.5f);
    EXPECT_NEAR(rig.bone->localPosition().y, 5, 1e-4);
}

TEST_F(AnimatorTest, ExitTimeTransitionWaitsForTheSourceToReachIt) {
    auto c = Basic();
    // Duration(0) leaves no blending frames: the source is replaced in the very frame that meets
    // the condition.
    c->layers[0].AddTransition("Move", "Idle").ExitTime(0.75f).Duration(0);
    c->layers[0].AddAnyStateTransition("Spin").WhenGreater("Forward", 0.5f).Duration(0);
    Rig rig = Build(c);
    rig.animator->Play("Move", 0, 0);
    // Two frames bring Move to 0.5, still short of the 0.75 exit time.
    Frame(2);
    EXPECT_TRUE(rig.animator->GetCurrentStateInfo(0).IsName("Move"));
    Frame(); // Move reaches 0.75 and hands over at once
    EXPECT_TRUE(rig.animator->GetCurrentStateInfo(0).IsName("Idle"));
    rig.animator->SetFloat("Forward", 1);
    Frame();
    EXPECT_TRUE(rig.animator->GetCurrentStateInfo(0).IsName("Spin"));
    // Forward stays at 1, so the any-state condition holds on each of these frames. Restarting
    // Spin each time would keep it near 0; instead three steps take it to 0.75.
    Frame(3); // an any-state transition does not restart its own target
    EXPECT_FLOAT_EQ(rig.animator->GetCurrentStateInfo(0).normalizedTime, 0.75f);
}

TEST_F(AnimatorTest, PlaybackModeHoldsPoseAndTimeUntilAStateIsPlayed) {
    Rig rig = Build(Basic());
    // A position that no clip here produces, so any write by the animator during playback mode
    // would show.
    rig.bone->SetLocalPosition({3, 3, 3});
    rig.animator->StartPlayback();
    // Eight frames are two seconds; a running Idle would stand at 2 and would have moved the bone.
    Frame(8);
    EXPECT_LE(rig.animator->GetCurrentStateInfo(0).normalizedTime, 1.0f);
    EXPECT_EQ(rig.bone->localPosition(), glm::vec3(3, 3, 3));
    // Play leaves playback mode by itself. Five frames then bring Move to 1.25, past its end,
    // where y holds at 10.
    rig.animator->Play("Move", 0, 0);
    EXPECT_FALSE(rig.animator->inPlayback());
    Frame(5);
    EXPECT_GT(rig.animator->GetCurrentStateInfo(0).normalizedTime, 1.0f);
    EXPECT_NEAR(rig.bone->localPosition().y, 10, 1e-4);
}

TEST_F(AnimatorTest, HiddenAnimatorDoesNotAdvance) {
    Rig rig = Build(Basic());
    rig.animator->Play("Move", 0, 0);
    Frame();
    rig.animator->object().SetActive(false);
    // The second spent inactive is not made up later: time stays at 0.25, and the first active
    // frame adds one ordinary step to reach 0.5.
    Frame(4);
    EXPECT_FLOAT_EQ(rig.animator->GetCurrentStateInfo(0).normalizedTime, 0.25f);
    rig.animator->object().SetActive(true);
    Frame();
    EXPECT_FLOAT_EQ(rig.animator->GetCurrentStateInfo(0).normalizedTime, 0.5f);
}

TEST_F(AnimatorTest, DampedRealConvergesWithoutOvershoot) {
    Rig rig = Build(Basic());
    float last = 0;
    for (int i = 0; i < 60; ++i) {
        // No frame runs in this loop; the parameter moves inside SetFloat, by the step passed to
        // it. Sixty steps of 1/60 cover one second, ten times the 0.1 damping time, which is
        // enough to come within 0.001 of the target.
        rig.animator->SetFloat("Forward", 1, 0.1f, 1.0f / 60);
        float now = rig.animator->GetFloat("Forward");
        EXPECT_GE(now, last);
        EXPECT_LE(now, 1.0f);
        last = now;
    }
    EXPECT_NEAR(last, 1, 1e-3);
    EXPECT_GT(last, 0);
    rig.animator->SetFloat("Forward", 0.25f); // a plain set lands at once
    EXPECT_EQ(rig.animator->GetFloat("Forward"), 0.25f);
}

TEST_F(AnimatorTest, UnscaledAnimatorRunsWhileTimeIsStopped) {
    Rig rig = Build(Basic());
    Time::timeScale = 0;
    Frame(2);
    EXPECT_EQ(rig.animator->GetCurrentStateInfo(0).normalizedTime, 0.0f);
    // Switching the mode takes effect on the next frame without a jump: the two stopped frames add
    // nothing, and the next two add 0.25 each from the unscaled step.
    rig.animator->updateMode = AnimatorUpdateMode::UnscaledTime;
    Frame(2);
    EXPECT_FLOAT_EQ(rig.animator->GetCurrentStateInfo(0).normalizedTime, 0.5f);
}

TEST_F(AnimatorTest, OverrideLayerBlendsByWeightAndAtZeroLeavesTheBasePose) {
    auto c = Basic();
    auto& upper = c->AddLayer("Upper", 0);
    auto raise = std::make_shared<AnimationClip>("Raise", 1.0f, true);
    // Both keys are equal, so this pose is the same at any time and the result depends on the
    // weight alone.
    raise->Position("Bone", {{0.0f, glm::vec3(0, 0, 8)}, {1.0f, glm::vec3(0, 0, 8)}});
    upper.AddState("Raise", raise);
    Rig rig = Build(c);
    rig.animator->Play("Idle", 0, 0.5f);
    struct Case {
        float weight;
        glm::vec3 expected;
    } cases[] = {{0, {5, 0, 0}}, {1, {0, 0, 8}}, {0.5f, {2.5f, 0, 4}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.weight);
        // Speed 0 holds Idle at 0.5, so all three weights are tried against the same base pose.
        rig.animator->speed = 0;
        rig.animator->SetLayerWeight(1, k.weight);
        Frame();
        EXPECT_NEAR(glm::length(rig.bone->localPosition() - k.expected), 0, 1e-4);
    }
}

struct Panel : Component {
    glm::vec2 anchoredPosition{0};
    glm::vec4 color{1};
    void Describe(Fields& f) override {
        f("anchoredPosition", anchoredPosition);
        f("color", color);
    }
};

TEST_F(AnimatorTest, ClipsDriveDescribedFieldsRotationsAndRealParameters) {
    // One clip carries a curve for each kind of target: described fields, a rotation, a controller
    // parameter and an object that does not exist. The bad curve must not stop the others.
    auto clip = std::make_shared<AnimationClip>("Show", 1.0f);
    clip->Vector2("Panel", "Panel.anchoredPosition", {{0.0f, glm::vec2(0, -100)}, {1.0f, glm::vec2(0, 0)}})
        .Color("Panel", "Panel.color", {{0.0f, glm::vec4(1, 1, 1, 0)}, {1.0f, glm::vec4(1, 1, 1, 1)}})
        .Euler("Bone", {{0.0f, glm::vec3(0)}, {1.0f, glm::vec3(0, 90, 0)}})
        .Parameter("HitWeight", {{0.0f, 0.0f}, {1.0f, 1.0f}}, Interpolation::Smooth)
        .Float("Missing", "Panel.color", {{0.0f, 0.0f}});
    auto c = std::make_shared<AnimatorController>();
    c->AddReal("HitWeight");
    c->AddLayer("Base").AddState("Show", clip);
    std::vector<std::string> logs;
    // The sink is in place before the scene loads, so a message about the missing object is caught
    // whether it comes at load or in the first frame.
    auto previous = SetLogSink([&](std::string_view line) { logs.emplace_back(line); });
    Load([&](Scene& s) {
        auto& root = s.CreateObject("UI");
        s.CreateObject("Panel", &root.transform()).AddComponent<Panel>();
        s.CreateObject("Bone", &root.transform());
        root.AddComponent<Animator>(c);
    });
    Frame(1); // t = 0.25
    SetLogSink(previous);
    auto* root = scene().Find("UI");
    auto* panel = root->transform().Find("Panel")->object().GetComponent<Panel>();
    auto* animator = root->GetComponent<Animator>();
    // A quarter of the way from -100 to 0 is -75; likewise alpha is 0.25 and the rotation 22.5 of
    // 90 degrees.
    EXPECT_NEAR(panel->anchoredPosition.y, -75, 1e-3);
    EXPECT_NEAR(panel->color.a, 0.25f, 1e-4);
    EXPECT_NEAR(root->transform().Find("Bone")->localEulerAngles().y, 22.5f, 1e-2);
    // Smooth interpolation is t * t * (3 - 2t), which at t = 0.25 gives 0.0625 * 2.5 = 0.15625
    // rather than the linear 0.25.
    EXPECT_NEAR(animator->GetFloat("HitWeight"), 0.25f * 0.25f * (3 - 0.5f), 1e-4);
    ASSERT_EQ(logs.size(), 1u); // the curve on a missing object, once
    EXPECT_NE(logs[0].find("Missing"), std::string::npos);
}

TEST_F(AnimatorTest, ClipEventsFireOncePerPass) {
    int halfway = 0, start = 0;
    std::vector<std::string> heard;
    auto once = std::make_shared<AnimationClip>("Once", 1.0f);
    once->Event(0.5f, "Half", [&](Animator&) { ++halfway; }).Event(0.0f, "Start", [&](Animator&) {
        ++start;
    });
    auto looped = std::make_shared<AnimationClip>("Looped", 1.0f, true);
    looped->Event(0.6f, "Tick");
    auto c = std::make_shared<AnimatorController>();
    auto& base = c->AddLayer("Base");
    base.AddState("Once", once);
    base.AddState("Looped", looped);
    Rig rig = Build(c);
    rig.animator->AddEventListener([&](const AnimationEvent& e) { heard.push_back(e.name); });
    // Two seconds on a one-second clip that does not loop: both events are behind it after the
    // first pass and must not fire again.
    Frame(8); // runs far past the end
    EXPECT_EQ(halfway, 1);
    EXPECT_EQ(start, 1);
    rig.animator->Play("Once", 0, 0.25f);
    // 3 * 0.25 = 0.75 in a single step, so the event at 0.5 has to be found by the range crossed,
    // not by the time landed on.
    rig.animator->speed = 3; // one step from 0.25 to 1: over the event, and no frame lands on it
    Frame(1);
    EXPECT_EQ(halfway, 2);
    rig.animator->speed = 1;
    // The listener also hears the events of "Once", so the list is emptied before Tick is counted.
    heard.clear();
    rig.animator->Play("Looped", 0, 0);
    Frame(12); // three loops
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "Tick"), 3);
    // Time runs back from 3 to 2 and crosses 2.6 once, between 2.75 and 2.5, which makes the
    // fourth Tick.
    rig.animator->speed = -1; // backward passes count too
    Frame(4);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "Tick"), 4);
}

// The animator resumes each curve's key search where the last frame left it; whatever the jump
// (forward, round the loop, backward), the pose must still be the curve's own sample.
TEST_F(AnimatorTest, PoseMatchesTheCurvesAsTimeRunsForwardRoundTheLoopAndBackward) {
    auto clip = std::make_shared<AnimationClip>("Wobble", 1.0f, true);
    // Uneven key spacing makes steps of one size skip different numbers of keys. The first and
    // last keys match, so a time rounded to either side of the loop's seam gives nearly the same
    // pose.
    clip->Position("Bone", {{0.0f, glm::vec3(0)},
                            {0.1f, glm::vec3(3, 0, 0)},
                            {0.3f, glm::vec3(-2, 1, 0)},
                            {0.6f, glm::vec3(4, 0, 2)},
                            {0.9f, glm::vec3(1, 1, 1)},
                            {1.0f, glm::vec3(0)}})
        .Euler("Bone", {{0.0f, glm::vec3(0)},
                        {0.2f, glm::vec3(0, 120, 0)},
                        {0.5f, glm::vec3(40, 250, 0)},
                        {0.7f, glm::vec3(0, 10, 30)},
                        {1.0f, glm::vec3(0)}});
    auto c = std::make_shared<AnimatorController>();
    c->AddLayer("Base").AddState("Wobble", clip);
    Rig rig = Build(c);
    // Curves are stored in the order they were added, so 0 is the position and 1 the rotation.
    const AnimationCurve& position = clip->curves[0];
    const AnimationCurve& rotation = clip->curves[1];
    struct Step {
        float speed;
        int frames;
    } steps[] = {{0.4f, 7}, {1.6f, 3}, {-1.2f, 6}, {0.2f, 4}};
    for (const Step& step : steps) {
        rig.animator->speed = step.speed;
        for (int f = 0; f < step.frames; ++f) {
            Frame();
            float n = rig.animator->GetCurrentStateInfo(0).normalizedTime;
            // Subtracting the floor keeps the fraction in 0 to 1 for negative times too.
            float t = n - std::floor(n);
            SCOPED_TRACE(t);
            EXPECT_NEAR(glm::length(rig.bone->localPosition() - glm::vec3(position.Sample(t))), 0, 1e-4);
            glm::vec4 q = rotation.Sample(t);
            // A rotation sample holds x, y, z, w, while the glm::quat constructor takes w first.
            // The absolute value is needed because q and -q are the same rotation.
            EXPECT_NEAR(std::abs(glm::dot(rig.bone->localRotation(), glm::quat(q.w, q.x, q.y, q.z))), 1,
                        1e-5);
        }
    }
}

TEST_F(AnimatorTest, DescribeListsLayersAndParameters) {
    Rig rig = Build(Basic());
    rig.animator->SetBool("Go", true);
    // One frame is enough to have both names filled in: Go starts the fade at once, with Idle at
    // 0.25 as the current state and Move as the next.
    Frame();
    FieldDump dump;
    rig.animator->Describe(dump);
    EXPECT_EQ(dump.values["layer0.state"], "Idle");
    EXPECT_EQ(dump.values["layer0.nextState"], "Move");
    EXPECT_EQ(dump.values["parameters.Go"], true);
    EXPECT_EQ(dump.values["parameters.Forward"], 0.0);
    EXPECT_FLOAT_EQ(dump.values["layer0.normalizedTime"].get<float>(), 0.25f);
}

TEST_F(AnimatorTest, BadControllerAndUnknownNamesAreReported) {
    auto c = Basic();
    c->layers[0].AddTransition("Move", "Idle").When("Nope", true);
    // An unknown parameter is found when an Animator is made from the controller, but an unknown
    // state already when the transition is added.
    EXPECT_THROW(Animator{c}, std::invalid_argument);
    EXPECT_THROW(c->layers[0].AddTransition("Idle", "Nowhere"), std::invalid_argument);

    // A new controller is built here, because `c` now holds the transition on "Nope" and would
    // throw again.
    Rig rig = Build(Basic());
    std::vector<std::string> logs;
    auto previous = SetLogSink([&](std::string_view line) { logs.emplace_back(line); });
    rig.animator->Play("Nowhere");
    rig.animator->Play("Nowhere");
    rig.animator->SetBool("Forward", true); // a real, not a bool
    SetLogSink(previous);
    // Three bad calls leave two lines, as repeating the same unknown state adds none. Idle stays
    // current throughout.
    EXPECT_EQ(logs.size(), 2u);
    EXPECT_TRUE(rig.animator->GetCurrentStateInfo(0).IsName("Idle"));
    // A layer index that does not exist gives an empty info instead of failing.
    EXPECT_EQ(rig.animator->GetCurrentStateInfo(7).name, "");
}

} // namespace
