/*
 * Checks trigger and solid contact hooks, ray casts, collider syncing and body changes by running
 * small scenes at a fixed frame rate. A test hands the fixture a builder function, which creates
 * named objects, then advances frames and looks at the outcome. Contacts arrive through a logging
 * component that writes into a string vector owned by the fixture, so order and number of hook
 * calls can be compared as text. The scene manager and the clock are global, so the fixture resets
 * them around each test. Objects are found again by name after loading, because the builder's
 * references are local to it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"

using namespace nb;

namespace {

// Writes every contact hook call as "<id>.<hook>:<other object>".
struct ContactLog : Component {
    // Points at the fixture's vector. It must be set before the first contact, since Add uses it
    // unchecked, and the fixture shuts the scene down in TearDown while the vector still exists.
    std::vector<std::string>* log = nullptr;
    // Reads the other object's name at the time of the call, so exit hooks rely on that object
    // still being readable, even when its destruction is what ended the contact.
    void Add(const std::string& what, const SceneObject& other) {
        log->push_back(object().name + "." + what + ":" + other.name);
    }
    void OnTriggerEnter(Collider& c) override { Add("enter", c.object()); }
    void OnTriggerStay(Collider& c) override { Add("stay", c.object()); }
    void OnTriggerExit(Collider& c) override { Add("exit", c.object()); }
    // Solid contacts get words of their own, so a count of "enter" or "exit" can't be satisfied by
    // a solid hit.
    void OnCollisionEnter(Collision& c) override { Add("hit", *c.object); }
    void OnCollisionExit(Collision& c) override { Add("part", *c.object); }
};

// Pushes its body every physics step, as the mosquito's flight does.
struct Pusher : Component {
    // Velocity added per physics step, not a force: 0.01 at 50 steps a second speeds the body up
    // by 0.5 m/s each second, whatever its mass.
    glm::vec3 push{0};
    void OnPhysicsStep() override {
        Rigidbody* body = GetComponent<Rigidbody>();
        // Adds to the current velocity instead of replacing it, so what gravity has built up is
        // kept. The body is used unchecked and must sit on the same object.
        body->SetVelocity(body->velocity() + push);
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    std::vector<std::string> log;

    // Clears whatever scene and clock state an earlier test left behind, as both are global.
    void SetUp() override {
        Time::Reset();
        SceneManager::Shutdown();
    }
    void TearDown() override { SceneManager::Shutdown(); }
    // Fifty frames are one simulated second, so a body at 1 m/s moves 0.02 m per frame.
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) SceneManager::RunFrame(1.0f / 50.0f); // one physics step per frame
    }
    // Registers the builder under one fixed name and loads it at once. Tests that loop call this
    // again with a new builder, and the builders capture locals by reference, so they must run
    // before those locals go out of scope.
    void Load(std::function<void(Scene&)> build) {
        SceneManager::Register("Test", std::move(build));
        SceneManager::LoadSceneNow("Test");
    }
    static Scene& S() { return SceneManager::Active(); }
    // Adds no Rigidbody, so the box is static unless the caller gives it one. The size is the full
    // edge length: 0.5 centred on the origin reaches from -0.25 to 0.25.
    SceneObject& Box(Scene& s, const std::string& name, glm::vec3 at, glm::vec3 size, bool trigger = false) {
        SceneObject& o = s.CreateObject(name);
        o.transform().SetPosition(at);
        auto& box = o.AddComponent<BoxCollider>();
        box.size = size;
        box.isTrigger = trigger;
        o.AddComponent<ContactLog>().log = &log;
        return o;
    }
    // Gravity is off, so the ball keeps to a straight line at the given velocity until something
    // touches it. Tests that want it to fall switch gravity on afterwards.
    SceneObject& Ball(Scene& s, const std::string& name, glm::vec3 at, glm::vec3 velocity) {
        SceneObject& o = s.CreateObject(name);
        o.transform().SetPosition(at);
        o.AddComponent<SphereCollider>().radius = 0.1f;
        auto& body = o.AddComponent<Rigidbody>();
        body.useGravity = false;
        body.SetVelocity(velocity);
        o.AddComponent<ContactLog>().log = &log;
        return o;
    }
    // Matches whole entries, so the side, the hook and the other object's name must all agree.
    int Count(const std::string& entry) const {
        return static_cast<int>(std::count(log.begin(), log.end(), entry));
    }
};

TEST_F(PhysicsTest, TriggerEnterStaysExitInOrderOnBothSides) {
    // 1 m/s for a 0.2 m ball through a 0.5 m volume: overlapping for about 0.7 s = 35 steps.
    Load([&](Scene& s) {
        // The ball's centre is in contact from x = -0.25 - 0.1 = -0.35 to 0.35. That is 0.7 m at
        // 0.02 m per step, which gives the 35 steps.
        Box(s, "Area", glm::vec3(0), glm::vec3(0.5f), true);
        Ball(s, "Fly", glm::vec3(-1, 0, 0), glm::vec3(1, 0, 0));
    });
    // Three seconds take the ball from x = -1 to 2, well clear of the volume, so the exit has been
    // logged by then.
    Frame(150);
    for (std::string side : {"Area", "Fly"}) {
        std::string other = side == "Area" ? "Fly" : "Area";
        std::vector<std::string> mine;
        // Both sides write into one log and their entries interleave, so each side's own are
        // picked out by prefix before the order is checked.
        for (auto& e : log)
            if (e.rfind(side + ".", 0) == 0) mine.push_back(e);
        ASSERT_FALSE(mine.empty()) << side;
        EXPECT_EQ(mine.front(), side + ".enter:" + other);
        EXPECT_EQ(mine.back(), side + ".exit:" + other);
        EXPECT_EQ(Count(side + ".enter:" + other), 1);
        EXPECT_EQ(Count(side + ".exit:" + other), 1);
        int stays = Count(side + ".stay:" + other);
        // Two steps of slack either way, because the first and last touching steps depend on
        // rounding and on where the contact test falls within a step.
        EXPECT_GE(stays, 33);
        EXPECT_LE(stays, 37);
        EXPECT_EQ(mine.size(), static_cast<size_t>(stays + 2)); // every stay between enter and exit
    }
}

// A volume with a body of its own meets static colliders too; told to meet one object only, it
// hears of that one alone, whether the object is a body's own shape or a trigger on a body.
TEST_F(PhysicsTest, AVolumeThatMeetsOnlyOneObjectHearsOfNothingElse) {
    // The unfiltered pass is the control: it proves that the wall and the second ball really do
    // reach the volume, so their silence in the filtered pass means something.
    for (bool watching : {false, true}) {
        log.clear();
        Load([&](Scene& s) {
            SceneObject& area = Box(s, "Area", glm::vec3(0), glm::vec3(1), true);
            area.AddComponent<Rigidbody>().isKinematic = true;
            // Spans x from 0.3 to 0.5, inside the volume's -0.5 to 0.5, so these two overlap from
            // the start without either moving.
            Box(s, "Wall", glm::vec3(0.4f, 0, 0), glm::vec3(0.2f, 2, 2));
            SceneObject& fly = Ball(s, "Fly", glm::vec3(-1, 0, 0), glm::vec3(1, 0, 0));
            Ball(s, "Other", glm::vec3(0, -1, 0), glm::vec3(0, 1, 0));
            if (watching) area.GetComponent<BoxCollider>()->meetsOnly = fly;
        });
        // Both balls start 1 m from the centre and touch at 0.5 + 0.1 = 0.6 m, after 0.4 m or
        // about 20 steps, so 30 frames are enough for both.
        Frame(30);
        EXPECT_EQ(Count("Area.enter:Fly"), 1) << watching;
        EXPECT_EQ(Count("Area.enter:Wall"), watching ? 0 : 1);
        EXPECT_EQ(Count("Area.enter:Other"), watching ? 0 : 1);
        // The filter is set on the volume alone, yet the wall must not hear of the volume either:
        // a refused pair is silent on both sides.
        EXPECT_EQ(Count("Wall.enter:Area"), watching ? 0 : 1);
    }
}

// Ends an overlap in four ways other than by moving apart. In each case the side that remains must
// still get its exit, once.
TEST_F(PhysicsTest, LeavingByDestroyDeactivateOrDisableDeliversOneExit) {
    struct Case {
        const char* name;
        std::function<void(SceneObject&)> leave;
    };
    const Case cases[] = {
        {"destroy", [](SceneObject& o) { Destroy(o); }},
        {"deactivate", [](SceneObject& o) { o.SetActive(false); }},
        {"disable collider", [](SceneObject& o) { o.GetComponent<SphereCollider>()->SetEnabled(false); }},
        {"destroy collider", [](SceneObject& o) { Destroy(*o.GetComponent<SphereCollider>()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        Time::Reset();
        Load([&](Scene& s) {
            Box(s, "Area", glm::vec3(0), glm::vec3(1), true);
            // At rest in the middle of the volume, so nothing but the action under test can end
            // the overlap.
            Ball(s, "Fly", glm::vec3(0), glm::vec3(0));
        });
        Frame(3);
        ASSERT_EQ(Count("Area.enter:Fly"), 1);
        c.leave(*S().Find("Fly"));
        // More frames than the exit needs, so that a repeated exit or a late stay would show up in
        // the log.
        Frame(5);
        EXPECT_EQ(Count("Area.exit:Fly"), 1);
        // Nothing may follow the exit. If the ball's own side logs one as well, it has to come
        // earlier.
        EXPECT_EQ(log.back(), "Area.exit:Fly");
    }
}

// Changes the set of objects from inside a contact hook, while contacts are being delivered. The
// delivery must survive both the additions and the loss of the very object it is reporting.
TEST_F(PhysicsTest, HooksMayCreateAndDestroyObjects) {
    struct Spawner : Component {
        bool spawned = false;
        void OnTriggerEnter(Collider& other) override {
            // The spawned triggers enter this volume too. Without the flag each of them would
            // spawn five more and be destroyed in turn.
            if (spawned) return;
            spawned = true;
            for (int i = 0; i < 5; ++i) {
                SceneObject& o = scene().CreateObject("Spawned");
                o.AddComponent<BoxCollider>().isTrigger = true;
                // The body keeps them in place without gravity, and the trigger flag above stops
                // them pushing each other apart, so they stay overlapping the volume.
                o.AddComponent<Rigidbody>().useGravity = false;
            }
            Destroy(other.object());
        }
    };
    Load([&](Scene& s) {
        Box(s, "Area", glm::vec3(0), glm::vec3(1), true).AddComponent<Spawner>();
        Ball(s, "Fly", glm::vec3(0), glm::vec3(0));
    });
    Frame(5);
    EXPECT_EQ(S().Find("Fly"), nullptr);
    EXPECT_EQ(Count("Area.enter:Fly"), 1);
    // The ball was destroyed inside its own enter hook, and the volume is still owed the matching
    // exit.
    EXPECT_EQ(Count("Area.exit:Fly"), 1);
    EXPECT_GE(Count("Area.enter:Spawned"), 5);
}

TEST_F(PhysicsTest, SolidContactEntersAndEnds) {
    Load([&](Scene& s) {
        // One metre thick and centred at -0.5, so its top face lies at y = 0.
        Box(s, "Floor", glm::vec3(0, -0.5f, 0), glm::vec3(10, 1, 10));
        Ball(s, "Fly", glm::vec3(0, 0.5f, 0), glm::vec3(0)).GetComponent<Rigidbody>()->useGravity = true;
    });
    // Falling 0.4 m takes about 0.29 s, or 15 frames. The rest is time to settle, during which no
    // second hit may be logged.
    Frame(60);
    EXPECT_EQ(Count("Fly.hit:Floor"), 1);
    EXPECT_EQ(Count("Floor.hit:Fly"), 1);
    // Resting height is the ball's radius above the floor's top, with a little room for the
    // solver.
    EXPECT_NEAR(S().Find("Fly")->transform().position().y, 0.1f, 0.02f);
    Rigidbody* body = S().Find("Fly")->GetComponent<Rigidbody>();
    // With gravity off the ball can't come back: 2 m/s over 10 frames lifts it about 0.4 m, which
    // ends the contact for good.
    body->useGravity = false;
    body->SetVelocity(glm::vec3(0, 2, 0));
    Frame(10);
    EXPECT_EQ(Count("Fly.part:Floor"), 1);
    EXPECT_EQ(Count("Floor.part:Fly"), 1);
}

TEST_F(PhysicsTest, RayFromInsideACapsuleFindsWhatLiesBeyond) {
    Load([&](Scene& s) {
        SceneObject& fly = s.CreateObject("Fly");
        auto& capsule = fly.AddComponent<CapsuleCollider>();
        capsule.radius = 0.05f;
        capsule.height = 0.3f;
        // Laid along the ray, so the ray starts inside the capsule and has to leave through its
        // tip.
        capsule.direction = CapsuleAxis::Z;
        fly.AddComponent<Rigidbody>().useGravity = false;
        Box(s, "Wall", glm::vec3(0, 0, 1), glm::vec3(2, 2, 0.2f));
    });
    Frame();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(glm::vec3(0), glm::vec3(0, 0, 1), 5, hit));
    EXPECT_EQ(hit.object->name, "Wall");
    // The wall is centred at z = 1 and 0.2 thick, so its near face is at 0.9.
    EXPECT_NEAR(hit.distance, 0.9f, 1e-5f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-5f);
    // From outside, the capsule is hit like anything else.
    ASSERT_TRUE(Physics::Raycast(glm::vec3(0, 0, -1), glm::vec3(0, 0, 1), 5, hit));
    EXPECT_EQ(hit.object->name, "Fly");
    // The height runs from tip to tip, caps included: half of 0.3 puts the near tip at z = -0.15,
    // which is 0.85 from the origin at -1.
    EXPECT_NEAR(hit.distance, 0.85f, 1e-5f);
}

TEST_F(PhysicsTest, RayLengthIsExactOnBothSidesOfTheBound) {
    // Every shape's near surface is 0.05 in front of the ray origin (the mouth ray's length).
    Load([&](Scene& s) {
        SceneObject& box = s.CreateObject("Box");
        box.transform().SetPosition(glm::vec3(0, 0, 0.05f + 0.5f));
        // Left at its default size on purpose. The 0.5 in the positions here is the default half
        // edge or radius, so changing a collider's defaults moves these surfaces.
        box.AddComponent<BoxCollider>();
        SceneObject& ball = s.CreateObject("Ball");
        ball.transform().SetPosition(glm::vec3(10, 0, 0.05f + 0.5f));
        ball.AddComponent<SphereCollider>();
        SceneObject& capsule = s.CreateObject("Capsule");
        capsule.transform().SetPosition(glm::vec3(20, 0, 0.05f + 0.5f));
        // Lying across the ray, the capsule presents its side, one radius from the axis. Along the
        // ray the tip would be nearer than 0.05 if the height exceeds the diameter.
        capsule.AddComponent<CapsuleCollider>().direction = CapsuleAxis::X;
        SceneObject& mesh = s.CreateObject("Mesh");
        // The mesh is flat at its own z = 0, so it needs no half depth added.
        mesh.transform().SetPosition(glm::vec3(30, 0, 0.05f));
        auto& m = mesh.AddComponent<MeshCollider>();
        m.vertices = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
        // The two triangles share the diagonal from corner 0 to corner 2, and the ray at the
        // mesh's centre strikes exactly on it. A hit on a shared edge must not slip between the
        // triangles.
        m.indices = {0, 1, 2, 0, 2, 3};
    });
    Frame();
    for (float x : {0.0f, 10.0f, 20.0f, 30.0f}) {
        SCOPED_TRACE(x);
        RaycastHit hit;
        EXPECT_FALSE(Physics::Raycast(glm::vec3(x, 0, -0.001f), glm::vec3(0, 0, 1), 0.05f));    // 0.051 away
        ASSERT_TRUE(Physics::Raycast(glm::vec3(x, 0, 0.001f), glm::vec3(0, 0, 1), 0.05f, hit)); // 0.049 away
        EXPECT_NEAR(hit.distance, 0.049f, 1e-5f);
        EXPECT_EQ(hit.object->name, x == 0 ? "Box" : x == 10 ? "Ball" : x == 20 ? "Capsule" : "Mesh");
    }
}

TEST_F(PhysicsTest, RayHonoursLayersAndTriggers) {
    Load([&](Scene& s) {
        Box(s, "Near", glm::vec3(0, 0, 1), glm::vec3(1), true);
        Box(s, "Far", glm::vec3(0, 0, 3), glm::vec3(1)).layer = 5;
    });
    Frame();
    RaycastHit hit;
    // With the default arguments a trigger stops a ray just as a solid collider does.
    ASSERT_TRUE(Physics::Raycast(glm::vec3(0), glm::vec3(0, 0, 1), 10, hit));
    EXPECT_EQ(hit.object->name, "Near");
    ASSERT_TRUE(
        Physics::Raycast(glm::vec3(0), glm::vec3(0, 0, 1), 10, hit, kAllLayers, QueryTriggers::Ignore));
    EXPECT_EQ(hit.object->name, "Far");
    // The mask leaves out layer 5, where "Far" is, and the trigger setting leaves out "Near", so
    // nothing remains to hit.
    EXPECT_FALSE(
        Physics::Raycast(glm::vec3(0), glm::vec3(0, 0, 1), 10, hit, ~(1u << 5), QueryTriggers::Ignore));
}

TEST_F(PhysicsTest, ColliderOnAMovingChildIsHitWhereTheChildIsNow) {
    Load([&](Scene& s) {
        SceneObject& woman = s.CreateObject("Woman");
        SceneObject& hand = s.CreateObject("Hand", &woman.transform());
        hand.transform().SetLocalPosition(glm::vec3(0, 1, 0));
        hand.AddComponent<SphereCollider>().radius = 0.1f;
    });
    Frame();
    Transform& hand = S().Find("Woman/Hand")->transform();
    RaycastHit hit;
    // Moves the parent half a metre at a time, far more than the sphere's 0.1 radius. The ray at x
    // - 0.5 therefore misses unless the collider was left behind at its last place.
    for (int i = 0; i < 5; ++i) {
        float x = 0.5f * i;
        hand.parent()->SetPosition(glm::vec3(x, 0, 0)); // moved by code, no physics step in between
        ASSERT_TRUE(Physics::Raycast(glm::vec3(x, 1, -2), glm::vec3(0, 0, 1), 5, hit)) << i;
        EXPECT_NEAR(hit.point.z, -0.1f, 1e-4f);
        EXPECT_FALSE(Physics::Raycast(glm::vec3(x - 0.5f, 1, -2), glm::vec3(0, 0, 1), 5)) << i;
        Frame();
    }
    // A collider seen still for long and then moved within a frame is found at the next frame's first ray.
    Frame(60);
    // The parent still stands at x = 2 from the last round of the loop, so the hand is now at (2,
    // 3, 0), where the final ray is aimed.
    hand.SetLocalPosition(glm::vec3(0, 3, 0));
    Frame();
    EXPECT_TRUE(Physics::Raycast(glm::vec3(2, 3, -2), glm::vec3(0, 0, 1), 5));
}

// A collider skips syncing while its transform is untouched; every kind of change, on it or on any
// ancestor, and changes made while the transform has not been read since the last, must still
// bring it along.
TEST_F(PhysicsTest, ColliderFollowsEveryChangeOfItsTransformOrItsAncestors) {
    Load([&](Scene& s) {
        SceneObject& root = s.CreateObject("Root");
        SceneObject& mid = s.CreateObject("Mid", &root.transform());
        s.CreateObject("Leaf", &mid.transform()).AddComponent<BoxCollider>().size = glm::vec3(0.2f);
        s.CreateObject("Elsewhere").transform().SetPosition({0, 0, 10});
    });
    Frame(3); // synced and long still
    Transform& root = S().Find("Root")->transform();
    Transform& mid = *root.GetChild(0);
    Transform& leaf = *mid.GetChild(0);
    Transform& elsewhere = S().Find("Elsewhere")->transform();
    struct Move {
        const char* what;
        std::function<void()> move;
        glm::vec3 at; // where the box's centre is then
    };
    // The moves run in order and build on each other, so inserting or reordering one changes the
    // expected centres of all that follow.
    const Move moves[] = {
        {"its own position",
         [&] {
             leaf.SetLocalPosition({1, 0, 0});
         },
         {1, 0, 0}},
        {"its own pose",
         [&] {
             // The quaternion takes w first, so this is no rotation.
             leaf.SetLocalPose({2, 0, 0}, glm::quat(1, 0, 0, 0));
         },
         {2, 0, 0}},
        {"the grandparent twice, unread between",
         [&] {
             root.SetPosition({0, 1, 0});
             root.SetPosition({0, 2, 0});
         },
         {2, 2, 0}},
        {"the parent, then its own pose while still unread",
         [&] {
             // The box ends at root (0, 2, 0) plus mid (0, 1, 0) plus leaf (1, 0, 0), which is (1,
             // 3, 0).
             mid.SetLocalPosition({0, 1, 0});
             leaf.SetLocalPose({1, 0, 0}, glm::quat(1, 0, 0, 0));
         },
         {1, 3, 0}},
        {"the grandparent's turn",
         [&] { root.SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1))); },
         {-1, 3, 0}},
        {"a new parent", [&] { mid.SetParent(&elsewhere, false); }, {1, 1, 10}},
        {"the new parent's scale", [&] { elsewhere.SetLocalScale(glm::vec3(2)); }, {2, 2, 10}},
    };
    // The centre before the first move. Later it holds the previous one, where a ray must find
    // nothing once the box has gone.
    glm::vec3 was = glm::vec3(0);
    for (const Move& m : moves) {
        m.move();
        RaycastHit hit;
        EXPECT_TRUE(Physics::Raycast(m.at + glm::vec3(0, 0, -3), glm::vec3(0, 0, 1), 5, hit)) << m.what;
        EXPECT_EQ(hit.object, &leaf.object()) << m.what;
        EXPECT_FALSE(Physics::Raycast(was + glm::vec3(0, 0, -3), glm::vec3(0, 0, 1), 5)) << m.what;
        was = m.at;
        Frame(); // and at the next step
        EXPECT_TRUE(Physics::Raycast(m.at + glm::vec3(0, 0, -3), glm::vec3(0, 0, 1), 5)) << m.what;
    }
}

TEST_F(PhysicsTest, PushesWithGravityOffKeepTheHeightAndGravityMakesItFall) {
    Load([&](Scene& s) {
        SceneObject& fly = s.CreateObject("Fly");
        fly.transform().SetPosition(glm::vec3(0, 1, 0));
        fly.AddComponent<CapsuleCollider>().radius = 0.05f;
        auto& body = fly.AddComponent<Rigidbody>();
        body.useGravity = false;
        body.SetFreezeRotation(true);
        // The whole velocity is read and written back each step, so any vertical drift would be
        // carried along and pile up.
        fly.AddComponent<Pusher>().push = glm::vec3(0.01f, 0, 0.02f);
    });
    Frame(50);
    Transform& t = S().Find("Fly")->transform();
    // Compared exactly: with gravity off and no vertical push, the height must not change at all.
    EXPECT_EQ(t.position().y, 1.0f);
    EXPECT_GT(t.position().x, 0.1f);
    EXPECT_GT(t.position().z, 0.2f);
    S().Find("Fly")->GetComponent<Rigidbody>()->useGravity = true;
    Frame(25);
    // Half a second of free fall is 0.5 * 9.81 * 0.25 = 1.23 m. Nine tenths of that is asked for,
    // leaving room for the step size and any damping.
    EXPECT_LT(t.position().y, 1.0f - 0.5f * 9.81f * 0.5f * 0.5f * 0.9f);
}

TEST_F(PhysicsTest, BodyRemovedAndAddedAtRunTime) {
    // Picking up an item removes its body (it rides on the carrier); dropping adds a new one and it falls.
    Load([&](Scene& s) {
        SceneObject& item = s.CreateObject("Item");
        item.transform().SetPosition(glm::vec3(0, 2, 0));
        item.AddComponent<BoxCollider>().size = glm::vec3(0.1f);
        item.AddComponent<Rigidbody>();
    });
    Frame(10);
    SceneObject& item = *S().Find("Item");
    Destroy(*item.GetComponent<Rigidbody>());
    // Gives the removal a frame to take effect before the height is read as the reference.
    Frame();
    float fallen = item.transform().position().y;
    EXPECT_LT(fallen, 2.0f);
    Frame(10);
    EXPECT_EQ(item.transform().position().y, fallen);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(glm::vec3(0, 5, 0), glm::vec3(0, -1, 0), 10, hit));
    // The collider outlives its body and can still be hit, now as a static one. The hit must not
    // hold on to the destroyed body.
    EXPECT_EQ(hit.rigidbody, nullptr);
    item.AddComponent<Rigidbody>();
    Frame(10);
    // Ten frames of fall are about 0.2 m, so 0.05 is a loose bound that only asks whether the new
    // body moves.
    EXPECT_LT(item.transform().position().y, fallen - 0.05f);
    ASSERT_TRUE(Physics::Raycast(glm::vec3(0, 5, 0), glm::vec3(0, -1, 0), 10, hit));
    EXPECT_EQ(hit.rigidbody, item.GetComponent<Rigidbody>());
}

TEST_F(PhysicsTest, TriggerFlagChangesAtRunTime) {
    Load([&](Scene& s) {
        Box(s, "Door", glm::vec3(0, 0, 0), glm::vec3(2, 2, 0.1f));
        Ball(s, "Fly", glm::vec3(0, 0, -1), glm::vec3(0, 0, 1));
    });
    Frame(50);
    EXPECT_EQ(Count("Fly.hit:Door"), 1);
    EXPECT_LT(S().Find("Fly")->transform().position().z, 0); // held back
    // The ball rests against the door at this moment, so the change must end the solid contact and
    // begin a trigger contact for the same pair.
    S().Find("Door")->GetComponent<BoxCollider>()->isTrigger = true;
    // The door took the ball's speed away, so it has to be pushed again. From about z = -0.15, one
    // second at 1 m/s takes it past 0.5.
    S().Find("Fly")->GetComponent<Rigidbody>()->SetVelocity(glm::vec3(0, 0, 1));
    Frame(50);
    EXPECT_EQ(Count("Fly.part:Door"), 1);
    EXPECT_EQ(Count("Fly.enter:Door"), 1);
    EXPECT_GT(S().Find("Fly")->transform().position().z, 0.5f); // passed through
}

TEST_F(PhysicsTest, DebugLinesOutlineEveryCollider) {
    Load([&](Scene& s) { Box(s, "Box", glm::vec3(0), glm::vec3(1)); });
    auto lines = S().System<PhysicsWorld>().DebugLines();
    // A box has 12 edges, and on a unit box each is 1 long. A diagonal or a repeated corner would
    // fail the length check.
    ASSERT_EQ(lines.size(), 12u);
    for (const DebugLine& l : lines) EXPECT_NEAR(glm::length(l.to - l.from), 1, 1e-5f);
}

} // namespace

// A small body falling fast onto a thin floor: stepped alone it can be above the floor one step and
// below it the next; swept between steps it comes to rest on it, wherever the steps fall.
TEST_F(PhysicsTest, ASweptBodyLandsOnAThinFloorFromAnyHeight) {
    for (bool swept : {false, true}) {
        int fellThrough = 0;
        // After 1 m the body moves at about 4.4 m/s, or 9 cm per step, while floor and capsule
        // together are only 3.6 cm deep. Varying the height shifts where the steps fall around the
        // floor.
        for (float height = 1.0f; height <= 2.3f; height += 0.1f) {
            Load([&](Scene& s) {
                Box(s, "Floor", {0, -0.01f, 0}, {4, 0.02f, 4});
                SceneObject& o = s.CreateObject("Faller");
                o.transform().SetPosition({0, height, 0});
                auto& capsule = o.AddComponent<CapsuleCollider>();
                capsule.radius = 0.008f;
                capsule.height = 0.04f;
                // Lies flat, and the frozen rotation keeps it so. Its depth in the direction of
                // the fall is then just 1.6 cm.
                capsule.direction = CapsuleAxis::Z;
                auto& body = o.AddComponent<Rigidbody>();
                body.mass = 0.002f;
                body.SetFreezeRotation(true);
                body.continuousCollision = swept;
            });
            Frame(150);
            float y = S().Find("Faller")->transform().position().y;
            // The floor's underside is at y = -0.02, so a centre below that has gone through. One
            // that landed rests near 0.008.
            if (y < -0.02f) ++fellThrough;
            if (swept) {
                EXPECT_GT(y, -0.01f) << "from " << height << " m";
            }
            SceneManager::Shutdown();
        }
        if (!swept) {
            // Without at least one fall through here, the swept pass would prove nothing.
            EXPECT_GT(fellThrough, 0) << "the floor is thin enough to show the fault";
        }
    }
}
