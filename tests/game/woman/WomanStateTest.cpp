/*
 * Checks the two ways a Woman's state changes here: writes to her described fields, and direct
 * calls to her request methods. One Woman in an otherwise empty scene serves the whole test, so
 * each step starts from the state the previous one left.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneManager.h"
#include "game/woman/Woman.h"

using namespace nb;

namespace {

// Her state is written by number or by name, within her states' one list; the main tasks' named
// requests put her in the state that does what they ask.
TEST(WomanState, WrittenWithinHerStatesAndAskedForByName) {
    SceneManager::Shutdown();
    SceneManager::Register("Her", [](Scene&) {});
    SceneManager::LoadSceneNow("Her");
    Woman& her = SceneManager::Active().CreateObject("Woman").AddComponent<Woman>();
    // Each write uses a new FieldAccess for the one named field; a refused value surfaces as a
    // FieldError.
    auto write = [&her](const char* field, const Json& value) {
        FieldAccess access(field);
        her.Describe(access);
        access.Set(value);
    };
    const int count = static_cast<int>(std::size(EnumNames<Woman::State>::names));
    // The highest valid number is count - 1, so this also pins Triumph as the last listed state;
    // appending another breaks the expectation.
    write("state", count - 1);
    EXPECT_EQ(her.state, Woman::State::Triumph);
    // The nearest values outside the range on either side.
    for (int bad : {-1, count}) {
        try {
            write("state", bad);
            ADD_FAILURE() << bad;
        } catch (const FieldError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "no such state: " + std::to_string(bad) + " (0 to " + std::to_string(count - 1) + ")");
        }
    }
    EXPECT_THROW(write("stateName", "Swimming"), FieldError);
    write("stateName", "InBathtub");
    EXPECT_EQ(her.state, Woman::State::InBathtub);

    struct Ask {
        std::function<void()> ask;
        Woman::State state;
    } asks[] = {
        {[&] { her.StopHere(); }, Woman::State::Interactive},
        {[&] { her.WipeFace(); }, Woman::State::WipeFace},
        {[&] { her.GoToShower(true); }, Woman::State::GoShowerRoom},
        {[&] { her.DigOut(); }, Woman::State::ToDigOut},
        {[&] { her.GoToBathroom(nullptr); }, Woman::State::GoBathRoom},
        {[&] { her.Triumph(nullptr); }, Woman::State::Triumph},
        {[&] { her.Faint(); }, Woman::State::Dead},
    };
    // Order matters: Faint comes last, so the isDown check after the loop sees her Dead.
    for (const Ask& a : asks) {
        a.ask();
        EXPECT_EQ(her.state, a.state) << EnumName(a.state);
    }
    EXPECT_TRUE(her.isDown());
    SceneManager::Shutdown();
}

} // namespace
