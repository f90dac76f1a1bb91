/*
 * Steps the HomeTour.WomanLying scene and prints the path, centre and size of each mesh renderer
 * whose world bounds pass a fixed box filter. It asserts nothing.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include "content/home/HomeTourScene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/SceneObject.h"
#include "engine/render/MeshRenderer.h"
using namespace nb;
TEST(Dbg, Pose) {
    RegisterHomeTourScene();
    Time::Reset(); SceneManager::Shutdown();
    SceneManager::LoadSceneNow("HomeTour.WomanLying");
    // The scene is not reloaded between batches, so the prints come after 1, 4, 14 and 54 frames
    // in all.
    for (int f : {1, 3, 10, 40}) {
        for (int i = 0; i < f; ++i) SceneManager::RunFrame(0.004f, false);
        Scene& s = SceneManager::Active();
        for (auto* r : s.FindComponents<MeshRenderer>()) {
            auto b = r->worldBounds();
            if (b.size().x > 0.3f && b.center().x < -2.2f && b.center().y > 0.5f && b.center().y < 1.2f && b.center().z > 4.5f && b.size().y < 0.6f)
                printf("after %d: %s c=%.2f %.2f %.2f s=%.2f %.2f %.2f\n", f, r->object().Path().c_str(), b.center().x, b.center().y, b.center().z, b.size().x, b.size().y, b.size().z);
        }
    }
}
