/*
 * Drives the mosquito's manager through small scenes and checks blood draws, hit points, stings,
 * being hunted and carrying items. A test builds its scene with Load, calls the manager directly,
 * and moves time on with Frames or HoldButton. Because aiming is worked out while a frame runs,
 * tests that draw blood or pick something up run one frame between Load and the first action.
 * HoldButton runs a frame and then calls Smoking, so n calls stand for n frames of drawing. The
 * timing tests step by kQuarter, which lets them check the last frame before a limit and the first
 * one past it.
 */
#include <climits>

#include "game/tasks/HoldItme.h"
#include "tests/game/player/PlayerTestScene.h"

namespace nb::test {
namespace {

// Frames of 0.25 s add up exactly, so "strictly after" can be tested at the boundary.
constexpr float kQuarter = 0.25f;

// Load places the arm so that its near surface, not its centre, lies at the given distance.
// Surfaces at 3 and 4.9 cm are found and one at 5.2 cm is not, which brackets the reach without
// testing the exact boundary. Each Load builds a new scene and points the fixture's members at the
// new objects.
TEST_F(PlayerTest, MouthFindsSkinWithinFiveCentimetres) {
    for (float distance : {0.03f, 0.049f}) {
        Load(distance);
        Frames(1);
        EXPECT_TRUE(manager->aim) << distance;
    }
    Load(0.052f);
    Frames(1);
    EXPECT_FALSE(manager->aim);
}

TEST_F(PlayerTest, DrawCompletesStrictlyAfterSmokingTime) {
    Load();
    UseTasks();
    manager->SetHp(50);
    manager->maxHp = 100;
    // Smoking does nothing until a frame has found the skin, so this frame must come before it.
    Frames(1, kQuarter);
    manager->Smoking();
    HoldButton(60, kQuarter); // 15 s: not more than smokingTime yet
    EXPECT_FLOAT_EQ(manager->staSmokingTime, 15);
    EXPECT_EQ(manager->hp(), 50);
    // The tasks keep the order of the fixture's list: index 0 is the arm, index 1 the leg.
    EXPECT_EQ(tasks->taskings[0].count, 0);
    EXPECT_TRUE(manager->upCamera->object().activeSelf());
    // The 61st quarter brings the draw to 15.25 s, the first value above 15. It heals 5, counts
    // once for the arm and sets the timer back to 0 rather than carrying over the extra 0.25 s.
    HoldButton(1, kQuarter);
    EXPECT_EQ(manager->hp(), 55);
    EXPECT_EQ(manager->staSmokingTime, 0);
    EXPECT_EQ(tasks->taskings[0].count, 1); // the arm's task
    EXPECT_EQ(tasks->taskings[1].count, 0);
    // The next cycle starts at once on the same skin.
    HoldButton(61, kQuarter);
    EXPECT_EQ(manager->hp(), 60);
    EXPECT_EQ(tasks->taskings[0].count, 2);
}

// The part is changed on the same HumanSkin component, so the collider and the aim stay as they
// were and only the blood type can cause the restart.
TEST_F(PlayerTest, ADrawCountsForThePartItIsDrawnFrom) {
    Load();
    UseTasks();
    std::vector<BloodType> started;
    Connection heard = manager->drawStarted.Connect([&started](BloodType part) { started.push_back(part); });
    Frames(1, kQuarter);
    manager->Smoking();
    HoldButton(40, kQuarter); // 10 s on her arm
    // The mouth slips onto her leg: the draw starts over there and counts for it.
    arm->GetComponent<HumanSkin>()->bloodType = BloodType::Leg;
    // By now 20 s have been held in all, more than one draw needs, yet neither task has counted:
    // the 10 s spent on the arm were dropped at the change.
    HoldButton(40, kQuarter);
    EXPECT_EQ(tasks->taskings[0].count, 0);
    EXPECT_EQ(tasks->taskings[1].count, 0);
    // 40 + 21 = 61 quarters since the change, 15.25 s, which completes the leg's draw.
    HoldButton(21, kQuarter);
    EXPECT_EQ(tasks->taskings[0].count, 0);
    EXPECT_EQ(tasks->taskings[1].count, 1);
    // Smoking is called after each frame, yet drawStarted fires once per part and not once per
    // call.
    EXPECT_EQ(started, (std::vector<BloodType>{BloodType::Arm, BloodType::Leg}));
}

TEST_F(PlayerTest, ReleasingTheButtonLosesThePartialDraw) {
    Load();
    glm::vec3 cameraHome = manager->backCamera->transform().localPosition();
    Frames(1);
    manager->Smoking();
    // 30 frames of 0.02 s give about 0.6 s, well short of a full draw.
    HoldButton(30);
    EXPECT_GT(manager->staSmokingTime, 0.5f);
    // The camera eases back while drawing, but stays near the mosquito.
    float backed = glm::distance(manager->backCamera->transform().localPosition(), cameraHome);
    EXPECT_GT(backed, 0.05f);
    EXPECT_LT(backed, 0.3f);
    manager->StopSmoking();
    Frames(1);
    EXPECT_FALSE(manager->inSmoking);
    EXPECT_EQ(manager->staSmokingTime, 0);
    EXPECT_EQ(manager->backCamera->transform().localPosition(), cameraHome);
    EXPECT_FALSE(manager->upCamera->object().activeSelf());
    EXPECT_FALSE(controller->animator->GetBool("Smoking"));
}

struct HealCase {
    int hp, maxHp, expected;
};

class HealTest : public PlayerTest, public ::testing::WithParamInterface<HealCase> {};

// With smokingTime at 0.5 s, two quarters only equal the limit and the third passes it, so three
// held frames complete exactly one draw.
TEST_P(HealTest, EachDrawHealsFiveUpToMaxHp) {
    Load();
    manager->maxHp = GetParam().maxHp;
    manager->SetHp(GetParam().hp);
    manager->smokingTime = 0.5f;
    Frames(1, kQuarter);
    manager->Smoking();
    HoldButton(3, kQuarter);
    EXPECT_EQ(manager->hp(), GetParam().expected);
}

// The cases cover a heal cut off at maxHp (8 + 5 gives 10), a whole heal (3 + 5 = 8) and full
// health. The last starts at INT_MAX - 2, where a plain + 5 would overflow an int; the result must
// stop at INT_MAX.
INSTANTIATE_TEST_SUITE_P(Heal, HealTest,
                         ::testing::Values(HealCase{8, 10, 10}, HealCase{3, 10, 8}, HealCase{10, 10, 10},
                                           HealCase{96, 100, 100}, HealCase{INT_MAX - 2, INT_MAX, INT_MAX}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// Subtracting INT_MIN from a positive int overflows, so the manager has to limit the result
// without that happening. Such a hit acts as a huge heal and ends at maxHp, just as 9 - (-5) = 14
// ends at 10. Each case loads a new scene, so a death in one does not reach the next.
TEST_F(PlayerTest, HitsSaturateAndKeepHitPointsWithinZeroAndMaxHp) {
    struct Case {
        int hp, maxHp, damage, expected;
        bool dead;
    } cases[] = {
        {10, 10, 3, 7, false},         {10, 10, 10, 0, true},
        {10, 10, INT_MAX, 0, true},    {10, 10, INT_MIN, 10, false}, // once drove hp to -2147483548
        {1, 100, INT_MIN, 100, false}, {5, 10, -3, 8, false},        // a negative hit heals, up to maxHp
        {9, 10, -5, 10, false},
    };
    for (const Case& c : cases) {
        Load();
        manager->maxHp = c.maxHp;
        manager->SetHp(c.hp);
        manager->BeAttack(c.damage);
        EXPECT_EQ(manager->hp(), c.expected) << c.hp << " - " << c.damage;
        EXPECT_EQ(manager->dead(), c.dead) << c.hp << " - " << c.damage;
    }
}

TEST_F(PlayerTest, DrawRunsOnThroughAFrameOfNothingButEndsOnOtherThings) {
    SceneObject* chair = nullptr;
    Load(0.04f, [&](Scene& scene) {
        chair = &scene.CreateObject("Chair");
        // The chair's near face is at 2.5 cm, in front of the arm at 4 cm, so once active it is
        // what the mouth's ray meets first.
        chair->transform().SetPosition({0, 0, 0.03f});
        chair->AddComponent<BoxCollider>().size = glm::vec3(0.01f);
        chair->SetActive(false);
    });
    Frames(1);
    manager->Smoking();
    HoldButton(5);
    arm->SetActive(false); // the ray meets nothing: the draw goes on
    HoldButton(5);
    EXPECT_TRUE(manager->inSmoking);
    // Ten held frames make about 0.2 s. Had the timer paused while the arm was gone, it would show
    // only about 0.1 s, so the bound of 0.15 tells the two apart.
    EXPECT_GT(manager->staSmokingTime, 0.15f);
    arm->SetActive(true);
    chair->SetActive(true); // something that is not her skin
    Frames(1);
    EXPECT_FALSE(manager->inSmoking);
    EXPECT_EQ(manager->staSmokingTime, 0);
}

// The cooldown is one second, counted from the scene's start and then from the last sting, hit or
// miss. Unlike the draw, it is over at exactly one second.
TEST_F(PlayerTest, StingCooldownStartsEvenOnAMiss) {
    Load(0.06f); // out of the mouth's reach, within the sting's
    auto& victim = *woman->GetComponent<Victim>();
    manager->attack = 3;
    Frames(4, kQuarter); // the scene started at 0.25 s; 1 s now
    manager->Attack();
    EXPECT_TRUE(victim.hits.empty());
    Frames(1, kQuarter);
    manager->Attack(); // a whole second after the start
    EXPECT_EQ(victim.hits, std::vector<int>{3});
    // At 6 cm the arm is beyond the 5 cm at which a frame finds skin, so the aim seen here comes
    // from the sting itself.
    EXPECT_TRUE(manager->aim);
    EXPECT_TRUE(manager->attackEffectAnima->GetCurrentStateInfo(0).IsName("AttackEffect"));
    manager->Attack();
    EXPECT_EQ(victim.hits.size(), 1u);
    Frames(4, kQuarter);
    player->transform().SetEulerAngles({0, 180, 0});
    manager->Attack(); // a miss
    Frames(2, kQuarter);
    player->transform().SetEulerAngles({0, 0, 0});
    manager->Attack(); // half a second after the miss: still cooling down
    EXPECT_EQ(victim.hits.size(), 1u);
    // Together with the two frames before, this makes a full second since the miss. The refused
    // sting in between did not restart the cooldown. Two hits of 3 leave the victim at 100 - 6 =
    // 94.
    Frames(2, kQuarter);
    manager->Attack();
    EXPECT_EQ(victim.hits.size(), 2u);
    EXPECT_EQ(victim.hp(), 94);
}

TEST_F(PlayerTest, EscapesAfterThreeThenFourToThirteenSeconds) {
    Load(-1);
    Frames(1, kQuarter);
    // The same seed is set twice: first to read the two growths in advance, then so that the
    // manager draws the same numbers. This holds only while nothing else takes a random number in
    // between. Range leaves out its upper end, so a growth is 1 to 10 and the second hunt lasts 4
    // to 13 s.
    Random::InitState(7);
    int firstGrowth = Random::Range(1, 11);
    int secondGrowth = Random::Range(1, 11);
    Random::InitState(7);

    manager->Found();
    Frames(11, kQuarter);
    EXPECT_TRUE(manager->beFind);
    Frames(1, kQuarter); // 3 s of chase
    EXPECT_FALSE(manager->beFind);
    EXPECT_TRUE(manager->flee);
    EXPECT_EQ(manager->fleeTime, 3.0f + firstGrowth);
    ASSERT_GE(manager->fleeTime, 4);
    ASSERT_LE(manager->fleeTime, 13);

    // Found again half way: the count starts over.
    manager->Found();
    // Two seconds is less than the shortest possible hunt here, 4 s, so the second Found surely
    // comes while the chase is still on.
    Frames(8, kQuarter);
    manager->Found();
    int quarters = static_cast<int>(manager->fleeTime / kQuarter);
    Frames(quarters - 1, kQuarter);
    EXPECT_TRUE(manager->beFind);
    EXPECT_FALSE(manager->flee);
    Frames(1, kQuarter);
    EXPECT_FALSE(manager->beFind);
    // Found was called three times but only two growths were added: the time grows on an escape,
    // not on being found.
    EXPECT_EQ(manager->fleeTime, 3.0f + firstGrowth + secondGrowth);
}

TEST_F(PlayerTest, HuntsGrowNoLongerThanTheLevelAllows) {
    Load(-1);
    Frames(1, kQuarter);
    manager->maxFleeTime = 5;
    // Each escape adds at least 1 s to the initial 3 s, so two are enough to reach the limit of 5
    // whatever the random numbers are. The later hunts check that it stays there.
    for (int hunt = 0; hunt < 4; ++hunt) {
        manager->Found();
        Frames(static_cast<int>(manager->fleeTime / kQuarter) + 1, kQuarter);
        EXPECT_TRUE(manager->flee);
    }
    EXPECT_EQ(manager->fleeTime, 5.0f);
}

TEST_F(PlayerTest, FatalHitDiesOnce) {
    Load(-1);
    Frames(1);
    int deaths = 0;
    Connection heard = manager->died.Connect(*manager, [&deaths] { ++deaths; });
    manager->SetHp(4);
    manager->BeAttack(3);
    EXPECT_EQ(manager->hp(), 1);
    EXPECT_FALSE(manager->dead());
    EXPECT_TRUE(controller->animator->GetCurrentStateInfo(0).IsName("BeAttack"));
    manager->BeAttack(1);
    EXPECT_EQ(manager->hp(), 0);
    EXPECT_TRUE(manager->dead());
    // A hit after death must neither take hp below 0 nor raise died again.
    manager->BeAttack(5);
    EXPECT_EQ(manager->hp(), 0);
    Frames(90); // its fall plays through
    EXPECT_EQ(deaths, 1);
}

TEST_F(PlayerTest, HitInTaskModeKnocksTheMosquitoOffTheSkin) {
    Load();
    Frames(1);
    manager->Smoking();
    HoldButton(5);
    glm::vec3 backedAway = manager->backCamera->transform().localPosition();
    manager->BeAttack(1);
    EXPECT_FALSE(manager->inSmoking);
    EXPECT_FALSE(controller->animator->GetBool("Smoking"));
    // The camera stays where the draw took it until the next end of a draw.
    EXPECT_EQ(manager->backCamera->transform().localPosition(), backedAway);
}

// The checks follow BeWave with no frame in between, because the arm is still in front of the
// mouth and a new frame could find it again.
TEST_F(PlayerTest, SwatOffTheSkinEndsTheDrawAndBringsTheCameraHome) {
    Load();
    glm::vec3 cameraHome = manager->backCamera->transform().localPosition();
    Frames(1);
    manager->Smoking();
    HoldButton(5);
    manager->BeWave();
    EXPECT_FALSE(manager->inSmoking);
    EXPECT_FALSE(manager->aim);
    EXPECT_EQ(manager->findHumanSkin.get(), nullptr);
    EXPECT_EQ(manager->backCamera->transform().localPosition(), cameraHome);
    manager->Smoking(); // needs the skin found again first
    EXPECT_FALSE(manager->inSmoking);
}

TEST_F(PlayerTest, ClickPicksUpAndDropsAnItem) {
    SceneObject* cup = nullptr;
    Load(-1, [&](Scene& scene) {
        cup = &scene.CreateObject("Cup");
        cup->tag = "Hold";
        cup->transform().SetPosition({0, 0, 0.035f});
        cup->AddComponent<BoxCollider>().size = glm::vec3(0.01f);
        Rigidbody& rig = cup->AddComponent<Rigidbody>();
        // Without gravity the cup stays on the mouth's line until it is clicked.
        rig.useGravity = false;
        cup->AddComponent<HoldItme>().rig = rig;
    });
    Frames(1);
    ASSERT_TRUE(manager->findHoldItme);
    manager->OtherOperation();
    Frames(1);
    auto& item = *cup->GetComponent<HoldItme>();
    EXPECT_TRUE(item.hold);
    EXPECT_EQ(cup->transform().parent(), &manager->hold->transform());
    EXPECT_EQ(cup->GetComponent<Rigidbody>(), nullptr);
    manager->OtherOperation();
    Frames(1);
    EXPECT_FALSE(item.hold);
    EXPECT_EQ(cup->transform().parent(), nullptr);
    // Picking up removes the cup's Rigidbody and dropping adds one. The new body has gravity on,
    // although the original had it off, so the cup can fall.
    ASSERT_NE(cup->GetComponent<Rigidbody>(), nullptr);
    EXPECT_TRUE(cup->GetComponent<Rigidbody>()->useGravity);
}

TEST_F(PlayerTest, ClickDropsTheCarriedItemWhereverTheMouthPoints) {
    SceneObject* cup = nullptr;
    Load(-1, [&](Scene& scene) {
        cup = &scene.CreateObject("Cup");
        cup->tag = "Hold";
        cup->transform().SetPosition({0, 0, 0.035f});
        cup->AddComponent<BoxCollider>().size = glm::vec3(0.01f);
        Rigidbody& rig = cup->AddComponent<Rigidbody>();
        rig.useGravity = false;
        cup->AddComponent<HoldItme>().rig = rig;
    });
    Frames(1);
    manager->OtherOperation();
    Frames(1);
    auto& item = *cup->GetComponent<HoldItme>();
    ASSERT_TRUE(item.hold);
    // Carried a little below the mouth's line: the aim no longer meets it.
    cup->transform().SetLocalPosition(cup->transform().localPosition() + glm::vec3(0, -0.02f, 0));
    Frames(1);
    ASSERT_FALSE(manager->aim);
    manager->OtherOperation();
    Frames(1);
    EXPECT_FALSE(item.hold);
    EXPECT_EQ(cup->transform().parent(), nullptr);
}

// The skin is in reach and aimed at, so a draw would be possible. The two frames after the click
// would also reveal one that started late.
TEST_F(PlayerTest, ClickNeverStartsADraw) {
    Load();
    Frames(1);
    manager->OtherOperation();
    Frames(2);
    EXPECT_FALSE(manager->inSmoking);
    EXPECT_TRUE(manager->aim);
}

} // namespace
} // namespace nb::test
