/*
 * Drives the waypoint follower over small floors and checks which waypoint it heads for, when it
 * aims again and what it does when no route exists. A walking test builds the scene, hands over a
 * list with SetFixedPath, starts it with ExecutionPath and then runs frames. Results are read from
 * two places that can disagree: the follower's own index and run flag, and the agent's
 * destination. Moving a waypoint during a test shows whether the follower has aimed again, because
 * the destination changes only then.
 */
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "tests/game/woman/WomanTestScene.h"

using namespace nb;
using namespace nb::test;

namespace {

class NavMeshAITest : public WomanSceneTest {
protected:
    WomanParts parts;
    std::vector<Transform*> points;

    // A 10 x 10 floor with waypoints along x, the woman at the first.
    void BuildWithWaypoints(const std::vector<glm::vec3>& at) {
        Load([this, at](Scene& s) {
            MakeFloor(s, "Floor", glm::vec3(0), glm::vec2(10, 10));
            // An empty list puts the woman at the origin.
            parts = MakeWoman(s, at.empty() ? glm::vec3(0) : at[0]);
            // A test may build more than once, and pointers from the earlier scene must not stay
            // in the list.
            points.clear();
            for (size_t i = 0; i < at.size(); ++i) {
                // append(): `"P" + std::to_string(i)` is a false -Wrestrict in GCC 12 at -O3
                std::string name = std::string("P").append(std::to_string(i));
                points.push_back(&MakePoint(s, name, at[i]).transform());
            }
        });
        Frame();
    }
    std::vector<NavMeshAI::Path> Paths(float interval = 0) const {
        std::vector<NavMeshAI::Path> out;
        for (Transform* t : points) out.push_back({t, interval});
        return out;
    }
    // Indices the follower heads for, in order, until `count` are seen (the first included).
    std::vector<int> VisitOrder(size_t count, int maxFrames = 3000) {
        // Only changes of index are recorded, so aiming again at the same waypoint adds nothing.
        // The result is shorter than `count` when the frames run out first, and that is how a walk
        // that ends can be told from one that goes on.
        std::vector<int> order{parts.ai->currentIndex()};
        for (int i = 0; i < maxFrames && order.size() < count; ++i) {
            Frame();
            if (parts.ai->currentIndex() != order.back()) order.push_back(parts.ai->currentIndex());
        }
        return order;
    }
};

const std::vector<glm::vec3> kLine = {{-3, 0, 0}, {-1, 0, 0}, {1, 0, 0}, {3, 0, 0}};

TEST_F(NavMeshAITest, LoopingListWalksPingPong) {
    BuildWithWaypoints(kLine);
    parts.ai->loopPath = true;
    parts.ai->SetFixedPath(Paths());
    parts.ai->ExecutionPath(0);
    // The walk turns at index 3 and again at index 0, and neither end is listed twice.
    EXPECT_EQ(VisitOrder(8), (std::vector<int>{0, 1, 2, 3, 2, 1, 0, 1}));
}

TEST_F(NavMeshAITest, ListWithoutLoopHoldsItsEnd) {
    BuildWithWaypoints({kLine[0], kLine[1], kLine[2]});
    parts.ai->SetFixedPath(Paths());
    parts.ai->ExecutionPath(0);
    // Four entries are asked for but only three appear, so index 2 was held for the rest of the
    // 600 frames. The run flag stays true even though the walk is over.
    EXPECT_EQ(VisitOrder(4, 600), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(parts.ai->run);
    EXPECT_NEAR(glm::distance(parts.root->transform().position(), kLine[2]), 0, 0.1f);
}

TEST_F(NavMeshAITest, RandomFixedNeverRepeatsTheCurrentWaypoint) {
    // The seed makes the draws repeatable. With two waypoints and no repeats there is just one
    // possible order, so the expected list doesn't depend on the seed.
    Random::InitState(7);
    BuildWithWaypoints({kLine[0], kLine[3]});
    parts.ai->randomFixed = true;
    parts.ai->SetFixedPath(Paths());
    parts.ai->ExecutionPath(0);
    EXPECT_EQ(VisitOrder(5), (std::vector<int>{0, 1, 0, 1, 0}));
}

TEST_F(NavMeshAITest, OneWaypointReaimsOnEveryArrival) {
    // Both ways of choosing the next index must come back to 0 when the list has a single entry.
    for (bool randomFixed : {false, true}) {
        SCOPED_TRACE(randomFixed ? "randomFixed" : "stepping");
        BuildWithWaypoints({kLine[1]});
        parts.ai->randomFixed = randomFixed;
        parts.ai->SetFixedPath(Paths());
        parts.ai->ExecutionPath(0);
        ASSERT_TRUE(FramesUntil([&] { return NavMeshAI::Arrived(*parts.agent); }, 600));
        // The waypoint moves: with no wait the next arrival frame aims at its new place.
        points[0]->SetPosition(kLine[3]);
        Frame(2);
        EXPECT_EQ(parts.ai->currentIndex(), 0);
        EXPECT_NEAR(glm::distance(parts.agent->destination(), kLine[3]), 0, 0.05f);
        ASSERT_TRUE(FramesUntil(
            [&] { return glm::distance(parts.root->transform().position(), kLine[3]) < 0.1f; }, 600));
    }
}

TEST_F(NavMeshAITest, WaitsTheWaypointIntervalBeforeReaiming) {
    BuildWithWaypoints({kLine[1]});
    parts.ai->SetFixedPath(Paths(0.5f));
    parts.ai->ExecutionPath(0);
    ASSERT_TRUE(FramesUntil([&] { return NavMeshAI::Arrived(*parts.agent); }, 600));
    points[0]->SetPosition(kLine[3]);
    // At 60 frames a second, 20 frames are about 0.33 s, short of the 0.5 s wait, so the old place
    // is still the destination. The next 20 bring it to about 0.67 s, past the wait.
    Frame(20); // a third of a second
    EXPECT_NEAR(glm::distance(parts.agent->destination(), kLine[1]), 0, 0.05f);
    Frame(20);
    EXPECT_NEAR(glm::distance(parts.agent->destination(), kLine[3]), 0, 0.05f);
}

TEST_F(NavMeshAITest, SetFixedPathDuringAWalkStopsReaiming) {
    BuildWithWaypoints({kLine[0], kLine[3], kLine[1]});
    parts.ai->SetFixedPath({{points[1], 0}});
    parts.ai->ExecutionPath(0);
    // At speed 3, ten frames cover at most 0.5 of the 6 units to the waypoint, so the list is
    // replaced in the middle of the walk.
    Frame(10);
    // Replacing the list clears run and resets the index but leaves the agent's destination alone.
    // Another ExecutionPath call is needed to head for the new waypoint.
    parts.ai->SetFixedPath({{points[2], 0}});
    EXPECT_FALSE(parts.ai->run);
    EXPECT_EQ(parts.ai->currentIndex(), 0);
    // The agent keeps walking to the old destination and nothing sends it anywhere else.
    ASSERT_TRUE(FramesUntil([&] { return NavMeshAI::Arrived(*parts.agent); }, 600));
    Frame(30);
    EXPECT_NEAR(glm::distance(parts.root->transform().position(), kLine[3]), 0, 0.1f);
    EXPECT_NEAR(glm::distance(parts.agent->destination(), kLine[3]), 0, 0.05f);
    parts.ai->ExecutionPath(0);
    EXPECT_TRUE(parts.ai->run);
    EXPECT_NEAR(glm::distance(parts.agent->destination(), kLine[1]), 0, 0.05f);
}

TEST_F(NavMeshAITest, UnreachableWaypointClearsRun) {
    Load([this](Scene& s) {
        MakeFloor(s, "Floor", glm::vec3(0), glm::vec2(4, 4));
        // The floors span x from -2 to 2 and from 18 to 22, so the gap leaves no route between
        // them.
        MakeFloor(s, "Island", glm::vec3(20, 0, 0), glm::vec2(4, 4));
        parts = MakeWoman(s, glm::vec3(0));
        points = {&MakePoint(s, "Far", glm::vec3(20, 0, 0)).transform()};
    });
    Frame();
    parts.ai->SetFixedPath(Paths());
    parts.ai->ExecutionPath(0);
    EXPECT_FALSE(parts.ai->run);
    EXPECT_FALSE(parts.agent->isStopped); // ExecutionPath un-stops the agent after the check
}

TEST_F(NavMeshAITest, FarthestPathKeepsTheFirstOfEqualDistances) {
    BuildWithWaypoints({{0, 0, 0}, {2, 0, 0}, {-2, 0, 0}, {0, 0, 1}});
    std::vector<Ref<Transform>> candidates{points[3], points[1], points[2]};
    NavMeshAI::Path farthest = parts.ai->GetFarthestPath(candidates);
    // Seen from the woman at the origin, the candidates are 1, 2 and 2 away, and the earlier of
    // the two equal ones wins. The last check swaps their order and gets the other one.
    EXPECT_EQ(farthest.transform.get(), points[1]);
    EXPECT_EQ(farthest.intervalTime, 0);
    // An explicit origin replaces the woman's position: from (2, 0, 0), points[2] is 4 away and
    // the others are nearer.
    EXPECT_EQ(parts.ai->GetFarthestPath(candidates, glm::vec3(2, 0, 0)).transform.get(), points[2]);
    EXPECT_EQ(parts.ai->GetFarthestPath({points[2], points[1]}).transform.get(), points[2]);
}

TEST_F(NavMeshAITest, RandomTargetsLandOnTheFloorOrGiveUp) {
    Random::InitState(3);
    std::vector<std::string> lines;
    // The sink writes into the local `lines`, so the previous sink has to be put back before this
    // test returns.
    LogSink previous = SetLogSink([&](std::string_view line) { lines.emplace_back(line); });
    // The floor covers 5 to 15 on both axes, which keeps the world origin off the mesh for the
    // second half of the test.
    const glm::vec3 centre(10, 0, 10);
    Load([&](Scene& s) {
        MakeFloor(s, "Floor", centre, glm::vec2(10, 10));
        parts = MakeWoman(s, centre);
        points = {&MakePoint(s, "A", centre - glm::vec3(4, 0, 4)).transform(),
                  &MakePoint(s, "B", centre + glm::vec3(4, 0, 4)).transform()};
    });
    Frame();
    parts.ai->randomPath.use = true;
    parts.ai->randomPath.staArea = points[0];
    parts.ai->randomPath.endArea = points[1];
    parts.ai->randomPath.maxDistance = 1;
    parts.ai->ExecutionNextPath();
    // The drop ray finds the floor, and the target is the floor object's origin.
    EXPECT_NEAR(glm::distance(parts.ai->currentTarget(), centre - glm::vec3(0, 0.05f, 0)), 0, 1e-4f);
    EXPECT_NEAR(glm::distance(parts.agent->destination(), parts.ai->currentTarget()), 0, 0.1f);

    // A box over nothing: every drop misses, (0, 0, 0) is off the mesh, and the target stays.
    points[0]->SetPosition({30, 0, 30});
    points[1]->SetPosition({40, 0, 40});
    glm::vec3 before = parts.ai->currentTarget();
    parts.ai->ExecutionNextPath();
    parts.ai->ExecutionNextPath();
    SetLogSink(previous);
    EXPECT_EQ(parts.ai->currentTarget(), before);
    int giveUps = 0;
    for (const std::string& line : lines)
        giveUps += line.find("no reachable random target") != std::string::npos;
    // Two failed calls leave a single message, so the second failure is not logged again.
    EXPECT_EQ(giveUps, 1);
}

} // namespace
