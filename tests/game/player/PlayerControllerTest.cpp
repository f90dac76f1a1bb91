#include <cmath>

#include "tests/game/player/PlayerTestScene.h"

namespace nb::test {
namespace {

struct FlightCase {
    const char* name;
    float horizontal, vertical, speed;
    glm::vec3 settled; // velocity after the drag has balanced the push
};

// Per step v = (v + push) × (1 − 0.02), which settles at push × 49.
const FlightCase kFlightCases[] = {
    {"ForwardSkinDefault", 0, 1, .01f, {0, 0, 0.49f}},
    {"ForwardFastSkin", 0, 1, .02f, {0, 0, 0.98f}},
    {"Sideways", 1, 0, .01f, {0.49f, 0, 0}},
    {"StraightBackIsStraightBack", 0, -1, .01f, {0, 0, -0.49f}},
    {"DiagonalKeepsItsDirection", 1, 1, .01f, {0.49f / std::sqrt(2.0f), 0, 0.49f / std::sqrt(2.0f)}},
};

class FlightTest : public PlayerTest, public ::testing::WithParamInterface<FlightCase> {};

TEST_P(FlightTest, SettlesAtFortyNineTimesThePush) {
    const FlightCase& c = GetParam();
    Load(-1);
    controller->forwardSpeed = controller->turnSpeed = c.speed;
    Input::SetScriptAxis("Horizontal", c.horizontal);
    Input::SetScriptAxis("Vertical", c.vertical);
    Frames(1);
    // The first step: one push, then the drag takes 2 % of it.
    EXPECT_NEAR(glm::length(body->velocity()), glm::length(c.settled) / 49 * 0.98f, 1e-5f);
    Frames(600);
    glm::vec3 v = body->velocity();
    // atan2 of a stick pulled straight back lands on +π or −π; the drift side follows it.
    if (c.vertical < 0) v.x = std::abs(v.x);
    EXPECT_NEAR(v.x, c.settled.x, 2e-3f);
    EXPECT_NEAR(v.y, c.settled.y, 2e-3f);
    EXPECT_NEAR(v.z, c.settled.z, 2e-3f);
}

INSTANTIATE_TEST_SUITE_P(Sticks, FlightTest, ::testing::ValuesIn(kFlightCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerTest, StickAtRestOnlyDrags) {
    Load(-1);
    body->SetVelocity({0.3f, 0, 0.1f});
    Frames(1);
    glm::vec3 v = body->velocity();
    EXPECT_NEAR(v.x, 0.3f * 0.98f, 1e-6f);
    EXPECT_NEAR(v.z, 0.1f * 0.98f, 1e-6f);
}

TEST_F(PlayerTest, PitchedCameraStillGivesAFullHorizontalMove) {
    Load(-1);
    manager->backCamera->transform().SetLocalEulerAngles({50, 0, 0});
    Input::SetScriptAxis("Vertical", 1);
    Frames(600);
    EXPECT_NEAR(body->velocity().z, 0.49f, 2e-3f);
    EXPECT_NEAR(body->velocity().y, 0, 1e-5f);
}

TEST_F(PlayerTest, TiltedMosquitoFliesAlongItsOwnAxis) {
    Load(-1);
    player->transform().SetEulerAngles({-30, 0, 0}); // nose up
    Input::SetScriptAxis("Vertical", 1);
    Frames(600);
    glm::vec3 v = body->velocity();
    // The stick's move has a forward part of cos 30° in the mosquito's own space.
    EXPECT_NEAR(glm::length(v), 0.49f * std::cos(glm::radians(30.0f)), 3e-3f);
    EXPECT_GT(v.y, 0.2f);
}

TEST_F(PlayerTest, FirstStepOfADrawZeroesTheVelocityLaterStepsLeaveIt) {
    Load(0.04f);
    Input::SetScriptAxis("Horizontal", 0.3f);
    Frames(10);
    ASSERT_GT(glm::length(body->velocity()), 0.01f);
    ASSERT_TRUE(manager->aim);
    manager->Smoking(); // the button goes down
    Frames(1);
    EXPECT_EQ(body->velocity(), glm::vec3(0));
    EXPECT_TRUE(controller->animator->GetBool("Smoking"));
    // Anything that moves the body during the draw is left alone: no push, no drag.
    body->SetVelocity({0.01f, 0, 0});
    HoldButton(3);
    EXPECT_TRUE(manager->inSmoking);
    EXPECT_NEAR(body->velocity().x, 0.01f, 1e-7f);
}

TEST_F(PlayerTest, BeAttackSkipsPhysicsStepsUntilTheHitAnimationEnds) {
    Load(-1);
    Frames(1);
    body->SetVelocity({0.2f, 0, 0});
    Input::SetScriptAxis("Vertical", 1);
    controller->BeAttack();
    Frames(10);
    EXPECT_TRUE(animator().GetCurrentStateInfo(0).IsName("BeAttack"));
    EXPECT_NEAR(body->velocity().x, 0.2f, 1e-6f); // no drag, no push
    EXPECT_NEAR(body->velocity().z, 0, 1e-6f);
    // A second hit restarts the animation and the stun.
    controller->BeAttack();
    Frames(15);
    EXPECT_NEAR(body->velocity().z, 0, 1e-6f);
    Frames(30);
    EXPECT_TRUE(animator().GetCurrentStateInfo(0).IsName("Move"));
    EXPECT_GT(body->velocity().z, 0.05f);
}

TEST_F(PlayerTest, DeathFallsOnlyAfterTheAnimationAndIsToldOnce) {
    Load(-1);
    Frames(1);
    int deaths = 0;
    Connection heard = manager->died.Connect(*manager, [&deaths] { ++deaths; });
    manager->SetHp(0);
    EXPECT_EQ(deaths, 1);
    Frames(5);
    EXPECT_TRUE(animator().GetCurrentStateInfo(0).IsName("Dead"));
    EXPECT_FALSE(body->useGravity);
    EXPECT_NE(player->GetComponent<PlayerController>(), nullptr);
    Frames(70); // the 1.2 s death animation has played through
    EXPECT_TRUE(body->useGravity);
    EXPECT_FALSE(manager->enabled());
    EXPECT_EQ(player->GetComponent<PlayerController>(), nullptr);
    EXPECT_EQ(deaths, 1);
    float y = player->transform().position().y;
    Frames(20);
    EXPECT_LT(player->transform().position().y, y - 0.01f);
}

} // namespace
} // namespace nb::test
