/*
 * Exercises the woman's behaviour record, Human, in small scenes: binding to its owner's parts,
 * reaching and turning, taking stings, walking, following paths, seeing the mosquito and loading
 * its settings. Build makes a floor, a woman and a mosquito and runs one frame, after which the
 * record is bound; tests then call the record's methods directly and look at the animator, agent
 * and path follower it drives. Most of these effects show up only after another Frame, because the
 * animator changes state as frames run. The scene-free tests cover the signed angle and the data
 * file.
 */
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>
#include <utility>

#include "engine/core/Log.h"
#include "game/woman/LMath.h"
#include "tests/game/woman/WomanTestScene.h"

using namespace nb;
using namespace nb::test;

namespace {

// The sign comes from the cross product of the two directions measured against the given axis.
// From +Z to +X the cross product is +Y, which agrees with up and gives +90; reversing the axis
// gives -90 for the same pair. Length plays no part, as {0, 0, 5} shows.
TEST(LMathTest, SignFollowsTheRotationAxis) {
    const glm::vec3 up(0, 1, 0), forward(0, 0, 1);
    struct Case {
        glm::vec3 to;
        float expected;
    } cases[] = {
        {{0, 0, 1}, 0},  {{0, 0, 5}, 0},    {{1, 0, 0}, 90},   {{-1, 0, 0}, -90},
        {{1, 0, 1}, 45}, {{-1, 0, 1}, -45}, {{0, 0, -1}, 180}, // cross product is zero: counts as positive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_NEAR(LMath::GetToTargetRotateAngle(forward, c.to, up), c.expected, 1e-3f);
    }
    EXPECT_NEAR(LMath::GetToTargetRotateAngle(forward, {1, 0, 0}, -up), -90, 1e-3f);
}

class HumanTest : public WomanSceneTest {
protected:
    WomanParts parts;
    Human& record() { return parts.woman->record; }

    void Build(glm::vec3 playerAt = glm::vec3(0, 1, 5)) {
        Load([this, playerAt](Scene& s) {
            MakeFloor(s, "Floor", glm::vec3(0), glm::vec2(10, 10));
            parts = MakeWoman(s, glm::vec3(0), playerAt);
            // Set before the first frame, so that the woman starts with 3 hit points and a sting
            // of 3 is enough to kill her.
            parts.woman->record.settings.hp = 3;
        });
        Frame();
    }
    void PutPlayer(glm::vec3 at) { parts.player->transform().SetPosition(at); }
    float Heading() const { return parts.root->transform().localEulerAngles().y; }

    // Puts the mosquito `distance` ahead of her, turned `theta` radians, and gives the angle she computes.
    float PlaceAtTurn(float theta, float distance = 1.5f) {
        Transform& t = parts.root->transform();
        // The offset is laid out along the world axes, so theta equals her turn only while her
        // heading is 0. Reset the heading before using this after she has turned.
        PutPlayer(t.position() + glm::vec3(std::sin(theta), 0, std::cos(theta)) * distance);
        return LMath::GetToTargetRotateAngle(t.forward(), parts.player->transform().position() - t.position(),
                                             t.up());
    }
    // A place where the angle she computes is exactly 20 degrees, and one where it is the least
    // angle above 20, both `distance` away. Angles come in steps, so some distances never give 20.
    bool FindTwentyDegrees(float distance, float& atTwenty, float& justBeyond) {
        // Starts near 20 degrees and moves one representable float at a time toward the threshold,
        // until the computed angle crosses it. The two neighbours on either side of the crossing
        // are the results.
        float theta = glm::radians(20.0f);
        bool above = PlaceAtTurn(theta, distance) > 20;
        for (int i = 0; i < 100000; ++i) {
            float next = std::nextafter(theta, above ? 0.0f : 1.0f);
            if ((PlaceAtTurn(next, distance) > 20) != above) {
                // Coming from above, next is the first value at or below 20 and theta the last one
                // beyond it; coming from below, the roles swap.
                atTwenty = above ? next : theta;
                justBeyond = above ? theta : next;
                // The lower neighbour may still be slightly under 20 because of rounding. The
                // caller then has to try another distance.
                return PlaceAtTurn(atTwenty, distance) == 20.0f;
            }
            theta = next;
        }
        return false;
    }
};

TEST_F(HumanTest, InitBindsTheOwnersParts) {
    Build();
    Human& h = record();
    EXPECT_EQ(h.human.get(), parts.root);
    EXPECT_EQ(h.transform.get(), &parts.root->transform());
    EXPECT_EQ(h.eye.get(), parts.eye);
    EXPECT_EQ(h.animator.get(), parts.animator);
    EXPECT_EQ(h.meshAgent.get(), parts.agent);
    EXPECT_EQ(h.meshAI.get(), parts.ai);
    EXPECT_EQ(h.lookAtIK.get(), parts.lookAt);
    EXPECT_NE(h.audioSource.get(), nullptr);
    EXPECT_EQ(parts.woman->hp(), 3);
}

// A record handed to a second character must not keep driving the first one's parts.
TEST_F(HumanTest, CopyingABoundRecordCopiesOnlyItsSettings) {
    Build();
    // Sets run-time state away from its defaults, so that a copy which wrongly carried it over
    // would show.
    record().SetFindPlayer(true);
    record().sleep = true;
    Human copied(record());
    Human assigned;
    assigned = record();
    for (Human* h : {&copied, &assigned}) {
        EXPECT_EQ(h->settings.hp, 3);
        EXPECT_EQ(h->human.get(), nullptr);
        EXPECT_EQ(h->transform.get(), nullptr);
        EXPECT_EQ(h->animator.get(), nullptr);
        EXPECT_EQ(h->meshAI.get(), nullptr);
        EXPECT_EQ(h->audioSource.get(), nullptr);
        EXPECT_FALSE(h->findPlayer());
        EXPECT_FALSE(h->sleep);
    }
    // Through the interface too: the owner's record stays bound to its own parts.
    parts.woman->SetHuman(&copied);
    // Taking over the copy leaves the record unbound, so Init has to run again on the owner's
    // object before the record can drive it.
    EXPECT_EQ(record().human.get(), nullptr);
    record().Init(*parts.root);
    EXPECT_EQ(record().human.get(), parts.root);
}

TEST_F(HumanTest, ReachIgnoresHeightAndIncludesTargetDis) {
    Build();
    Human& h = record();
    h.settings.attackDis = 1;
    // Smaller than attackDis on purpose: the 0.71 case lies inside attackDis yet out of reach,
    // which shows that targetDis decides the result.
    h.settings.targetDis = 0.7f;
    struct Case {
        glm::vec3 player;
        bool inReach;
    } cases[] = {
        {{0, 0, 0.7f}, true},    // exactly targetDis in front
        {{0, 0, 0.71f}, false},  // between targetDis and attackDis
        {{0, 0, 1.01f}, false},  // beyond attackDis
        {{0, 2.5f, 0.5f}, true}, // hovering above her: only the horizontal distance counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.player.z);
        PutPlayer(c.player);
        EXPECT_EQ(h.AttackPlayer(), c.inReach);
    }
}

TEST_F(HumanTest, TurnsOnlyBeyondTwentyDegrees) {
    Build();
    Human& h = record();
    h.settings.attackDis = 2;
    // Keeps the mosquito out of reach at the distances used here, so AttackPlayer returns false
    // and only the turning is tested.
    h.settings.targetDis = 0.1f;
    Time::deltaTime = 0.1f;
    // The search tries distances from 1.5 in steps of 0.01 and stops short of attackDis, 2, beyond
    // which she would not turn and the test would prove nothing.
    float distance = 1.5f, atTwenty = 0, justBeyond = 0;
    while (!FindTwentyDegrees(distance, atTwenty, justBeyond) && distance < 1.9f) distance += 0.01f;
    ASSERT_EQ(PlaceAtTurn(atTwenty, distance), 20.0f);
    EXPECT_FALSE(h.AttackPlayer());
    // Exactly 20 degrees is still tolerated; the comparison is strict.
    EXPECT_EQ(Heading(), 0);
    PlaceAtTurn(justBeyond, distance);
    h.AttackPlayer();
    // Just over 20 degrees times the frame time of 0.1 gives a turn of 2 degrees.
    EXPECT_NEAR(Heading(), 2, 0.01f);

    // 60 degrees to her left: she turns a frame-time share of it, to the left.
    parts.root->transform().SetLocalEulerAngles(glm::vec3(0));
    PlaceAtTurn(glm::radians(-60.0f));
    h.AttackPlayer();
    // -60 times 0.1 is -6 degrees, which the Euler angle reports as 354.
    EXPECT_NEAR(Heading(), 354, 0.01f);
    // Out of attackDis she does not turn at all.
    PutPlayer(glm::vec3(3, 0, 0));
    h.AttackPlayer();
    EXPECT_NEAR(Heading(), 354, 0.01f);
}

TEST_F(HumanTest, BeAttackToZeroPlaysDeadAndStopsNavigation) {
    Build();
    Human& h = record();
    parts.playerManager->beFind = false;
    // Gives the follower a path so that it is running; otherwise the checks that a survivable
    // sting leaves navigation on, and a fatal one turns it off, would have nothing to compare.
    h.SetMeshAIPath({parts.player->transform()});
    h.BeAttack(2);
    EXPECT_EQ(parts.woman->hp(), 1);
    EXPECT_TRUE(parts.playerManager->beFind); // the sting gave the mosquito away
    EXPECT_TRUE(parts.ai->run);
    EXPECT_TRUE(parts.agent->enabled());
    EXPECT_TRUE(parts.lookAt->enabled());
    Frame();
    EXPECT_FALSE(parts.animator->GetCurrentStateInfo(0).IsName("Dead"));

    // Back to 3 hit points, so that the next sting lands exactly on zero.
    parts.woman->SetHp(3);
    h.BeAttack(3);
    EXPECT_EQ(parts.woman->hp(), 0);
    EXPECT_FALSE(parts.ai->run);
    EXPECT_FALSE(parts.agent->enabled());
    EXPECT_FALSE(parts.lookAt->enabled());
    Frame();
    EXPECT_TRUE(parts.animator->GetCurrentStateInfo(0).IsName("Dead"));
}

TEST_F(HumanTest, MoveWalksBlendsAndYieldsToAHitReaction) {
    Build();
    Human& h = record();
    h.settings.walkSpeed = 1.25f;
    MakePoint(parts.root->scene(), "Goal", glm::vec3(3, 0, 0));
    h.SetMeshAIPath({parts.root->scene().Find("Goal")->transform()});
    // SetMeshAIPath only stores the route; this call sends the agent toward its first point.
    parts.ai->ExecutionPath(0);
    Frame();
    // The Forward blend needs several frames to build up, so one Move would not be enough to pass
    // the 0.3 check.
    for (int i = 0; i < 30; ++i) {
        h.Move();
        Frame();
    }
    EXPECT_TRUE(parts.animator->GetCurrentStateInfo(0).IsName("Move"));
    EXPECT_EQ(parts.agent->speed, 1.25f);
    float walking = parts.animator->GetFloat("Forward");
    EXPECT_GT(walking, 0.3f);

    // A hit reaction: every Move frame switches the follower off and stops the agent.
    parts.animator->Play("BeAttack", 0, 0);
    Frame();
    for (int i = 0; i < 3; ++i) {
        // Both are switched back on in each round, so the checks prove that this very Move call
        // stopped her and not an earlier one.
        parts.ai->run = true;
        parts.agent->isStopped = false;
        h.Move();
        EXPECT_FALSE(parts.ai->run);
        EXPECT_TRUE(parts.agent->isStopped);
        Frame();
    }
    // Stopped counts as arrived: the blend falls back toward standing.
    parts.animator->Play("Move", 0, 0);
    Frame();
    h.Move();
    EXPECT_LT(parts.animator->GetFloat("Forward"), walking);
}

TEST_F(HumanTest, PathsGivenToTheFollower) {
    Build(glm::vec3(2, 1, 2));
    Human& h = record();
    Scene& s = parts.root->scene();
    std::vector<Ref<Transform>> three{MakePoint(s, "A", {1, 0, 0}).transform(),
                                      MakePoint(s, "B", {2, 0, 0}).transform(),
                                      MakePoint(s, "C", {3, 0, 0}).transform()};
    // Kept to show that handing over a path does not yet steer the agent. GoPlayer below differs:
    // it replaces the three points with one and sets the destination at once.
    glm::vec3 destinationBefore = parts.agent->destination();
    h.SetMeshAIPath(three);
    EXPECT_EQ(parts.ai->GetFixedLength(), 3);
    EXPECT_TRUE(parts.ai->run);
    EXPECT_EQ(parts.ai->paths()[2].transform.get(), three[2].get());
    EXPECT_EQ(parts.ai->paths()[1].intervalTime, 0);
    EXPECT_EQ(parts.agent->destination(), destinationBefore);

    h.GoPlayer();
    ASSERT_EQ(parts.ai->GetFixedLength(), 1);
    EXPECT_EQ(parts.ai->paths()[0].transform.get(), &parts.player->transform());
    EXPECT_EQ(parts.ai->paths()[0].intervalTime, 0.5f);
    EXPECT_TRUE(parts.ai->run);
    // Height is left out because the mosquito hovers at 1 while the destination lies on the floor.
    EXPECT_NEAR(
        glm::distance(glm::vec2(parts.agent->destination().x, parts.agent->destination().z), glm::vec2(2, 2)),
        0, 0.1f);

    h.StopMove();
    EXPECT_FALSE(parts.ai->run);
    EXPECT_TRUE(parts.agent->isStopped);
}

TEST_F(HumanTest, SightRayMeetsTheMosquitoUnlessSomethingIsInBetween) {
    Build(glm::vec3(0, 1.6f, 3));
    Human& h = record();
    h.SetFindPlayer(true);
    h.LookPlayer();
    EXPECT_TRUE(h.lookPlayer());
    EXPECT_TRUE(h.lastFindPlayer());

    SceneObject& wall = parts.root->scene().CreateObject("Wall");
    wall.transform().SetPosition({0, 1.6f, 1.5f});
    // A thin wall halfway between her and the mosquito, which is 3 units away, so the ray has to
    // meet the wall first.
    wall.AddComponent<BoxCollider>().size = {2, 2, 0.1f};
    h.SetFindPlayer(false);
    h.LookPlayer();
    EXPECT_FALSE(h.lookPlayer());
    EXPECT_FALSE(h.lastFindPlayer());

    PutPlayer({0, 1.6f, 12}); // beyond the 10-unit sight ray
    // With the wall out of the way, distance alone can explain why she sees nothing.
    wall.SetActive(false);
    h.LookPlayer();
    EXPECT_FALSE(h.lookPlayer());
}

TEST_F(HumanTest, MissingPartsAreLoggedOnceAndSkipped) {
    std::vector<std::string> lines;
    // Installed before the scene loads, so faults logged during the first frames are caught as
    // well.
    LogSink previous = SetLogSink([&](std::string_view line) { lines.emplace_back(line); });
    WomanDouble* bare = nullptr;
    NavMeshAI* follower = nullptr;
    Load([&](Scene& s) {
        SceneObject& o = s.CreateObject("Bare");
        bare = &o.AddComponent<WomanDouble>();
        follower = &o.AddComponent<NavMeshAI>(); // no agent set
    });
    // Several frames give a fault the chance to be logged again, which the counts below would
    // reveal.
    Frame(3);
    Human& h = bare->record;
    h.Move();
    h.LookPlayer();
    EXPECT_FALSE(h.AttackPlayer());
    h.GoPlayer();
    h.SetMeshAIPath({});
    h.BeAttack(1);
    follower->ExecutionPath(0);
    follower->ExecutionNextPath();
    Frame();
    // The sink holds a reference to the local lines, so it must be taken out before this function
    // ends.
    SetLogSink(previous);
    int human = 0, path = 0;
    std::set<std::string> pathFaults;
    for (const std::string& line : lines) {
        // rfind with position 0 can match only at the start of the line, so this adds 1 for a line
        // that begins with "Human:".
        human += line.rfind("Human:", 0) == 0;
        if (line.rfind("NavMeshAI", 0) == 0) {
            ++path;
            pathFaults.insert(line);
        }
    }
    EXPECT_EQ(human, 1);
    EXPECT_GE(path, 1);
    // The set drops duplicates, so equal sizes mean that no fault was logged twice. Several
    // different faults are allowed.
    EXPECT_EQ(path, static_cast<int>(pathFaults.size())); // each of the follower's faults once
    EXPECT_EQ(bare->hp(), 99);                            // the record's 100, less the sting
}

TEST(HumanRecordTest, LoadsTheWomanDataFile) {
    Human h = Human::Load("content/data/woman.json");
    EXPECT_GT(h.settings.hp, 0);
    EXPECT_GT(h.settings.walkSpeed, 0.5f);
    EXPECT_LT(h.settings.walkSpeed, 2.0f);
    // She turns within attackDis and reaches within targetDis. Were targetDis the larger, she
    // could reach a mosquito at a range where she no longer turns toward it.
    EXPECT_GE(h.settings.attackDis, h.settings.targetDis);
}

TEST(HumanRecordTest, BadDataFilesNameTheFileAndField) {
    auto path = std::filesystem::temp_directory_path() /
                ("nightbite_bad_human_" + std::to_string(getpid()) + ".json");
    // The rows cover text in place of a number, a fraction for whole hit points, refused keys and
    // a file that breaks off. The last has no field to blame, so its message names the syntax
    // problem.
    struct Case {
        const char* text;
        const char* mentions;
    } cases[] = {{R"({"walkSpeed": "fast"})", "walkSpeed"},
                 {R"({"hp": 1.5})", "hp"},
                 {R"({"sight": 3})", "sight"},
                 {R"({"sleep": true})", "sleep"}, // run-time state is not in the file
                 {R"({"hp": )", "not valid JSON"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::ofstream(path) << c.text;
        try {
            Human::Load(path.string());
            ADD_FAILURE() << "loaded";
        } catch (const FieldError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(path.filename().string()), std::string::npos) << e.what();
        }
    }
    std::filesystem::remove(path);
    // A missing file is reported with the same exception type as bad contents, so callers need
    // just one handler.
    EXPECT_THROW(Human::Load("content/data/no-such-file.json"), FieldError);
}

} // namespace
