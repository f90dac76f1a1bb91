/*
 * Checks path finding and walking on a navigation mesh made from a small scene of boxes. Each test
 * loads that scene afresh, then either asks NavMesh directly for a path or a nearby point, or
 * gives the agent a destination and runs frames of a sixtieth of a second. A new destination stays
 * pending until the next frame, so tests run at least one before they read the path's results. The
 * door is opened and closed by switching its collider, which changes which paths are complete.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/Collider.h"

using namespace nb;

namespace {

// Two rooms split by a wall at x = 0 with a doorway at z in [-0.5, 0.5], and a floor island at x = 8
// that nothing connects to.
void BuildHome(Scene& s) {
    // The position is the centre of the box, so heights below are half the box's size away from
    // its faces. The collider gives the shape and the source says how the mesh treats it.
    auto box = [&](const char* name, glm::vec3 at, glm::vec3 size, NavSourceKind kind) -> SceneObject& {
        SceneObject& o = s.CreateObject(name);
        o.transform().SetPosition(at);
        o.AddComponent<BoxCollider>().size = size;
        o.AddComponent<NavMeshSource>().kind = kind;
        return o;
    };
    // Centred at -0.05 with a thickness of 0.1, the floor has its top at y = 0. It ends at x = 5
    // and the island starts at x = 7, which leaves a gap of 2.
    box("Floor", glm::vec3(0, -0.05f, 0), glm::vec3(10, 0.1f, 6), NavSourceKind::Walkable);
    box("Island", glm::vec3(8, -0.05f, 0), glm::vec3(2, 0.1f, 2), NavSourceKind::Walkable);
    // The walls cover z from -3 to -0.5 and from 0.5 to 3. The door box, 1 wide, fills exactly the
    // gap between them.
    box("WallSouth", glm::vec3(0, 1.25f, -1.75f), glm::vec3(0.2f, 2.5f, 2.5f), NavSourceKind::Obstacle);
    box("WallNorth", glm::vec3(0, 1.25f, 1.75f), glm::vec3(0.2f, 2.5f, 2.5f), NavSourceKind::Obstacle);
    box("Door", glm::vec3(0, 1, 0), glm::vec3(0.05f, 2, 1), NavSourceKind::Door);
    box("Table", glm::vec3(-3, 0.4f, 2), glm::vec3(1, 0.8f, 0.8f), NavSourceKind::Obstacle);
    SceneObject& woman = s.CreateObject("Woman");
    woman.transform().SetPosition(glm::vec3(-3, 0, -2));
    woman.AddComponent<NavAgent>().speed = 2;
}

class NavTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        SceneManager::Shutdown();
        SceneManager::Register("Home", BuildHome);
        SceneManager::LoadSceneNow("Home");
    }
    void TearDown() override { SceneManager::Shutdown(); }
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) SceneManager::RunFrame(1.0f / 60.0f);
    }
    static Scene& S() { return SceneManager::Active(); }
    // Looks the agent up anew each time and expects it to exist; a scene without "Woman" would
    // dereference null.
    static NavAgent& Agent() { return *S().Find("Woman")->GetComponent<NavAgent>(); }
    static void SetDoor(bool closed) { S().Find("Door")->GetComponent<BoxCollider>()->SetEnabled(closed); }
    // The pending test matters because a distance of 0 means nothing until the new path is worked
    // out. The comparison with 0 is exact, so the agent has to set the distance to zero on
    // arrival, not merely come close.
    static bool Arrived(const NavAgent& a) {
        return (!a.pathPending() && a.remainingDistance() == 0) || a.isStopped;
    }
    // Frames until the arrival test holds (at most `limit`).
    int WalkUntilArrived(int limit) {
        for (int i = 0; i < limit; ++i) {
            Frame();
            if (Arrived(Agent())) return i + 1;
        }
        return -1;
    }
};

TEST_F(NavTest, PathStatusFollowsReachabilityAndTheDoor) {
    // One path object serves all the cases, so an invalid result has to clear the corners that an
    // earlier case left in it.
    NavPath path;
    struct Case {
        const char* name;
        bool doorClosed;
        glm::vec3 to;
        bool found;
        NavPathStatus status;
    };
    const Case cases[] = {
        {"same room", true, {-2, 0, 1}, true, NavPathStatus::Complete},
        {"through the closed door", true, {3, 0, 0}, true, NavPathStatus::Partial},
        {"through the open door", false, {3, 0, 0}, true, NavPathStatus::Complete},
        {"closed again", true, {3, 0, 0}, true, NavPathStatus::Partial},
        {"island nothing reaches", false, {8, 0, 0}, true, NavPathStatus::Partial},
        {"far off the mesh", false, {30, 0, 0}, false, NavPathStatus::Invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No frame runs between switching the door and asking for the path, so the change has to
        // count at once. A partial path still returns true; just the point far off the mesh
        // returns false.
        SetDoor(c.doorClosed);
        EXPECT_EQ(NavMesh::CalculatePath(glm::vec3(-3, 0, -2), c.to, path), c.found);
        EXPECT_EQ(path.status, c.status);
        if (c.status == NavPathStatus::Complete) {
            ASSERT_GE(path.corners.size(), 2u);
            EXPECT_NEAR(glm::distance(path.corners.back(), c.to), 0, 0.1f);
        }
        if (c.status == NavPathStatus::Partial) {
            EXPECT_GT(glm::distance(path.corners.back(), c.to), 0.5f);
        }
        if (c.status == NavPathStatus::Invalid) {
            EXPECT_TRUE(path.corners.empty());
        }
    }
}

TEST_F(NavTest, AgentWalksToTheDestinationAndArrivesWithRemainingExactlyZero) {
    Frame();
    NavAgent& agent = Agent();
    EXPECT_TRUE(Arrived(agent)); // nothing asked yet
    SetDoor(false);
    agent.SetDestination(glm::vec3(3, 0, 2));
    EXPECT_TRUE(agent.pathPending());
    EXPECT_FALSE(Arrived(agent));
    Frame();
    EXPECT_FALSE(agent.pathPending());
    // The straight line from (-3, -2) to (3, 2) is about 7.2 long and the way through the doorway
    // is no shorter, so more than 5 must remain after one frame.
    EXPECT_GT(agent.remainingDistance(), 5);
    EXPECT_NEAR(glm::length(agent.velocity()), 8 / 60.0f, 1e-3f); // accelerating from rest
    Frame(59);
    // Facing where it walks by now (120 degrees a second from 0 to the doorway's 56).
    glm::vec3 v = agent.velocity();
    EXPECT_NEAR(agent.transform().eulerAngles().y, glm::degrees(std::atan2(v.x, v.z)), 1);
    bool throughDoorway = false;
    int frames = -1;
    for (int i = 0; i < 600 && frames < 0; ++i) {
        float xBefore = agent.transform().position().x;
        Frame();
        glm::vec3 p = agent.transform().position();
        // Looks at the frame in which x crosses the wall's plane at 0: there z must lie within
        // half a unit of the doorway's middle.
        if (xBefore < 0 && p.x >= 0) throughDoorway = std::abs(p.z) < 0.5f;
        if (Arrived(agent)) frames = i;
    }
    ASSERT_GT(frames, 0);
    EXPECT_TRUE(throughDoorway);
    EXPECT_EQ(agent.remainingDistance(), 0.0f);
    EXPECT_FALSE(agent.hasPath());
    EXPECT_EQ(agent.velocity(), glm::vec3(0));
    glm::vec3 at = agent.transform().position();
    EXPECT_NEAR(at.x, 3, 0.01f);
    EXPECT_NEAR(at.z, 2, 0.01f);
    EXPECT_NEAR(at.y, 0, 0.1f);
    Frame(10);
    EXPECT_EQ(agent.transform().position(), at);

    // Re-aimed every frame at where it stands (a one-point path follower does that): still arrived.
    for (int i = 0; i < 3; ++i) {
        // The agent already stands there, so asking again must not make the path pending, or a
        // caller polling for arrival would never see it.
        agent.SetDestination(glm::vec3(3, 0, 2));
        EXPECT_TRUE(Arrived(agent)) << i;
        Frame();
    }
    // Moved away by hand, the same destination is a walk again.
    agent.transform().SetPosition(at + glm::vec3(-1, 0, 0));
    agent.SetDestination(glm::vec3(3, 0, 2));
    EXPECT_TRUE(agent.pathPending());
    Frame();
    EXPECT_GT(agent.remainingDistance(), 0.5f);
}

TEST_F(NavTest, StoppedAgentCountsAsArrivedStandsStillAndResumes) {
    Frame();
    NavAgent& agent = Agent();
    agent.SetDestination(glm::vec3(-1, 0, -2));
    // The walk is 2 long at a speed of 2, so after a third of a second the agent is still well
    // short of its goal when it is stopped.
    Frame(20);
    agent.isStopped = true;
    EXPECT_TRUE(Arrived(agent));
    glm::vec3 at = agent.transform().position();
    float remaining = agent.remainingDistance();
    Frame(30);
    EXPECT_EQ(agent.transform().position(), at);
    EXPECT_EQ(agent.remainingDistance(), remaining);
    EXPECT_GT(remaining, 0);
    // Clearing the flag is enough: the old destination and path are still in place, and the agent
    // finishes the walk without a new request.
    agent.isStopped = false;
    ASSERT_GT(WalkUntilArrived(300), 0);
    EXPECT_NEAR(agent.transform().position().x, -1, 0.01f);
}

TEST_F(NavTest, UnreachableDestinationGivesNoPathAndTheAgentStays) {
    Frame();
    NavAgent& agent = Agent();
    glm::vec3 at = agent.transform().position();
    // This point is too far from the mesh to give a path. The remaining distance is then 0 with
    // nothing pending, which the arrival test counts as arrived.
    agent.SetDestination(glm::vec3(30, 0, 0));
    Frame();
    EXPECT_FALSE(agent.pathPending());
    EXPECT_FALSE(agent.hasPath());
    EXPECT_EQ(agent.remainingDistance(), 0.0f);
    Frame(30);
    EXPECT_EQ(agent.transform().position(), at);
}

TEST_F(NavTest, ClosedDoorHoldsTheAgentUntilItOpens) {
    Frame();
    NavAgent& agent = Agent();
    agent.SetDestination(glm::vec3(3, 0, 0));
    ASSERT_GT(WalkUntilArrived(600), 0); // at the end of the partial path, this side of the door
    EXPECT_LT(agent.transform().position().x, 0);
    SetDoor(false);
    // The agent finished its partial path, so the destination is given again once the door is
    // open, to get a path that leads through.
    agent.SetDestination(glm::vec3(3, 0, 0));
    ASSERT_GT(WalkUntilArrived(600), 0);
    EXPECT_NEAR(agent.transform().position().x, 3, 0.01f);
}

TEST_F(NavTest, SamplingAndDebugTriangles) {
    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition(glm::vec3(-2, 1, 0), 1.5f, hit));
    EXPECT_NEAR(hit.position.y, 0, 0.1f);
    // The floor lies 1 below the point, out of reach for a radius of 0.5 though within the 1.5
    // used above.
    EXPECT_FALSE(NavMesh::SamplePosition(glm::vec3(-2, 1, 0), 0.5f, hit));
    EXPECT_FALSE(NavMesh::SamplePosition(glm::vec3(-3, 0.5f, 2), 0.2f, hit)); // under the table
    auto triangles = S().System<NavWorld>().DebugTriangles();
    EXPECT_GT(triangles.size(), 6u);
    // The triangles come as a flat list of points, three for each, so more than 6 points means
    // more than two triangles.
    EXPECT_EQ(triangles.size() % 3, 0u);
}

} // namespace
