/*
 * Slides a target in and out of a small trigger sphere and counts the hits it takes, which pins
 * down when the hand does damage. Build must run first, since it loads the scene and fills the
 * pointers that Place and the tests use.
 */
#include "game/woman/HumanWeapon.h"
#include "tests/game/woman/WomanTestScene.h"

using namespace nb;
using namespace nb::test;

namespace {

class HumanWeaponTest : public WomanSceneTest {
protected:
    HumanWeapon* hand = nullptr;
    SceneObject* target = nullptr;
    TestTarget* dummy = nullptr;

    void Build(const char* tag = "Player") {
        Load([this, tag](Scene& s) {
            SceneObject& handObject = s.CreateObject("Hand");
            auto& sphere = handObject.AddComponent<SphereCollider>();
            sphere.radius = 0.1f;
            sphere.isTrigger = true;
            hand = &handObject.AddComponent<HumanWeapon>();
            hand->attack = 2;
            target = &s.CreateObject("Target");
            target->tag = tag;
            target->transform().SetPosition({0, 0, 3});
            // Kinematic and without gravity, so the target stays exactly where Place puts it.
            auto& body = target->AddComponent<Rigidbody>();
            body.isKinematic = true;
            body.useGravity = false;
            target->AddComponent<SphereCollider>().radius = 0.05f;
            dummy = &target->AddComponent<TestTarget>();
        });
        Frame();
    }
    void Place(float z) {
        // The radii add up to 0.1 + 0.05 = 0.15, so z = 0 overlaps the hand and z = 3 is well
        // clear.
        target->transform().SetPosition({0, 0, z});
        Frame(3);
    }
};

TEST_F(HumanWeaponTest, HitsOnlyOnEnteringWhileInUse) {
    Build();
    Place(0); // passes through with use off
    Place(3);
    EXPECT_EQ(dummy->hits, 0);

    Place(0);
    hand->SetUse(true); // switched on while overlapping: staying does not hit
    Frame(5);
    EXPECT_EQ(dummy->hits, 0);

    Place(3);
    Place(0); // entering again hits once
    Frame(5);
    EXPECT_EQ(dummy->hits, 1);
    // One hit with attack 2 takes the starting 10 down to 8.
    EXPECT_EQ(dummy->hp(), 8);
}

TEST_F(HumanWeaponTest, IgnoresWhatIsNotThePlayer) {
    Build("Untagged");
    hand->SetUse(true);
    Place(0);
    EXPECT_EQ(dummy->hits, 0);
}

} // namespace
