#include <gtest/gtest.h>

#include <vector>

#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "tests/game/frontend/MenuFixture.h"

using namespace nb;
using nb::test::MenuTest;

namespace {

// The room behind the menu is the model our script makes (a missing one would leave a magenta
// box): it holds the floor she stands on, the wall behind her and the table the skins stand on.
TEST_F(MenuTest, TheRoomIsItsModelAroundHerAndTheSkinsTable) {
    Open();
    SceneObject& room = Find("Room/MenuRoom");
    EXPECT_EQ(room.transform().Find("Placeholder"), nullptr);
    std::vector<MeshRenderer*> parts = room.GetComponentsInChildren<MeshRenderer>();
    ASSERT_FALSE(parts.empty());
    Bounds all = parts[0]->worldBounds();
    for (MeshRenderer* part : parts) {
        all.Encapsulate(part->worldBounds().min);
        all.Encapsulate(part->worldBounds().max);
    }
    EXPECT_NEAR(all.max.y, 3.2f, 0.05f);  // the walls' tops
    EXPECT_LT(all.min.z, -1.5f);          // the wall behind her
    EXPECT_NEAR(all.min.y, -0.1f, 0.01f); // the floor's underside, its top at 0
    EXPECT_GT(all.max.x, 2.72f);          // past the skins' table
}

} // namespace
