/*
 * Drives scenes, objects, components, transforms and handles through their life and checks what is
 * visible at which moment. Most tests build a scene in a callback, load it at once through
 * SceneManager, advance it in steps of 1/60 s, and then compare a shared call log, counters or Ref
 * handles with what is expected. The scene manager, the clock and the call log outlive a single
 * test, so both fixtures reset them in SetUp. The transform tests make a Scene of their own and
 * run no frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

using namespace nb;

namespace {

// Shared by every Recorder, in the order the hooks ran. Tests also clear it halfway to look at
// later calls only. Shutdown in TearDown may still add entries, which the next SetUp throws away.
std::vector<std::string> calls;

struct Recorder : Component {
    // Read when a hook runs, not when the component is added. A build callback can therefore set
    // it right after AddComponent and have every entry carry the new id, since hooks wait until
    // the callback has finished.
    std::string id = "r";
    void OnWake() override { calls.push_back(id + ".wake"); }
    void OnEnable() override { calls.push_back(id + ".enable"); }
    void OnStart() override { calls.push_back(id + ".start"); }
    void OnFrame() override { calls.push_back(id + ".frame"); }
    void OnDisable() override { calls.push_back(id + ".disable"); }
    void OnDestroy() override { calls.push_back(id + ".destroy"); }
};

// Counts physics steps apart from frames, because the two run at different rates: a frame can pass
// without a step.
struct Stepper : Component {
    int steps = 0;
    int frames = 0;
    void OnPhysicsStep() override { ++steps; }
    void OnFrame() override { ++frames; }
};

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        Time::Reset();
        SceneManager::Shutdown();
    }
    void TearDown() override { SceneManager::Shutdown(); }
    // The step is passed in, not measured, so times can be counted exactly: 30 calls are 0.5 s and
    // 60 are 1 s, however slowly the test runs.
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) SceneManager::RunFrame(1.0f / 60.0f);
    }
    // Loads a scene made by `build` under a name of its own.
    void Load(std::function<void(Scene&)> build) {
        // The callback runs before LoadSceneNow returns. That is why tests may capture locals by
        // reference and read the handles it fills on the very next line.
        SceneManager::Register("Test", std::move(build));
        SceneManager::LoadSceneNow("Test");
    }
};

TEST_F(CoreTest, WakeEnableStartThenFrame) {
    Load([](Scene& s) { s.CreateObject("A").AddComponent<Recorder>(); });
    Frame();
    // Compares the whole log, so a hook that ran twice or an unexpected extra one fails as well as
    // a wrong order.
    EXPECT_EQ(calls, (std::vector<std::string>{"r.wake", "r.enable", "r.start", "r.frame"}));
}

TEST_F(CoreTest, ObjectActivatedLaterWakesThen) {
    Load([](Scene& s) {
        auto& o = s.CreateObject("A");
        o.AddComponent<Recorder>();
        // Switched off while the scene is still being built, so the component must not even wake,
        // however many frames go by.
        o.SetActive(false);
    });
    Frame(2);
    EXPECT_TRUE(calls.empty());
    SceneManager::Active().Find("A")->SetActive(true);
    // Waking and enabling happen inside SetActive itself, before any frame runs. Starting waits
    // for the next frame.
    EXPECT_EQ(calls, (std::vector<std::string>{"r.wake", "r.enable"}));
    Frame();
    EXPECT_EQ(calls.back(), "r.frame");
}

TEST_F(CoreTest, DisabledComponentSkipsFramesButSiblingsAndChildrenRun) {
    Load([](Scene& s) {
        auto& a = s.CreateObject("A");
        a.AddComponent<Recorder>().id = "off";
        a.AddComponent<Recorder>().id = "sibling";
        s.CreateObject("Child", &a.transform()).AddComponent<Recorder>().id = "child";
    });
    // GetComponent returns the first match in the order of adding, which is the one called "off".
    // The log is cleared afterwards to drop the wake, enable and disable entries, leaving just the
    // two frames to count.
    SceneManager::Active().Find("A")->GetComponent<Recorder>()->SetEnabled(false);
    calls.clear();
    Frame(2);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "off.frame"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "sibling.frame"), 2);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "child.frame"), 2);
}

// Asks for its own object's destruction and then looks it up in the same callback, which shows
// that Destroy only queues the work. The answer is static because the component is gone by the
// time the test reads it.
struct SelfDestroyer : Component {
    void OnFrame() override {
        Destroy(object());
        stillThere = scene().Find("A") != nullptr;
    }
    static inline bool stillThere = false;
};

TEST_F(CoreTest, DestroyTakesEffectAtEndOfFrameAndRefsGoNull) {
    Ref<SceneObject> ref;
    Load([&](Scene& s) {
        auto& a = s.CreateObject("A");
        a.AddComponent<SelfDestroyer>();
        ref = a;
    });
    // One frame covers both halves: the callback still finds the object, and the queued destroy is
    // carried out before RunFrame returns. The Ref is never assigned again, yet reads as null.
    Frame();
    EXPECT_TRUE(SelfDestroyer::stillThere);
    EXPECT_EQ(SceneManager::Active().Find("A"), nullptr);
    EXPECT_FALSE(ref);
}

// Handles live in fixed-size chunks: many objects made at once (past a chunk's end) keep every
// earlier handle valid, and a slot freed and taken again never revives a handle to its old object.
TEST_F(CoreTest, RefsStayTrueAcrossManyObjectsAndNeverReviveAReusedSlot) {
    // append(): `"O" + ...` is a false -Wrestrict in GCC 12 at -O3
    auto name = [](size_t i) { return std::string("O").append(std::to_string(i)); };
    std::vector<Ref<SceneObject>> refs;
    Load([&](Scene& s) {
        for (size_t i = 0; i < 10000; ++i) refs.emplace_back(s.CreateObject(name(i)));
    });
    // A stride of 997 samples 11 handles, 0 to 9970, spread over the whole range. An early one
    // going stale when storage grows would show here.
    for (size_t i = 0; i < refs.size(); i += 997) ASSERT_EQ(refs[i]->name, name(i));
    SceneObject* first = refs.front().get();
    SceneManager::Active().Destroy(*first);
    Frame();
    EXPECT_FALSE(refs.front());
    // The old handle is tested twice: with its slot freed, and again once a new object may have
    // taken the slot. The second check fails if a handle only asks whether its slot is in use.
    Ref<SceneObject> again = SceneManager::Active().CreateObject("Again");
    EXPECT_TRUE(again);
    EXPECT_FALSE(refs.front()) << "a slot taken again leaves old handles null";
    EXPECT_EQ(refs.back()->name, "O9999");
}

TEST_F(CoreTest, DestroyAfterDelay) {
    Ref<Recorder> rec;
    Load([&](Scene& s) { rec = s.CreateObject("A").AddComponent<Recorder>(); });
    // Half a second is 30 frames. After 29 (0.483 s) the object must still be there, after 31
    // (0.517 s) it must be gone. Frame 30 is left untested, since the rounded sum of the steps may
    // land on either side of 0.5.
    Destroy(rec->object(), 0.5f);
    Frame(29); // 29/60 s
    EXPECT_TRUE(rec);
    Frame(2);
    EXPECT_FALSE(rec);
    EXPECT_EQ(calls.back(), "r.destroy");
}

// Keeps itself in a static slot that no code here ever clears. Because the slot is a Ref and not a
// raw pointer, it turns null by itself when the component goes.
struct Single : Component {
    static inline Ref<Single> instance;
    void OnWake() override { instance = this; }
};

TEST_F(CoreTest, RefsAndStaticSlotsReadNullAfterTheSceneEnds) {
    Ref<Transform> t;
    Load([&](Scene& s) {
        auto& a = s.CreateObject("A");
        a.AddComponent<Single>();
        t = a.transform();
    });
    // Both handles must be set first, or the null checks at the end would pass without proving
    // anything. It also shows that waking happens during the load, as no frame has run.
    ASSERT_TRUE(Single::instance);
    ASSERT_TRUE(t);
    SceneManager::Register("Other", [](Scene& s) { s.CreateObject("B"); });
    SceneManager::LoadSceneNow("Other");
    EXPECT_FALSE(Single::instance);
    EXPECT_FALSE(t);
}

TEST_F(CoreTest, TimeScaleZeroStopsPhysicsAndScaledTimeButNotRoutines) {
    struct Counter : Component {
        int resumed = 0;
        // Adds one for each resume and never finishes, so the growth of the counter over a stretch
        // of frames equals the number of frames in which the routine ran.
        Routine Count() {
            for (;;) {
                ++resumed;
                co_await NextFrame{};
            }
        }
        void OnStart() override { StartRoutine(Count()); }
    };
    Ref<Stepper> stepper;
    Ref<Counter> counter;
    Load([&](Scene& s) {
        auto& a = s.CreateObject("A");
        stepper = a.AddComponent<Stepper>();
        counter = a.AddComponent<Counter>();
    });
    Frame(60); // 1 s: 50 steps of 0.02 s
    EXPECT_EQ(stepper->steps, 50);
    // From here frames go on but scaled time adds zero, so the time can be compared exactly,
    // without a tolerance.
    Time::timeScale = 0;
    float frozen = Time::time;
    // Taken as a baseline instead of assuming a number, as the run started from OnStart counts
    // too. Waiting for NextFrame depends on frames, not on scaled time, so 30 frames add exactly
    // 30.
    int resumedBefore = counter->resumed;
    Frame(30);
    EXPECT_EQ(stepper->steps, 50);
    EXPECT_EQ(Time::time, frozen);
    EXPECT_EQ(Time::deltaTime, 0);
    EXPECT_EQ(counter->resumed, resumedBefore + 30);
    // 60 frames at normal speed plus 30 at zero scale: OnFrame does not stop with time.
    EXPECT_EQ(stepper->frames, 90);
}

TEST_F(CoreTest, AsyncLoadHoldsAtNinetyPercentUntilAllowedAndSurvivorsKeepRefs) {
    Ref<SceneObject> keeper;
    Load([&](Scene& s) {
        auto& k = s.CreateObject("Keeper");
        k.AddComponent<Recorder>().id = "keeper";
        keeper = k;
    });
    SceneManager::DontDestroyOnLoad(*keeper);
    SceneManager::Register("Next", [](Scene& s) { s.CreateObject("Fresh"); });
    auto op = SceneManager::LoadSceneAsync("Next");
    // Must be set before the next frame. Left alone, a single frame is enough to load the scene
    // and switch to it, as SurvivorsAndTheSceneBeingLeft relies on.
    op->allowSceneActivation = false;
    Frame(5);
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(SceneManager::Active().name(), "Test");
    op->allowSceneActivation = true;
    Frame();
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(SceneManager::Active().name(), "Next");
    ASSERT_TRUE(keeper);
    // The same address as before: the survivor itself is moved into the new scene, not a copy,
    // which is why old handles to it stay good.
    EXPECT_EQ(SceneManager::Active().Find("Keeper"), keeper.get());
    EXPECT_NE(SceneManager::Active().Find("Fresh"), nullptr);
    calls.clear();
    Frame();
    // Exactly one entry: the moved component carries on with its frames, is not started a second
    // time and is not run twice per frame.
    EXPECT_EQ(calls, (std::vector<std::string>{"keeper.frame"}));
}

TEST(TransformTest, EulerAnglesFollowTheAxes) {
    Scene scene("T");
    auto& o = scene.CreateObject("O");
    Transform& t = o.transform();
    t.SetEulerAngles({0, 90, 0});
    EXPECT_NEAR(t.forward().x, 1, 1e-5); // a positive turn brings +Z to +X
    t.SetEulerAngles({30, 0, 0});
    EXPECT_LT(t.forward().y, 0); // a positive tilt pitches forward down
    t.SetEulerAngles({-30, -90, 10});
    glm::vec3 e = t.eulerAngles();
    // Angles read back are wrapped into 0 to 360: -30 becomes 330 and -90 becomes 270, while 10
    // stays.
    EXPECT_NEAR(e.x, 330, 1e-3);
    EXPECT_NEAR(e.y, 270, 1e-3);
    EXPECT_NEAR(e.z, 10, 1e-3);
}

TEST(TransformTest, FindDescendantSearchesDepthFirstBelowItself) {
    Scene scene("T");
    // The tree is Eye > Body > Head > Eye, with one more Eye directly under the root. The root has
    // the wanted name too but must not match itself, and a breadth-first search would return the
    // shallow Eye instead of the deep one.
    auto& root = scene.CreateObject("Eye");
    auto& body = scene.CreateObject("Body", &root.transform());
    auto& head = scene.CreateObject("Head", &body.transform());
    auto& eye = scene.CreateObject("Eye", &head.transform());
    scene.CreateObject("Eye", &root.transform()); // a later sibling: the deeper one comes first
    EXPECT_EQ(root.transform().FindDescendant("Eye"), &eye.transform());
    EXPECT_EQ(root.transform().FindDescendant("Head"), &head.transform());
    EXPECT_EQ(root.transform().FindDescendant("Tail"), nullptr);
}

TEST(TransformTest, ReparentingKeepsWorldPoseOrLocalPose) {
    Scene scene("T");
    auto& parent = scene.CreateObject("P");
    parent.transform().SetPosition({10, 0, 0});
    parent.transform().SetEulerAngles({0, 90, 0});
    auto& child = scene.CreateObject("C");
    child.transform().SetPosition({1, 2, 3});
    // With true the world pose is kept and the local one recalculated, so the child still reads
    // (1, 2, 3) under a parent that is moved and turned.
    child.transform().SetParent(&parent.transform(), true);
    glm::vec3 p = child.transform().position();
    EXPECT_NEAR(p.x, 1, 1e-4);
    EXPECT_NEAR(p.z, 3, 1e-4);
    child.transform().SetParent(nullptr, true);
    child.transform().SetLocalPosition({0, 0, 1});
    // With false the local pose is kept and the world one follows: local (0, 0, 1) turned by the
    // parent's 90 degrees is (1, 0, 0), plus the parent's (10, 0, 0) gives x = 11.
    child.transform().SetParent(&parent.transform(), false);
    p = child.transform().position();
    EXPECT_NEAR(p.x, 11, 1e-4); // parent's +Z is world +X
    EXPECT_EQ(parent.transform().GetChild(0), &child.transform());
    EXPECT_EQ(&child.transform().root(), &parent.transform());
    // The child has no rotation of its own by now, so it shares the parent's turn, and world +X
    // read in its axes is +Z.
    glm::vec3 local = child.transform().InverseTransformDirection({1, 0, 0});
    EXPECT_NEAR(local.z, 1, 1e-5);
    // Detaching keeps the world pose. If it kept the local one, x would fall from 11 to 0.
    parent.transform().DetachChildren();
    EXPECT_EQ(parent.transform().childCount(), 0);
    EXPECT_NEAR(child.transform().position().x, 11, 1e-4);
}

} // namespace

namespace {

// Unlike CoreTest, it always has a second scene, "Next", ready to switch to. Tests register the
// scene to be left as "Here" themselves.
class SceneChangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        Time::Reset();
        SceneManager::Shutdown();
        SceneManager::Register("Next", [](Scene& s) { s.CreateObject("Fresh"); });
    }
    void TearDown() override { SceneManager::Shutdown(); }
    static void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) SceneManager::RunFrame(1.0f / 60.0f);
    }
};

// Stops every routine of its owner from inside one of them.
struct SelfStopper : Component {
    int ran = 0;
    Routine Run() {
        for (;;) {
            ++ran;
            // The coroutine is still running when it stops itself and goes on to the co_await
            // below, so its frame has to stay alive until then. It is just never resumed again,
            // which leaves the counter at 2.
            if (ran == 2) StopAllRoutines();
            co_await NextFrame{};
        }
    }
    void OnStart() override { StartRoutine(Run()); }
};

// Looks up the active scene while it is being torn down.
struct LooksAround : Component {
    static inline std::string seen;
    void OnDestroy() override { seen = SceneManager::Active().name(); }
};

TEST_F(SceneChangeTest, ARoutineMayStopItsOwnRoutines) {
    Ref<SelfStopper> stopper;
    SceneManager::Register("Here",
                           [&](Scene& s) { stopper = s.CreateObject("A").AddComponent<SelfStopper>(); });
    SceneManager::LoadSceneNow("Here");
    // The counter reaches 2 within the first frames. The rest would push it higher if the stop had
    // not worked.
    Frame(5);
    EXPECT_EQ(stopper->ran, 2);
}

TEST_F(SceneChangeTest, SurvivorsAndTheSceneBeingLeft) {
    Ref<SceneObject> keeper, parent;
    Ref<Recorder> late;
    SceneManager::Register("Here", [&](Scene& s) {
        keeper = s.CreateObject("Keeper");
        parent = s.CreateObject("Parent");
        s.CreateObject("Looker").AddComponent<LooksAround>();
    });
    SceneManager::LoadSceneNow("Here");
    Frame();
    // Marked, then put under an object that goes: it is no longer a survivor, and nothing dangles.
    auto& moved = SceneManager::Active().CreateObject("Moved");
    SceneManager::DontDestroyOnLoad(moved);
    // A leftover survivor entry for this object would do its damage only at the scene change
    // further down, so the test goes on past the destroy.
    moved.transform().SetParent(&parent->transform());
    Destroy(*parent);
    Frame();
    // A survivor whose new component has not started yet, and one due to be destroyed later.
    SceneManager::DontDestroyOnLoad(*keeper);
    late = keeper->AddComponent<Recorder>();
    late->id = "late";
    // Due after 30 frames. The switch takes one, the check for the start another, and the 40 below
    // bring it to 42 (0.7 s), so the delay runs out in the new scene.
    Destroy(*keeper, 0.5f);
    SceneManager::LoadSceneAsync("Next");
    Frame();
    EXPECT_EQ(SceneManager::Active().name(), "Next");
    EXPECT_EQ(LooksAround::seen, "Next"); // a scene is active while the old one ends
    ASSERT_TRUE(keeper);
    Frame();
    // Searches the log instead of comparing all of it: what matters is that a start still pending
    // at the switch is not lost.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "late.start"), calls.end());
    Frame(40);
    EXPECT_FALSE(keeper); // its destroy came along
}

// Lookups by type: a final type is matched by the type it was added as, any other by a cast, and a
// component being destroyed is found by neither.
struct Shape : Component {};
struct Round final : Shape {};
struct Square final : Shape {};

TEST_F(CoreTest, ComponentLookupByFinalTypeAndByBase) {
    Load([](Scene& s) {
        auto& o = s.CreateObject("A");
        o.AddComponent<Square>();
        o.AddComponent<Round>();
        o.AddComponent<Round>();
        o.AddComponent<Recorder>();
    });
    SceneObject& o = *SceneManager::Active().Find("A");
    const auto& all = o.components(); // Transform, Square, Round, Round, Recorder
    EXPECT_EQ(o.GetComponent<Transform>(), &o.transform());
    EXPECT_EQ(o.GetComponent<Round>(), all[2].get());
    EXPECT_EQ(o.GetComponent<const Square>(), all[1].get());
    // A lookup by base gives the first match in the order of adding, here the Square, even though
    // both Rounds match as well.
    EXPECT_EQ(o.GetComponent<Shape>(), all[1].get());
    EXPECT_EQ(o.GetComponents<Round>(),
              (std::vector<Round*>{static_cast<Round*>(all[2].get()), static_cast<Round*>(all[3].get())}));
    EXPECT_EQ(o.GetComponents<Shape>().size(), 3u);
    EXPECT_EQ(o.GetComponent<Stepper>(), nullptr);

    // Taken before the destroy, while it is still at index 1. Afterwards it must be the one that a
    // plain GetComponent returns.
    Round* second = o.GetComponents<Round>()[1];
    SceneManager::Active().Destroy(*o.GetComponent<Round>());
    Frame();
    EXPECT_EQ(o.GetComponent<Round>(), second);
    EXPECT_EQ(o.GetComponents<Shape>().size(), 2u);
}

// Whatever goes down with an object is no longer found by the components that go after it.
struct LooksOnDestroy : Component {
    // -1 means OnDestroy never ran, which a plain 0 could not tell from success. Otherwise 1
    // stands for a hit by the exact type, 2 for a hit by the base, and 3 for both.
    static inline int found = -1;
    void OnDestroy() override { found = (GetComponent<Round>() ? 1 : 0) + (GetComponent<Shape>() ? 2 : 0); }
};

TEST_F(CoreTest, AComponentBeingDestroyedIsNotFound) {
    Load([](Scene& s) {
        auto& o = s.CreateObject("A");
        // The order of adding matters: the Round has to be going down already when LooksOnDestroy
        // searches for it.
        o.AddComponent<Round>();
        o.AddComponent<LooksOnDestroy>();
    });
    SceneManager::Active().Destroy(*SceneManager::Active().Find("A"));
    Frame();
    EXPECT_EQ(LooksOnDestroy::found, 0);
}

} // namespace
