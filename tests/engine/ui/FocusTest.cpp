#include <string>
#include <vector>

#include <SDL.h>

#include "UiFixture.h"
#include "engine/ui/Control.h"

using namespace nb;
using namespace nb::test;

namespace {

// A menu as a pad walks it: a column of two buttons on the left, one to the right of the lower,
// and a card (a backdrop over everything, with a button) that can be shown over them.
class FocusTest : public UiTest {
protected:
    Button *top = nullptr, *bottom = nullptr, *right = nullptr, *cardButton = nullptr;
    SceneObject* card = nullptr;
    std::vector<std::string> clicks;

    void SetUp() override {
        UiTest::SetUp();
        Build([this](Scene& s, SceneObject& canvas) {
            top = &ui::CreateButton(s, "Top", canvas, {0, 0}, {300, 700}, {300, 120}, "", glm::vec4(1));
            bottom = &ui::CreateButton(s, "Bottom", canvas, {0, 0}, {300, 400}, {300, 120}, "", glm::vec4(1));
            right = &ui::CreateButton(s, "Right", canvas, {0, 0}, {1200, 380}, {300, 120}, "", glm::vec4(1));
            Image& backdrop = ui::CreateImage(s, "Card", canvas, {0.5f, 0.5f}, {0, 0}, {0, 0}, glm::vec4(0));
            backdrop.rectTransform().Stretch();
            card = &backdrop.object();
            cardButton =
                &ui::CreateButton(s, "CardButton", *card, {0.5f, 0.5f}, {0, 0}, {300, 120}, "", glm::vec4(1));
            card->SetActive(false);
        });
        for (Button* b : {top, bottom, right, cardButton})
            b->onClick.AddListener([this, b] { clicks.push_back(b->object().name); });
    }
    void Pad(Uint8 button) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERBUTTONDOWN;
        e.cbutton.button = button;
        Input::HandleEvent(e);
        Frame();
        e.type = SDL_CONTROLLERBUTTONUP;
        Input::HandleEvent(e);
        Frame();
    }
    std::string Focused() {
        Control* c = system().focused();
        return c ? c->object().name : "";
    }
};

TEST_F(FocusTest, TheDpadMovesTheFocusToTheNearestButtonThatWay) {
    Frame();
    EXPECT_EQ(Focused(), "");
    // The first press shows the focus on the first button; a second moves it.
    const std::pair<Uint8, const char*> walk[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "Top"},    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "Bottom"},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "Bottom"}, // nothing below: it stays
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "Right"}, {SDL_CONTROLLER_BUTTON_DPAD_UP, "Top"},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "Top"},    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "Bottom"},
    };
    for (auto [button, expected] : walk) {
        Pad(button);
        EXPECT_EQ(Focused(), expected) << int(button);
    }
    // The ring is drawn round it.
    UiBatch batch;
    system().BuildBatch(batch);
    ScreenRect r = bottom->GetComponent<RectTransform>()->screenRect();
    int ringQuads = 0;
    for (size_t v = 0; v + 5 < batch.vertices().size(); v += 6)
        if (batch.vertices()[v].position.x < r.min.x || batch.vertices()[v].position.y < r.min.y) ++ringQuads;
    EXPECT_GE(ringQuads, 2);

    Pad(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(clicks, std::vector<std::string>{"Bottom"});
    // A touch puts the focus away.
    Touch(0, TouchPhase::Began, {5, 5});
    Touch(0, TouchPhase::Ended, {5, 5});
    EXPECT_EQ(Focused(), "");
}

TEST_F(FocusTest, ACardOverTheMenuTakesTheFocusAndItsButtonGoneTheFocusGoes) {
    Frame();
    Pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    ASSERT_EQ(Focused(), "Top");
    card->SetActive(true);
    Frame();
    EXPECT_EQ(Focused(), "") << "what the card covers cannot be focused";
    Pad(SDL_CONTROLLER_BUTTON_A); // nothing focused, nothing on the action key: show the focus
    EXPECT_EQ(Focused(), "CardButton");
    EXPECT_TRUE(clicks.empty());
    for (Uint8 b : {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_LEFT}) {
        Pad(b);
        EXPECT_EQ(Focused(), "CardButton") << "the menu under the card is out of reach";
    }
    Pad(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(clicks, std::vector<std::string>{"CardButton"});
    card->SetActive(false);
    Frame();
    EXPECT_EQ(Focused(), "");
}

} // namespace
