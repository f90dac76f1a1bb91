// The woman as the levels build her (her model, controller, bag and can), on a bare floor with
// her bed's marker, the level controller and a mosquito: her start, stings, fights, sleep.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "content/woman/WomanLevel.h"
#include "content/woman/WomanPrefab.h"
#include "engine/anim/Animator.h"
#include "engine/anim/LookAtIK.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/levelflow/GameManager.h"
#include "game/player/PlayerManager.h"
#include "game/shared/AudioManager.h"
#include "game/woman/Bag.h"
#include "game/woman/ChangingFace.h"
#include "game/woman/HandSwat.h"
#include "game/woman/HumanWeapon.h"
#include "game/woman/Insecticide.h"
#include "game/woman/NavMeshAI.h"
#include "game/woman/Spray.h"
#include "game/woman/Woman.h"

using namespace nb;
using State = Woman::State;

namespace {

// Load takes this as an aggregate, so tests fill the fields by position: mode, mosquito, bag,
// tune. Keep that order when adding a field. An empty {} means Task mode with the mosquito at (0,
// 1, 4) and her usual bag.
struct LevelSetup {
    GameMode mode = GameMode::Task;
    glm::vec3 mosquitoAt{0, 1, 4};
    bool emptyBag = false;
    std::function<void(Woman&)> tune; // editor values, before she starts
};

// Handles into the scene loaded last. The scene builder fills them at its end, so a second Load
// within a test points them all at the new objects.
struct Level {
    Ref<Woman> woman;
    Ref<SceneObject> mosquito;
    Ref<PlayerManager> player;
    Ref<Animator> animator;
    Ref<NavAgent> agent;
    Ref<Transform> bed;
    Ref<AudioManager> audio;
};
// Lives outside the fixture because the registered scene builder writes it, while the fixture's
// helpers only read it. It is meaningful only after a Load.
Level level;

// A test calls Load, steps simulated frames with Frames, Seconds or FramesUntil, then reads her
// through W() and the rest through level. Time moves only by the frame lengths passed in, so
// results do not depend on how fast the machine is.
class WomanTest : public ::testing::Test {
protected:
    // Clock, scene and random sequence start the same whichever test ran before. A test that needs
    // particular draws seeds again itself.
    void SetUp() override {
        Time::Reset();
        SceneManager::Shutdown();
        Random::InitState(7);
    }
    void TearDown() override { SceneManager::Shutdown(); }

    // The builder captures setup by value because it stays registered after this call has returned
    // and its argument is gone.
    void Load(LevelSetup setup) {
        SceneManager::Register("WomanTest", [setup](Scene& scene) {
            SceneObject& floor = scene.CreateObject("Floor");
            // The box is 0.1 thick, so its centre at -0.05 puts the walking surface at y = 0, the
            // height of the woman and the markers. It reaches from -6 to 6 along x and z.
            floor.transform().SetPosition({0, -0.05f, 0});
            floor.AddComponent<BoxCollider>().size = {12, 0.1f, 12};
            floor.AddComponent<NavMeshSource>().kind = NavSourceKind::Walkable;
            SceneObject& bed = scene.CreateObject("sleepPath");
            bed.transform().SetPosition({-2, 0, 0});
            level.audio = scene.CreateObject("AudioManager").AddComponent<AudioManager>();

            SceneObject& root = scene.Instantiate(BuildWoman, nullptr);
            Human record;
            record.settings.hp = 40;
            record.settings.walkSpeed = 1.1f;
            Woman& woman = AddWomanBehaviour(root, record);
            // Has to happen before the first frame, because the bag makes its items when it
            // starts.
            if (setup.emptyBag) root.GetComponent<Bag>()->SetPlacements({});
            root.transform().SetPosition({0, 0, 0});
            // Runs after the record and the position are set, so a test can override either, and
            // before the first frame, so her start already sees the changed values.
            if (setup.tune) setup.tune(woman);

            SceneObject& mosquito = scene.CreateObject("Mosquito");
            mosquito.tag = "Player";
            mosquito.transform().SetPosition(setup.mosquitoAt);
            auto& body = mosquito.AddComponent<Rigidbody>();
            // Without gravity and kinematic, the mosquito hovers where the test put it instead of
            // falling to the floor.
            body.useGravity = false;
            body.isKinematic = true;
            auto& capsule = mosquito.AddComponent<CapsuleCollider>();
            capsule.radius = 0.05f;
            capsule.height = 0.2f;
            auto& player = mosquito.AddComponent<PlayerManager>();
            player.maxHp = 100;
            player.SetHp(100);
            player.fleeTime = 1000;

            // Created last because it refers to the woman, the mosquito and the markers. It is
            // complete before the first frame, when the components start.
            auto& game = scene.CreateObject("GameManager").AddComponent<GameManager>();
            game.level = 0;
            game.gameMode = setup.mode;
            game.player = mosquito;
            game.woman = root;
            game.routeMarkers["sleepPath"] = bed.transform();
            SceneObject& bath = scene.CreateObject("toBathPath");
            bath.transform().SetPosition({2, 0, -2});
            game.routeMarkers["toBathPath"] = bath.transform();
            SceneObject& shower = scene.CreateObject("toShowerPath");
            shower.transform().SetPosition({2, 0, 2});
            game.routeMarkers["toShowerPath"] = shower.transform();

            level.woman = woman;
            level.mosquito = mosquito;
            level.player = player;
            // The animator sits on the model, which must stay the first child of her root for this
            // lookup to work.
            level.animator = root.transform().GetChild(0)->object().GetComponent<Animator>();
            level.agent = root.GetComponent<NavAgent>();
            level.bed = bed.transform();
        });
        // The builder has run when this returns, so level is filled, but no frame has passed.
        // Tests therefore run at least one frame before they look at her state.
        SceneManager::LoadSceneNow("WomanTest");
    }
    void Frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) SceneManager::RunFrame(dt);
    }
    // Adding 0.5 rounds to the nearest frame, so a product that lands just under a whole number
    // does not lose one: 1.5 s gives 90 frames, 3.1 s gives 186.
    void Seconds(float s) { Frames(static_cast<int>(s * 60 + 0.5f)); }
    // Tests the condition before each frame and once more after the last, so a condition that
    // already holds costs no frame and one met by the final frame still counts.
    bool FramesUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }
    Woman& W() { return *level.woman; }
    // The collider of her bare hand. It is a trigger only while the hand is armed, which makes
    // isTrigger a check on arming and disarming.
    Collider& Hand() { return *W().handWeapon->GetComponent<Collider>(); }
    IHumanWeapon& Use(SceneObject& o) { return *o.GetComponent<IHumanWeapon>(); }
};

// Each mode gets a scene of its own and a single frame, so what is checked is the outcome of her
// start, not of later behaviour.
TEST_F(WomanTest, StartsByModeWithHerBodyRecordAndEndurance) {
    struct Case {
        GameMode mode;
        State state;
        bool beFind;
        // Battle takes the record's 40 hit points as her maximum as well; Task leaves the maximum
        // at 0, although her current hit points are 40 in both.
        int maxHp;
    } cases[] = {{GameMode::Task, State::GoBed, false, 0}, {GameMode::Battle, State::GoPlayer, true, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Load({c.mode, {0, 1, 6}, false, [](Woman& w) { w.handAttack = 3; }});
        Frames(1);
        EXPECT_EQ(W().state, c.state);
        EXPECT_EQ(W().hp(), 40);
        EXPECT_EQ(W().maxHp, c.maxHp);
        EXPECT_EQ(level.player->beFind, c.beFind);
        // The 3 was set on the woman before she started, so finding it on the hand's weapon shows
        // that her start passes it on.
        EXPECT_EQ(W().handWeapon->GetComponent<HumanWeapon>()->attack, 3);
        EXPECT_TRUE(W().bag);
        EXPECT_TRUE(W().changingFace);
        // The endurance count and time are drawn at random, so only their ranges, 3 to 5 and 3 to
        // 6 with both ends included, can be checked.
        EXPECT_GE(W().enduranceCount, 3);
        EXPECT_LE(W().enduranceCount, 5);
        EXPECT_GE(W().enduranceTime, 3);
        EXPECT_LE(W().enduranceTime, 6);
        if (c.mode == GameMode::Task) {
            EXPECT_LT(glm::distance(level.agent->destination(), level.bed->position()), 0.1f);
        }
    }
}

TEST_F(WomanTest, StingsLowerHitPointsToZeroAtMostAndKillHerOnce) {
    struct Case {
        // The result is held between 0 and INT_MAX: 3 - 5 = -2 becomes 0, and 40 - INT_MIN, which
        // does not fit an int, becomes INT_MAX.
        int hp, attack, hpAfter;
        State state;
    } cases[] = {{1, 1, 0, State::Dead},
                 {40, 3, 37, State::GoPlayer},
                 {40, INT_MAX, 0, State::Dead},
                 {40, INT_MIN, INT_MAX, State::GoPlayer}, // saturates instead of wrapping round
                 {3, 5, 0, State::Dead}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hp) + " - " + std::to_string(c.attack));
        Load({GameMode::Battle});
        Frames(1);
        W().SetHp(c.hp);
        W().BeAttack(c.attack);
        EXPECT_EQ(W().hp(), c.hpAfter);
        // Checked with no frame in between: BeAttack itself sets the state. The animation and the
        // agent follow in the frames run below.
        EXPECT_EQ(W().state, c.state);
        if (c.state != State::Dead) continue;
        Frames(2);
        EXPECT_TRUE(level.animator->GetCurrentStateInfo(0).IsName("Dead"));
        EXPECT_FALSE(level.agent->enabled());
        // Restoring hit points does not revive her. Starting from 5 makes an accepted sting
        // visible, as it would leave 4.
        W().SetHp(5);
        W().BeAttack(1); // ignored once she is dead
        EXPECT_EQ(W().hp(), 5);
    }
}

// Follows the hand through its whole use: armed on noticing the mosquito, swinging while it is in
// reach, and put down again once it is lost.
TEST_F(WomanTest, WithTheHandSheGuardsSwingsOncePerSwingAndDisarmsOnLosingTheMosquito) {
    // In front of her right shoulder, within her arm's reach.
    Load({GameMode::Battle, {0.15f, 1.3f, 0.4f}, false, [](Woman& w) { w.useHand = true; }});
    Frames(1);
    // The index -1 stands for the hand; items from the bag count from 0.
    EXPECT_EQ(W().useWeaponIndex, -1);
    EXPECT_EQ(W().weapon.get(), W().handWeapon.get());
    EXPECT_TRUE(Hand().isTrigger);
    EXPECT_FLOAT_EQ(W().human()->settings.attackDis, 1);
    EXPECT_FLOAT_EQ(W().human()->settings.targetDis, 0.9f);
    EXPECT_FLOAT_EQ(level.animator->GetLayerWeight(2), 1);

    // Within reach for two seconds: the swing loops every 0.7 s and is heard once per swing.
    Seconds(2);
    EXPECT_FLOAT_EQ(level.animator->GetLayerWeight(1), 1);
    EXPECT_TRUE(Use(*W().handWeapon).use());
    // Two seconds hold 2 / 0.7, or nearly 3, swings. The range of 2 to 4 allows for when the first
    // begins, yet fails if the sound were to play on each of the 120 frames.
    EXPECT_GE(W().swingsHeard(), 2);
    EXPECT_LE(W().swingsHeard(), 4);

    level.player->Fill(); // the mosquito got away
    Frames(1);
    // One frame is enough to undo everything the hand switched on: the weapon reference, the
    // trigger, the use flag and the three arm layers. She also has her new destination by then.
    EXPECT_FALSE(W().weapon);
    EXPECT_FALSE(Hand().isTrigger);
    EXPECT_FALSE(Use(*W().handWeapon).use());
    EXPECT_EQ(W().state, State::GoBed);
    for (int layer : {1, 2, 3}) EXPECT_FLOAT_EQ(level.animator->GetLayerWeight(layer), 0) << layer;
    EXPECT_LT(glm::distance(level.agent->destination(), level.bed->position()), 0.1f);
}

// Within 0.9 m but where her hand cannot reach (at her knees, or an arm's length past her shoulder)
// she does not swing at the air: she comes closer instead.
TEST_F(WomanTest, WithTheHandSheSwingsOnlyAtWhatHerHandReaches) {
    // Measured along the floor from her start at the origin, the points are 0.5 m and about 0.81 m
    // away, both inside the hand's target distance of 0.9. Distance alone would let her swing.
    for (glm::vec3 at : {glm::vec3(0, 0.4f, 0.5f), glm::vec3(-0.3f, 1.3f, 0.75f)}) {
        SCOPED_TRACE(at.x + at.y + at.z);
        Load({GameMode::Battle, at, false, [](Woman& w) { w.useHand = true; }});
        // Long enough for two swings of 0.7 s, so a wrongly started one would show in the counts
        // below.
        Seconds(1.5f);
        EXPECT_FALSE(Use(*W().handWeapon).use());
        EXPECT_EQ(W().swingsHeard(), 0);
        EXPECT_EQ(W().GetComponent<HandSwat>()->swats(), 0);
        SceneManager::Shutdown();
    }
}

// What she draws is random, so several seeds are tried. With nothing in the bag, each must end
// with the hand and the hand's distance.
TEST_F(WomanTest, ABagWithoutTheDrawnItemLeavesHerTheHand) {
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        Load({GameMode::Battle, {0, 1, 3}, true});
        // Seeded after loading, so that building the scene uses up none of the sequence and her
        // first frame draws from its beginning.
        Random::InitState(seed);
        Frames(1);
        EXPECT_EQ(W().useWeaponIndex, -1);
        EXPECT_EQ(W().weapon.get(), W().handWeapon.get());
        EXPECT_FLOAT_EQ(W().human()->settings.targetDis, 0.9f);
    }
}

TEST_F(WomanTest, TheCanSheStillHoldsSpraysPuffsASecondApartThatHurtAndVanish) {
    Load({GameMode::Battle, {0.3f, 1.2f, 0.6f}});
    // The can from a spray in bed is still in her hand when she notices the mosquito: she keeps it.
    SceneManager::RunFrame(0); // starts everything; the bag fills
    // Item 0 is the can. Weapon and index are then set together, since the pair is what tells her
    // which item she holds.
    SceneObject* can = W().bag->GetItem(0);
    ASSERT_NE(can, nullptr);
    W().weapon = can;
    W().useWeaponIndex = 0;
    Frames(1);
    EXPECT_EQ(W().weapon.get(), can);
    EXPECT_EQ(W().useWeaponIndex, 0);
    // The can's own target distance, as opposed to the hand's 0.9, so her distances follow the
    // weapon she kept.
    EXPECT_FLOAT_EQ(W().human()->settings.targetDis, 1);

    auto* insecticide = can->GetComponent<Insecticide>();
    ASSERT_TRUE(FramesUntil([&] { return insecticide->puffsFired() >= 1; }, 3 * 60));
    EXPECT_TRUE(level.animator->GetCurrentStateInfo(3).IsName("StandAttack"));
    EXPECT_FLOAT_EQ(level.animator->GetLayerWeight(3), 1);
    // Taken in the frame of the first puff. The gap to the second may be off by 0.05 s, which is
    // three frames.
    float first = Time::time;
    ASSERT_TRUE(FramesUntil([&] { return insecticide->puffsFired() >= 2; }, 2 * 60));
    EXPECT_NEAR(Time::time - first, 1, 0.05f);
    EXPECT_NE(SceneManager::Active().Find("InsecticidePuff"), nullptr);
    EXPECT_LT(level.player->hp(), 100) << "a puff reaches the mosquito";
    // Three seconds after the last puff every puff is gone.
    W().useHand = true;
    level.player->Fill();
    Frames(1);
    // Losing the mosquito both stops the spraying and hides the can. With useHand set, arming
    // herself again would mean the hand, so no fresh puff can appear during the wait below.
    EXPECT_FALSE(insecticide->use());
    EXPECT_FALSE(can->activeSelf());
    // 186 frames, six more than the puffs' three seconds, so rounding in the summed frame times
    // does not matter.
    Seconds(3.1f);
    EXPECT_EQ(SceneManager::Active().Find("InsecticidePuff"), nullptr);
}

// Uses a bag on a plain object, without a woman, to show what it does by itself.
TEST_F(WomanTest, TheBagKeepsItsCopiesHiddenInTemplateOrder) {
    Load({});
    Scene& scene = SceneManager::Active();
    SceneObject& owner = scene.CreateObject("Aunt");
    auto& bag = owner.AddComponent<Bag>();
    // Given before the frame below, in which the bag starts and makes its copies.
    bag.SetPlacements({BuildInsecticideCan, BuildFoamPuff, BuildInsecticidePuff});
    Frames(1);
    // The holder is named after the owner with "Bag" added, so renaming the owner changes what has
    // to be looked up.
    SceneObject* holder = scene.Find("AuntBag");
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(holder->ChildCount(), 3);
    const char* names[] = {"Insecticide", "FoamPuff", "InsecticidePuff"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(holder->Child(i).name, names[i]);
        EXPECT_FALSE(holder->Child(i).activeSelf());
    }
    // GetItem shows the bag's own copy and hands out the same object on a second call. An index
    // outside the list, such as 3 or -1 here, gives null.
    SceneObject* can = bag.GetItem(0);
    EXPECT_EQ(bag.GetItem(0), can);
    EXPECT_TRUE(can->activeSelf());
    EXPECT_EQ(bag.GetItem(3), nullptr);
    EXPECT_EQ(bag.GetItem(-1), nullptr);
    bag.SetItem(*can);
    EXPECT_FALSE(can->activeSelf());
    // A returned item is hidden again but hangs under the owner itself, not under the holder it
    // was made in.
    EXPECT_EQ(can->Parent(), &owner);
}

TEST_F(WomanTest, ABottleFiresAtOnceWhenSwitchedOnAndItsFoamStaysHarmless) {
    Load({});
    Scene& scene = SceneManager::Active();
    SceneObject& bottle = scene.CreateObject("Shampoo");
    bottle.transform().SetPosition({3, 1, 3});
    MakeSprayBottle(bottle);
    SceneObject& can = BuildInsecticideCan(scene, nullptr);
    can.transform().SetPosition({-3, 1, 3});
    Seconds(2); // both idle well past their interval
    auto* spray = bottle.GetComponent<SprayBottle>();
    auto* insecticide = can.GetComponent<Insecticide>();
    // Idle time counts toward the interval. After two seconds switched off, both are due and fire
    // in the very next frame.
    spray->SetUse(true);
    insecticide->SetUse(true);
    Frames(1);
    EXPECT_EQ(spray->puffsFired(), 1);
    EXPECT_EQ(insecticide->puffsFired(), 1);
    SceneObject* foam = scene.Find("FoamPuff");
    ASSERT_NE(foam, nullptr);
    // Both puffs carry a weapon component; what makes foam harmless is that its use flag stays
    // off, while the insecticide's is on.
    EXPECT_FALSE(foam->GetComponent<HumanWeapon>()->use());
    EXPECT_TRUE(insecticide->latestPuff()->GetComponent<HumanWeapon>()->use());
    // Off and on again within the interval: no new puff until a second has passed since the last.
    spray->SetUse(false);
    // Six frames off and six on make 0.2 s since the puff, well inside the interval. Switching off
    // and on must not restart or skip the wait.
    Frames(6);
    spray->SetUse(true);
    Frames(6);
    EXPECT_EQ(spray->puffsFired(), 1);
    // Now 72 frames, or 1.2 s, have passed since the first puff: the second is due, the third not
    // before 2 s.
    Seconds(1);
    EXPECT_EQ(spray->puffsFired(), 2);
}

// The can in her hand is the model our script makes: a tin the size of a hand-held can standing up
// from her grip, with the spout at its nozzle (a missing model would put a person-sized box there).
TEST_F(WomanTest, TheCanIsItsModelWithTheSpoutAtItsNozzle) {
    Load({});
    SceneObject& can = BuildInsecticideCan(SceneManager::Active(), nullptr);
    can.transform().SetPosition({1, 1, 1});
    ASSERT_NE(can.transform().Find("InsecticideCan"), nullptr);
    // The child that stands in when a model cannot be loaded. Its absence shows that the real one
    // was found.
    EXPECT_EQ(can.transform().Find("InsecticideCan/Placeholder"), nullptr);
    std::vector<MeshRenderer*> parts = can.GetComponentsInChildren<MeshRenderer>();
    ASSERT_GE(parts.size(), 3u); // tin, label, spray head at least
    // Starts from a real part rather than an empty box, which would pull the origin into the
    // total. Adding each part's two corners then grows it to enclose them all.
    Bounds all = parts[0]->worldBounds();
    for (MeshRenderer* part : parts) {
        all.Encapsulate(part->worldBounds().min);
        all.Encapsulate(part->worldBounds().max);
    }
    EXPECT_NEAR(all.size().y, 0.24f, 0.02f);
    EXPECT_NEAR(all.size().x, 0.066f, 0.01f);
    // The can's origin is the grip, placed at y = 1, and the base is 6.5 cm below it. With a
    // height of 24 cm the tin spans about 0.935 to 1.175.
    EXPECT_NEAR(all.min.y, 1 - 0.065f, 0.01f);
    float spout = can.transform().Find("Spout")->position().y;
    EXPECT_GT(spout, all.max.y - 0.02f);
    EXPECT_LT(spout, all.max.y);
}

TEST_F(WomanTest, APuffSpreadsAsMuchPerSecondAtAnyFrameRate) {
    float size[2];
    float rates[2] = {60, 30};
    for (int i = 0; i < 2; ++i) {
        Load({});
        SceneObject& puff = BuildInsecticidePuff(SceneManager::Active(), nullptr);
        // One simulated second either way: 60 frames of 1/60 s or 30 frames of 1/30 s.
        Frames(static_cast<int>(rates[i]), 1 / rates[i]);
        size[i] = puff.transform().localScale().x;
    }
    // Both runs should end near 1.6. Growth of a fixed 0.01 per frame would reach only 1.3 at 30
    // frames a second, far outside the tolerance.
    EXPECT_NEAR(size[0], 1 + 0.01f * 60, 0.02f) << "as written for 60 frames a second";
    EXPECT_NEAR(size[1], size[0], 0.02f);
}

// Goes through a whole night's disturbance: asleep, drawn from until her endurance of two is used
// up, then up and after the mosquito. Ranges with equal ends take the chance out of her endurance.
TEST_F(WomanTest, InBedBloodDrawingWearsHerDownUntilSheGetsUpAndHunts) {
    // Her sleeping pose changes now and then at random, and only lying on her back or side does she
    // swat or spray: from this seed she keeps that pose while she is disturbed.
    Random::InitState(1);
    Load({GameMode::Task, {-2, 0.8f, 1.5f}, false, [](Woman& w) {
              w.enduranceMinCount = w.enduranceMaxCount = 2; // an empty range gives its lower bound
              w.enduraceMinTime = w.enduraceMaxTime = 2;
              w.transform().SetPosition({-2, 0, 0});
              w.transform().SetEulerAngles({0, 90, 0});
              StartAsleep(w.object());
          }});
    ASSERT_TRUE(FramesUntil([&] { return W().state == State::InBed; }, 60))
        << static_cast<int>(W().state) << " pending " << level.agent->pathPending() << " remaining "
        << level.agent->remainingDistance() << " at " << W().transform().position().x << ","
        << W().transform().position().z;
    EXPECT_TRUE(W().human()->sleep);
    EXPECT_TRUE(level.animator->GetBool("InBed"));
    EXPECT_EQ(W().transform().rotation(), glm::quat(1, 0, 0, 0)) << "reset to no rotation";
    // Longer than her endurance time of 2 s, so the count would have dropped if the mosquito's
    // mere presence wore her down.
    Seconds(3);
    EXPECT_EQ(W().enduranceCount, 2) << "lying still without drawing is no disturbance";

    int waves = 0, sprays = 0, knockedOff = 0;
    std::string last;
    bool up = false;
    for (int frame = 0; frame < 60 * 12 && !up; ++frame) {
        // Raised again before each frame because a swat clears it. Finding it false after the
        // frame is how a knock-off is noticed.
        level.player->inSmoking = true; // drawing, as the held button would
        Frames(1);
        if (!level.player->inSmoking) ++knockedOff;
        std::string now = level.animator->GetCurrentStateInfo(0).name;
        // Counts changes of animation, not frames, so a swat that plays for many frames adds one.
        // The comparisons add 0 or 1.
        if (now != last) {
            waves += now == "SleepUpWave" || now == "SleepRightWave";
            sprays += now == "SleepUpAttack" || now == "SleepRightAttack";
            last = now;
        }
        up = W().state == State::GoPlayer;
    }
    ASSERT_TRUE(up) << "she gets up after two disturbances and the getting-up animation";
    // The last disturbance gets her up at once: its swat or spray gives way to getting out of bed.
    EXPECT_GE(waves + sprays, 1);
    // Whether she swats or sprays is drawn at random, so the knock-off is required only if a swat
    // was seen.
    if (waves > 0) {
        EXPECT_GT(knockedOff, 0) << "a swat knocks the mosquito off";
    }
    EXPECT_FALSE(W().human()->sleep);
    EXPECT_FALSE(level.animator->GetBool("InBed"));
    EXPECT_TRUE(level.player->beFind);
    EXPECT_FALSE(level.player->flee);
    EXPECT_EQ(W().enduranceCount, 2) << "drawn again when she gets up";
}

// The two cases switch sound and music in opposite ways, so a cry or footstep tied to the wrong
// setting fails in both.
TEST_F(WomanTest, HerCriesAreSoundEffects) {
    struct Case {
        int sound, music;
        bool heard;
    } cases[] = {{1, 0, true}, {0, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sound) + "/" + std::to_string(c.music));
        Load({GameMode::Task, {-2, 0.8f, 1.5f}, false, [](Woman& w) {
                  w.enduraceMinTime = w.enduraceMaxTime = 0.5f;
                  w.transform().SetPosition({-2, 0, 0});
              }});
        ASSERT_TRUE(FramesUntil([&] { return W().state == State::InBed; }, 60));
        level.audio->sound = c.sound;
        level.audio->music = c.music;
        AudioSource* voice = W().GetComponent<AudioSource>();
        // Emptied first, so a clip found after the loop must have been set during it.
        voice->Stop();
        voice->clip = nullptr;
        // 40 frames are about 0.67 s, enough for one endurance time of 0.5 s to run out while
        // blood is drawn.
        for (int i = 0; i < 40; ++i) {
            level.player->inSmoking = true;
            Frames(1);
        }
        std::string clip = voice->clip ? voice->clip->name : "";
        // rfind with position 0 looks only at the start, so this asks whether the name begins with
        // that prefix. An empty name, when nothing was played, gives false.
        EXPECT_EQ(clip.rfind("WomanBeAttack", 0) == 0, c.heard) << clip;

        // Her footsteps too: walking after the mosquito in battle.
        Load({GameMode::Battle, {0, 1, 5}});
        // The second Load made a new audio manager, so the settings have to be given again before
        // she walks.
        level.audio->sound = c.sound;
        level.audio->music = c.music;
        voice = W().GetComponent<AudioSource>();
        voice->clip = nullptr;
        // A remaining distance above 1 shows that she has a path and is under way; two more frames
        // give the first step time to sound.
        ASSERT_TRUE(FramesUntil([&] { return level.agent->remainingDistance() > 1; }, 60 * 4));
        Frames(2);
        clip = voice->clip ? voice->clip->name : "";
        EXPECT_EQ(clip == "HumanWalk", c.heard) << clip;
    }
}

// Assigning the state from outside, as a level does, must be enough: she walks, animates and
// changes face by herself. States with a place to reach move on to the one in the last column; the
// others stay as set.
TEST_F(WomanTest, StatesALevelSetsRunTheirStepsEveryFrame) {
    struct Case {
        State set;
        const char* flag; // the animator flag the state raises ("" none)
        const char* face; // the face it holds
        State after;      // once she is there
    } cases[] = {{State::GoBathtub, "ToBathtub", "", State::InBathtub},
                 {State::GoShowerRoom, "Scrub", "Scrub", State::InShowerRoom},
                 {State::InShowerRoom, "Scrub", "Scrub", State::InShowerRoom},
                 {State::WipeFace, "WipeFace", "Faint", State::WipeFace},
                 {State::ToDigOut, "DigOut", "OpenEye", State::ToDigOut},
                 {State::Dead, "Dead", "Faint", State::Dead}};
    for (const Case& c : cases) {
        SCOPED_TRACE(EnumName(c.set));
        Load({GameMode::Task, {0, 1, 6}, false, [](Woman& w) { w.transform().SetEulerAngles({0, 45, 0}); }});
        Frames(2);
        W().state = c.set;
        // The dereferenced flag is its first character, which is zero for "", so such a case would
        // wait for the state alone. Fifteen simulated seconds leave time for the walk.
        ASSERT_TRUE(FramesUntil(
            [&] { return W().state == c.after && (!*c.flag || level.animator->GetBool(c.flag)); }, 60 * 15));
        Frames(2);
        if (*c.face) {
            EXPECT_TRUE(W().changingFace->IsPlaying(c.face));
        }
        // Even the Dead case keeps 40: setting the state runs its steps without touching her hit
        // points.
        EXPECT_EQ(W().hp(), 40);
    }
    // In the tub she has no turn of her own: the tub's poses are laid out for that.
    Load({});
    Frames(2);
    // Turned on purpose, so that finding no rotation at the end shows the tub reset it.
    W().transform().SetEulerAngles({0, 45, 0});
    W().state = State::GoBathtub;
    ASSERT_TRUE(FramesUntil([&] { return W().state == State::InBathtub; }, 60 * 15));
    EXPECT_EQ(W().transform().rotation(), glm::quat(1, 0, 0, 0));
}

TEST_F(WomanTest, AnInteractionGetsHerOutOfBedToTheSwitchAndBackTowardBed) {
    Load({GameMode::Task, {0, 1, 6}, false, [](Woman& w) {
              w.transform().SetPosition({-2, 0, 0});
              StartAsleep(w.object());
          }});
    ASSERT_TRUE(FramesUntil([&] { return W().state == State::InBed; }, 60));
    SceneObject& switchPoint = SceneManager::Active().CreateObject("SwitchPoint");
    switchPoint.transform().SetPosition({2, 0, 2});
    // The path is handed over before the state is set, because the Interactive steps walk along
    // it.
    W().human()->SetMeshAIPath({switchPoint.transform()});
    W().state = State::Interactive;
    Frames(1);
    EXPECT_FALSE(level.animator->GetBool("InBed"));
    EXPECT_TRUE(W().changingFace->IsPlaying("OpenEye"));
    EXPECT_TRUE(W().human()->sleep) << "still in bed until she stands";
    ASSERT_TRUE(FramesUntil([&] { return !W().human()->sleep; }, 60 * 4))
        << "up once the base layer is in Move";
    // She walks there, reaches out (no target set: the hand has nothing to do) and heads for bed.
    ASSERT_TRUE(FramesUntil([&] { return W().state == State::ToSleep; }, 60 * 10));
    // Multiplying by (1, 0, 1) drops the height, so only the distance along the floor is compared.
    EXPECT_LT(glm::distance(W().transform().position() * glm::vec3(1, 0, 1), glm::vec3(2, 0, 2)), 0.1f);
    EXPECT_TRUE(level.agent->enabled());
    // ToSleep has to carry her all the way back, so the agent must still be enabled after the
    // interaction.
    ASSERT_TRUE(FramesUntil([&] { return W().state == State::InBed; }, 60 * 10));
}

} // namespace
