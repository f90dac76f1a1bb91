#include <SDL.h>

#include "MenuFixture.h"
#include "engine/core/Application.h"

namespace nb::test {
namespace {

void Escape() {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    Input::HandleEvent(e);
    e.type = SDL_KEYUP;
    Input::HandleEvent(e);
}

// Esc on the menu asks before the game closes; Esc in a sub-screen goes back to the menu.
TEST_F(MenuTest, EscAndTheQuitButtonAskBeforeQuittingAndEscInAShopGoesBack) {
    Open();
    Application::TakeQuitRequest();
    EXPECT_FALSE(Shown("MenuUI/QuitUI"));
    Escape();
    Frame(2);
    ASSERT_TRUE(Shown("MenuUI/QuitUI"));
    Escape();
    Frame(2);
    EXPECT_FALSE(Shown("MenuUI/QuitUI")) << "Esc again puts it away";

    Click("MenuUI/MainMenuUI/QuitButton");
    Frame();
    ASSERT_TRUE(Shown("MenuUI/QuitUI"));
    Click("MenuUI/QuitUI/Card/CancelButton");
    Frame();
    EXPECT_FALSE(Shown("MenuUI/QuitUI"));
    EXPECT_FALSE(Application::TakeQuitRequest());
    Click("MenuUI/MainMenuUI/QuitButton");
    Frame();
    Click("MenuUI/QuitUI/Card/QuitButton");
    EXPECT_TRUE(Application::TakeQuitRequest());
    Escape(); // a run without a window stays: the card can be put away
    Frame(2);
    ASSERT_FALSE(Shown("MenuUI/QuitUI"));

    Menu().ShowPlayerShop();
    Seconds(1);
    ASSERT_TRUE(Menu().playerShopOpen());
    Escape();
    Frame(2);
    EXPECT_FALSE(Menu().playerShopOpen());
    EXPECT_FALSE(Shown("MenuUI/QuitUI")) << "one press, one taker";
}

} // namespace
} // namespace nb::test
