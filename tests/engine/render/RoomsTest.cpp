#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/Rooms.h"

namespace nb {
namespace {

// Three rooms in a row along x, 4 m each, 3 m high: a doorway from the first to the second in the
// middle of their wall, and one from the second to the third near its far corner, out of line with it.
struct Row {
    RoomVisibility visibility;
    Row() {
        visibility.Set({{{0, 0, 0}, {4, 3, 4}}, {{4, 0, 0}, {8, 3, 4}}, {{8, 0, 0}, {12, 3, 4}}},
                       {{{3.9f, 0, 1.5f}, {4.1f, 2.1f, 2.5f}}, {{7.9f, 0, 3.3f}, {8.1f, 2.1f, 3.9f}}});
    }
    bool See(glm::vec3 eye, glm::vec3 towards) {
        glm::mat4 view = glm::lookAtLH(eye, eye + towards, glm::vec3(0, 1, 0));
        return visibility.See(eye, glm::perspectiveLH_NO(glm::radians(60.0f), 16.0f / 9, 0.1f, 50.0f) * view);
    }
};

Bounds Around(glm::vec3 at, float half = 0.2f) {
    return {at - half, at + half};
}

TEST(RoomVisibility, ARoomIsSeenOnlyThroughDoorwaysOnScreenAndWhatIsInItOnlyWhereTheyShowIt) {
    struct Case {
        const char* what;
        glm::vec3 eye, towards;
        Bounds box;
        bool seen;
    };
    const glm::vec3 intoSecond{1, 0, 0}, away{-1, 0, 0};
    const glm::vec3 eye{1, 1.5f, 2};
    const Case cases[] = {
        {"a chair in its own room", eye, away, Around({2, 0.5f, 1}), true},
        {"the next room's middle, through the doorway", eye, intoSecond, Around({6, 1, 2}), true},
        {"the next room's corner, beside what the doorway shows", eye, intoSecond, Around({7.5f, 1, 0.3f}),
         false},
        {"the next room's middle with the doorway behind the eye", eye, away, Around({6, 1, 2}), false},
        {"the wall between the two, in both", eye, away, {{3.95f, 0, 0}, {4.05f, 3, 4}}, true},
        {"the third room, its doorway out of line", eye, intoSecond, Around({10, 1, 2}), false},
        {"the third room, seen from the second",
         {6, 1.5f, 3.2f},
         {1, 0, 0.15f},
         Around({10, 0.8f, 3.75f}),
         true},
        {"a thing in no room", eye, away, Around({2, 10, 2}), true},
    };
    for (const Case& c : cases) {
        Row row;
        ASSERT_TRUE(row.See(c.eye, c.towards)) << c.what;
        EXPECT_EQ(row.visibility.MaySee(c.box), c.seen) << c.what;
    }
}

// A doorway far to the side that reaches from before the eye to behind it shows only the part of it
// before the near plane: nothing on screen, though the room beyond lies ahead.
TEST(RoomVisibility, ADoorwayBesideTheEyeShowsNoneOfTheRoomBeyond) {
    RoomVisibility visibility;
    visibility.Set({{{-4, 0, 1}, {2, 3, 6}}, {{-4, 0, -4}, {2, 3, 1}}},
                   {{{0.6f, 0, 0.9f}, {1.5f, 2.1f, 1.1f}}});
    const glm::vec3 eye{0.61f, 1.6f, 3.6f};
    glm::mat4 view = glm::lookAtLH(eye, eye + glm::vec3(-1, 0, -0.3f), glm::vec3(0, 1, 0));
    ASSERT_TRUE(
        visibility.See(eye, glm::perspectiveLH_NO(glm::radians(60.0f), 16.0f / 9, 0.1f, 50.0f) * view));
    EXPECT_TRUE(visibility.seen(1).empty());
    EXPECT_FALSE(visibility.MaySee(Around({-3, 0.5f, 0})));
}

TEST(RoomVisibility, AnEyeInNoRoomSeesEverything) {
    Row row;
    EXPECT_FALSE(row.See({2, 5, 2}, {0, -1, 0.1f}));
    Row inWall;
    EXPECT_FALSE(inWall.See({2, 1.5f, -0.5f}, {0, 0, 1}));
}

} // namespace
} // namespace nb
