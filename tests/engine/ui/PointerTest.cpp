#include <string>
#include <vector>

#include <SDL.h>

#include "UiFixture.h"
#include "engine/ui/ScriptControl.h"

using namespace nb;
using namespace nb::test;

namespace {

// Records a button's events as the game's pressed-state component would see them.
struct Recorder {
    std::vector<std::string> events;
    bool isDown = false;
    void Listen(Button& b, const std::string& name) {
        b.onPointerDown.AddListener([this, name] { events.push_back(name + ".down"), isDown = true; });
        b.onPointerUp.AddListener([this, name] { events.push_back(name + ".up"), isDown = false; });
        b.onPointerLeave.AddListener([this, name] { events.push_back(name + ".leave"), isDown = false; });
        b.onClick.AddListener([this, name] { events.push_back(name + ".click"); });
    }
};

using Events = std::vector<std::string>;

// Two overlapping buttons, B drawn after A; pixels: A covers x 100..300, B covers x 200..400, y 100..300.
class PointerTest : public UiTest {
protected:
    Button *a = nullptr, *b = nullptr;
    Recorder log;
    void SetUp() override {
        UiTest::SetUp();
        Build([this](Scene& s, SceneObject& canvas) {
            a = &ui::CreateButton(s, "A", canvas, {0, 0}, {150, 150}, {300, 300}, "A", glm::vec4(1));
            b = &ui::CreateButton(s, "B", canvas, {0, 0}, {300, 150}, {300, 300}, "", glm::vec4(1));
        });
        log.Listen(*a, "A");
        log.Listen(*b, "B");
    }
};

TEST_F(PointerTest, TheTopmostControlTakesThePointer) {
    Touch(0, TouchPhase::Began, {250, 200}); // both are there: B was drawn last
    Touch(0, TouchPhase::Ended, {250, 200});
    EXPECT_EQ(log.events, (Events{"B.down", "B.up", "B.click"}));

    // A caption without raycastTarget does not get in the way; A's own face does.
    log.events.clear();
    Touch(0, TouchPhase::Began, {150, 200});
    Touch(0, TouchPhase::Ended, {150, 200});
    EXPECT_EQ(log.events, (Events{"A.down", "A.up", "A.click"}));

    // A greyed-out control takes nothing but still covers what is under it.
    log.events.clear();
    b->interactable = false;
    Touch(0, TouchPhase::Began, {250, 200});
    Touch(0, TouchPhase::Ended, {250, 200});
    EXPECT_EQ(log.events, Events{}) << "a greyed-out B still covers A";
}

TEST_F(PointerTest, AClickNeedsDownAndUpOnTheSameControl) {
    Touch(0, TouchPhase::Began, {150, 200}); // on A only
    Touch(0, TouchPhase::Moved, {350, 200}); // slides onto B
    EXPECT_EQ(log.events, (Events{"A.down", "A.leave"}));
    EXPECT_FALSE(log.isDown) << "sliding off ends the hold";
    Touch(0, TouchPhase::Ended, {350, 200});
    EXPECT_EQ(log.events, (Events{"A.down", "A.leave", "A.up"})) << "no click on either";

    // Off and back on again before lifting is still a click.
    log.events.clear();
    Touch(0, TouchPhase::Began, {150, 200});
    Touch(0, TouchPhase::Moved, {150, 600});
    Touch(0, TouchPhase::Moved, {160, 200});
    Touch(0, TouchPhase::Ended, {160, 200});
    EXPECT_EQ(log.events, (Events{"A.down", "A.leave", "A.up", "A.click"}));
}

TEST_F(PointerTest, HidingAHeldButtonLetsGoOfIt) {
    Touch(0, TouchPhase::Began, {150, 200});
    EXPECT_TRUE(log.isDown);
    a->object().SetActive(false);
    EXPECT_FALSE(log.isDown);
    a->object().SetActive(true);
    Touch(0, TouchPhase::Ended, {150, 200});
    EXPECT_EQ(log.events, (Events{"A.down", "A.up"}));
}

TEST_F(PointerTest, FingerOverControlPerFinger) {
    Touch(0, TouchPhase::Began, {150, 200}); // on A
    Touch(1, TouchPhase::Began, {900, 600}); // free screen
    EXPECT_TRUE(EventSystem::IsPointerOverGameObject(0));
    EXPECT_FALSE(EventSystem::IsPointerOverGameObject(1));
    EXPECT_FALSE(EventSystem::IsPointerOverGameObject(2)) << "no such finger";

    // A drag that started on a control stays on it; one from the free screen is free until it crosses one.
    Touch(0, TouchPhase::Moved, {900, 100});
    EXPECT_TRUE(EventSystem::IsPointerOverGameObject(0));
    Input::InjectTouch(1, TouchPhase::Moved, {250, 200});
    Frame();
    EXPECT_TRUE(EventSystem::IsPointerOverGameObject(1));
    Input::InjectTouch(0, TouchPhase::Ended, {900, 100});
    Input::InjectTouch(1, TouchPhase::Ended, {250, 200});
    Frame(2);
    EXPECT_FALSE(EventSystem::IsPointerOverGameObject(0));
    EXPECT_EQ(log.events, (Events{"A.down", "A.leave", "A.up"})) << "finger 1 never held B";
}

TEST_F(PointerTest, SpacePressesTheActionButtonLikeAFinger) {
    a->actionKey = true;
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_SPACE;
    // Where B covers A's middle, a finger could not press A, and neither does the key: it shows the
    // focus on what is on top instead.
    Input::HandleEvent(key);
    Frame();
    EXPECT_EQ(log.events, Events{});
    ASSERT_NE(EventSystem::Current()->focused(), nullptr);
    EXPECT_EQ(EventSystem::Current()->focused(), b);
    key.type = SDL_KEYUP;
    Input::HandleEvent(key);
    Frame();
    EXPECT_EQ(log.events, Events{});
    b->object().SetActive(false);
    Frame();
    EXPECT_EQ(EventSystem::Current()->focused(), nullptr) << "its button gone, the focus goes";

    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_SPACE;
    Input::HandleEvent(key);
    Frame();
    EXPECT_TRUE(log.isDown);
    Frame(10); // holding the key holds the button
    EXPECT_TRUE(log.isDown);
    key.type = SDL_KEYUP;
    Input::HandleEvent(key);
    Frame();
    EXPECT_EQ(log.events, (Events{"A.down", "A.up", "A.click"}));

    // Not while its screen is hidden.
    log.events.clear();
    a->object().SetActive(false);
    key.type = SDL_KEYDOWN;
    Input::HandleEvent(key);
    Frame();
    EXPECT_EQ(log.events, Events{});
}

TEST_F(PointerTest, ScriptedPressReleaseAndClick) {
    EXPECT_EQ(script::Click(b->object()), "");
    EXPECT_EQ(log.events, (Events{"B.down", "B.up", "B.click"}));
    log.events.clear();
    EXPECT_EQ(script::Press(b->object()), "");
    EXPECT_TRUE(log.isDown);
    EXPECT_EQ(script::Release(b->object()), "");
    EXPECT_EQ(log.events, (Events{"B.down", "B.up", "B.click"}));

    SceneObject& canvas = *scene().Find("Canvas");
    EXPECT_EQ(script::Click(canvas), "no control is there: Canvas");
    EXPECT_EQ(script::Release(a->object()), "control is not pressed: Canvas/A");
    b->object().SetActive(false);
    EXPECT_EQ(script::Click(b->object()), "control is not active: Canvas/B");
    b->object().SetActive(true);
    // A's centre (250, 250 units -> 166, 166 pixels) is under B's face.
    EXPECT_EQ(script::Click(a->object()), "control is covered at its centre by Canvas/B: Canvas/A");

    EXPECT_EQ(script::Touch("hover", 0, {1, 1}), "unknown touch phase \"hover\" (down, move or up)");
    EXPECT_EQ(script::Axis("Sideways", 0.5f), "unknown axis \"Sideways\" (Horizontal or Vertical)");
    EXPECT_NE(script::Axis("Horizontal", 2), "");
    EXPECT_EQ(script::Axis("Horizontal", -0.5f), "");
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -0.5f);
    EXPECT_EQ(script::Touch("down", 0, {1000, 600}), "");
    Frame();
    EXPECT_EQ(Input::touchCount(), 1);
}

} // namespace
