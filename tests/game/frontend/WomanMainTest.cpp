/*
 * Steps the menu for 3600 frames and counts how often the woman starts a greeting or a wink,
 * judged from her animator and her face.
 */
#include "game/frontend/WomanMain.h"
#include "game/woman/ChangingFace.h"
#include "tests/game/frontend/MenuFixture.h"

namespace nb::test {
namespace {

// Over a minute of the menu: a greeting every 1 to 3 seconds, and winks only while she idles.
TEST_F(MenuTest, MenuWomanGreetsOnHerTimerAndWinksOnlyWhileIdling) {
    Open();
    WomanMain& woman = Get<WomanMain>("WomanMain");
    ASSERT_TRUE(woman.animator);
    ASSERT_TRUE(woman.changingFace);
    int greetings = 0, winks = 0;
    bool greeting = false, winking = false;
    float sinceGreeting = 0, longestWait = 0;
    for (int frame = 0; frame < 60 * 60; ++frame) {
        Frame();
        sinceGreeting += 1.0f / 60;
        // True just for the first twentieth of the state. Together with the flag from the frame
        // before, it counts a greeting once, at its start.
        bool hello = woman.animator->GetCurrentStateInfo(0).IsName("Hello") &&
                     woman.animator->GetCurrentStateInfo(0).normalizedTime < 0.05f;
        if (hello && !greeting) {
            ++greetings;
            longestWait = std::max(longestWait, sinceGreeting);
            sinceGreeting = 0;
        }
        greeting = hello;
        const ChangingFace::FaceAnima* face = woman.changingFace->current();
        // An index of at most 1 means the wink has barely begun, which is when she has to be
        // idling.
        bool wink = face && face->name == "Wink" && woman.changingFace->nextFrameIndex() <= 1;
        if (wink && !winking) {
            ++winks;
            EXPECT_TRUE(woman.animator->GetCurrentStateInfo(0).IsName("Idel")) << "a wink at frame " << frame;
        }
        winking = wink;
    }
    // Waits of 3 s give 20 greetings in 60 s, waits of 1 s give 60. The 3.1 below leaves room for
    // frame steps.
    EXPECT_GE(greetings, 20);
    EXPECT_LE(greetings, 60);
    EXPECT_LE(longestWait, 3.1f);
    EXPECT_GT(winks, 5);
}

} // namespace
} // namespace nb::test
