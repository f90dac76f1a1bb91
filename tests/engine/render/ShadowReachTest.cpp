#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/ShadowReach.h"

namespace nb {
namespace {

// The moon straight above a 4 x 4 m room, 3 m high; a ball of 20 cm hangs 1 m over the middle.
struct Room {
    Bounds scene{{-2, 0, -2}, {2, 3, 2}};
    glm::mat4 lightView = glm::lookAtLH(glm::vec3(0, 10, 0), glm::vec3(0), glm::vec3(0, 0, 1));
    Bounds caster{{-0.1f, 0.9f, -0.1f}, {0.1f, 1.1f, 0.1f}};
    ShadowReach reach;
    Room() {
        reach.AddCaster(caster.Transformed(lightView), ShadowReach::FarDepth(caster, scene, lightView),
                        0.01f);
    }
    bool Reaches(const Bounds& world) const { return reach.Reaches(world.Transformed(lightView)); }
};

TEST(ShadowReach, ReachesWhatLiesUnderACasterDownToTheFloorAndNothingElse) {
    Room room;
    struct Case {
        const char* what;
        Bounds box;
        bool reached;
    };
    const Case cases[] = {
        {"the floor under it", {{-2, -0.05f, -2}, {2, 0, 2}}, true},
        {"a stool under it", {{-0.3f, 0, -0.3f}, {0.3f, 0.5f, 0.3f}}, true},
        {"itself", room.caster, true},
        {"a shelf beside it", {{0.5f, 0, 0.5f}, {1, 2, 1}}, false},
        {"a lamp above it, between it and the moon", {{-0.1f, 2, -0.1f}, {0.1f, 2.5f, 0.1f}}, false},
        {"the ground below the room", {{-2, -3, -2}, {2, -1, 2}}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(room.Reaches(c.box), c.reached) << c.what;
}

TEST(ShadowReach, AShadowUnderASlantingLightEndsWhereItLeavesTheScene) {
    // Light at 45 degrees going +x and down: the ball's shadow lands about 1 m along +x on the floor.
    Bounds scene{{-2, 0, -2}, {2, 3, 2}};
    glm::vec3 along = glm::normalize(glm::vec3(1, -1, 0));
    glm::mat4 lightView = glm::lookAtLH(-along * 10.0f, glm::vec3(0), glm::vec3(0, 1, 0));
    Bounds caster{{-0.1f, 0.9f, -0.1f}, {0.1f, 1.1f, 0.1f}};
    ShadowReach reach;
    reach.AddCaster(caster.Transformed(lightView), ShadowReach::FarDepth(caster, scene, lightView), 0.01f);
    EXPECT_TRUE(reach.Reaches(Bounds{{0.8f, 0, -0.2f}, {1.2f, 0.01f, 0.2f}}.Transformed(lightView)));
    EXPECT_FALSE(reach.Reaches(Bounds{{-1.2f, 0, -0.2f}, {-0.8f, 0.01f, 0.2f}}.Transformed(lightView)));
    // Past the floor, along the same ray, the scene has ended.
    EXPECT_FALSE(reach.Reaches(Bounds{{1.8f, -1.2f, -0.2f}, {2.2f, -0.8f, 0.2f}}.Transformed(lightView)));
}

TEST(ShadowReach, WithNoCasterNothingIsReached) {
    ShadowReach reach;
    EXPECT_TRUE(reach.empty());
    EXPECT_FALSE(reach.Reaches(Bounds{{-100, -100, -100}, {100, 100, 100}}));
}

} // namespace
} // namespace nb
