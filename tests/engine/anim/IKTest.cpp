/*
 * Runs LookAtIK and InteractionSystem in small hand-built scenes and checks where the bones end up
 * after a known number of frames. Both fixtures load their objects through AnimScene, then look
 * them up by path and keep pointers for the tests. A test sets a target or starts an interaction,
 * advances time with Frame, and then reads bone directions, positions or weights. Nothing moves
 * between Frame calls, so the frame count times the frame length gives the moment a check looks
 * at.
 */
#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/InteractionSystem.h"
#include "engine/anim/LookAtIK.h"
#include "tests/engine/anim/AnimTestScene.h"

using namespace nb;

namespace {

// Angle in degrees between two directions of any length. Rounding can push the dot product of two
// unit vectors just past 1, where acos gives NaN, hence the clamp. A zero-length input has no
// direction and also ends in NaN.
float AngleBetween(glm::vec3 a, glm::vec3 b) {
    return glm::degrees(std::acos(glm::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f)));
}

class LookAtTest : public test::AnimScene {
protected:
    // Body at the origin facing +Z; spine, neck and head stacked above it.
    LookAtIK* Build() {
        // The local offsets add up to a head at height 1 + 0.5 + 0.2 = 1.7, which is why the
        // targets in the tests below use y = 1.7: the turn is then purely sideways.
        Load([](Scene& s) {
            auto& body = s.CreateObject("Body");
            auto& spine = s.CreateObject("Spine", &body.transform());
            spine.transform().SetLocalPosition({0, 1, 0});
            auto& neck = s.CreateObject("Neck", &spine.transform());
            neck.transform().SetLocalPosition({0, 0.5f, 0});
            auto& head = s.CreateObject("Head", &neck.transform());
            head.transform().SetLocalPosition({0, 0.2f, 0});
            auto& look = body.AddComponent<LookAtIK>();
            look.AddBone(spine.transform(), 0.2f);
            look.AddBone(neck.transform(), 0.4f);
            look.AddBone(head.transform(), 1.0f);
            look.maxAngle = 60;
            look.smoothTime = 0.5f;
        });
        // The member is filled in here, so HeadForward may be called only after Build. The head
        // inside the lambda above is a separate local.
        head = scene().Find("Body/Spine/Neck/Head")->transform();
        return scene().Find("Body")->GetComponent<LookAtIK>();
    }
    glm::vec3 HeadForward() { return head->forward(); }
    Ref<Transform> head;
};

TEST_F(LookAtTest, ConvergesOnTheTargetSmoothlyAndSharesTheTurnAlongTheChain) {
    LookAtIK* look = Build();
    glm::vec3 target(2, 1.7f, 2); // 45 degrees to the right of the head
    look->targetPosition = target;
    // One frame is 1/60 s against a smoothTime of 0.5 s, so most of the 45 degrees must still be
    // left. The 120 frames further down make 2 s, four times the smoothTime.
    Frame(1, 1.0f / 60);
    float first = AngleBetween(HeadForward(), target - head->position());
    EXPECT_GT(first, 10); // eases in rather than snapping
    Frame(120, 1.0f / 60);
    EXPECT_LT(AngleBetween(HeadForward(), target - head->position()), 0.5f);
    // The bounds lie just inside 0 and 45 degrees: the spine must take part in the turn but must
    // not make all of it, leaving a share to the neck and head.
    float spineTurn = AngleBetween(scene().Find("Body/Spine")->transform().forward(), {0, 0, 1});
    EXPECT_GT(spineTurn, 1);
    EXPECT_LT(spineTurn, 44);
}

TEST_F(LookAtTest, StaysWithinItsAngleOfTheBodyAndEasesBackWhenDisabled) {
    LookAtIK* look = Build();
    Transform& targetObject = scene().CreateObject("Fly").transform();
    // About 174 degrees away from +Z, far outside the 60 allowed. The small x offset gives the
    // turn a definite side; straight behind, left and right would be equally near.
    targetObject.SetPosition({0.3f, 1.7f, -3}); // nearly behind her
    look->target = targetObject;
    Frame(120, 1.0f / 60);
    // Checked from both sides: the head must stop at the limit, with half a degree of tolerance,
    // and must also get close to it instead of giving up on a target out of range.
    EXPECT_LE(AngleBetween(HeadForward(), {0, 0, 1}), 60.5f);
    EXPECT_GT(AngleBetween(HeadForward(), {0, 0, 1}), 55);
    look->SetEnabled(false);
    Frame(120, 1.0f / 60);
    EXPECT_LT(AngleBetween(HeadForward(), {0, 0, 1}), 0.5f); // unanimated bones come back to rest
    EXPECT_EQ(look->appliedWeight(), 0.0f);
}

class InteractionTest : public test::AnimScene {
protected:
    void SetUp() override {
        test::AnimScene::SetUp();
        Load([](Scene& s) {
            auto& woman = s.CreateObject("Woman");
            auto& shoulder = s.CreateObject("UpperArm", &woman.transform());
            // The arm hangs straight down, 0.3 + 0.3 = 0.6 long. From this shoulder the switches
            // lie at (0.1, -0.1, 0.4), about 0.42 away, so the hand can reach them with a bent
            // elbow.
            shoulder.transform().SetLocalPosition({0.2f, 1.4f, 0});
            auto& elbow = s.CreateObject("Forearm", &shoulder.transform());
            elbow.transform().SetLocalPosition({0, -0.3f, 0});
            auto& hand = s.CreateObject("Hand", &elbow.transform());
            hand.transform().SetLocalPosition({0, -0.3f, 0});
            auto& hands = woman.AddComponent<InteractionSystem>();
            hands.rightArm = {shoulder.transform(), elbow.transform(), hand.transform(), nullptr};
            for (const char* name : {"LightSwitch", "TVSwitch"}) {
                auto& target = s.CreateObject(name).AddComponent<InteractionObject>();
                target.transform().SetPosition({0.3f, 1.3f, 0.4f});
                target.reachDuration = 0.5f;
                target.holdDuration = 0.25f;
                target.returnDuration = 0.5f;
                // A share of the reach, not seconds: 0.5 of a 0.5 s reach fires after 0.25 s,
                // which is one default Frame.
                target.triggerTime = 0.5f;
            }
        });
        hands = scene().Find("Woman")->GetComponent<InteractionSystem>();
        light = scene().Find("LightSwitch")->GetComponent<InteractionObject>();
        tv = scene().Find("TVSwitch")->GetComponent<InteractionObject>();
        // The listeners count into the fixture, so a test can tell a trigger that fired twice from
        // one that fired once, and see which switch it belonged to.
        light->AddTriggerListener([this] { ++lightSwitched; });
        tv->AddTriggerListener([this] { ++tvSwitched; });
    }
    InteractionSystem* hands = nullptr;
    InteractionObject* light = nullptr;
    InteractionObject* tv = nullptr;
    int lightSwitched = 0, tvSwitched = 0;
};

TEST_F(InteractionTest, TriggersOnceAtItsMomentAndIsUnderWayUntilTheHandIsBack) {
    const auto right = FullBodyEffector::RightHand;
    ASSERT_TRUE(hands->StartInteraction(right, *light));
    EXPECT_TRUE(hands->IsInInteraction(right));
    EXPECT_FALSE(hands->IsInInteraction(FullBodyEffector::LeftHand));
    Frame(); // a quarter second: half the reach, the trigger moment
    EXPECT_EQ(lightSwitched, 1);
    // Starts at 1 for the Frame already run above. The bound of 100 makes an interaction that
    // never ends fail the count below instead of hanging the test.
    int frames = 1;
    while (hands->IsInInteraction() && frames < 100) Frame(), ++frames;
    EXPECT_EQ(frames, 5); // reach 0.5 s + hold 0.25 s + return 0.5 s at 0.25 s a frame
    EXPECT_EQ(lightSwitched, 1);
    EXPECT_EQ(hands->GetWeight(right), 0.0f);
}

TEST_F(InteractionTest, AtFullReachTheHandIsOnTheTarget) {
    hands->StartInteraction(FullBodyEffector::RightHand, *light);
    Frame(2); // reach done: hold
    glm::vec3 hand = scene().Find("Woman/UpperArm/Forearm/Hand")->transform().position();
    EXPECT_LT(glm::length(hand - light->transform().position()), 1e-3f);
    // Six frames in all make 1.5 s, past the 1.25 s the interaction lasts. The hand's rest height
    // is 1.4 - 0.3 - 0.3 = 0.8.
    Frame(4); // back to where the animation (here: nothing) left it
    hand = scene().Find("Woman/UpperArm/Forearm/Hand")->transform().position();
    EXPECT_LT(glm::length(hand - glm::vec3(0.2f, 0.8f, 0)), 1e-4f);
}

TEST_F(InteractionTest, AnInterruptingStartReplacesTheOneUnderWay) {
    const auto right = FullBodyEffector::RightHand;
    // Moves the trigger to the end of the reach, at 0.5 s. The single frame before the switch-over
    // gets to 0.25 s, so the light has not fired yet and a count of 0 shows that replacing it
    // dropped its trigger.
    light->triggerTime = 1;
    hands->StartInteraction(right, *light);
    Frame();
    EXPECT_FALSE(hands->StartInteraction(right, *tv, false)); // busy, not interrupting
    EXPECT_EQ(hands->GetInteractionObject(right), light);
    // Without the third argument a start interrupts. The ten frames that follow make 2.5 s, enough
    // for the new interaction to run its full 1.25 s and free the hand.
    EXPECT_TRUE(hands->StartInteraction(right, *tv));
    EXPECT_EQ(hands->GetInteractionObject(right), tv);
    Frame(10);
    EXPECT_EQ(lightSwitched, 0);
    EXPECT_EQ(tvSwitched, 1);
    EXPECT_FALSE(hands->IsInInteraction(right));
}

} // namespace
