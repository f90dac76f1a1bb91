#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/StaticBatches.h"

namespace nb {
namespace {

// A room of boxes in two materials and two cells, with one glass box that is never merged.
struct Room {
    Scene scene{"Batching"};
    std::shared_ptr<Material> wood = Material::Make({0.6f, 0.4f, 0.2f, 1}, "Wood");
    std::shared_ptr<Material> cloth = Material::Make({0.8f, 0.7f, 0.9f, 1}, "Cloth");
    std::shared_ptr<Material> glass = Material::Make({1, 1, 1, 0.3f}, "Glass");
    std::shared_ptr<Mesh> box = Mesh::Box();
    std::vector<MeshRenderer*> renderers;
    StaticBatches batches;

    MeshRenderer& Add(const glm::vec3& at, const std::shared_ptr<Material>& material) {
        SceneObject& o = scene.CreateObject("Part" + std::to_string(renderers.size()));
        o.transform().SetPosition(at);
        renderers.push_back(&o.AddComponent<MeshRenderer>(box, material));
        return *renderers.back();
    }
    Room() {
        batches.cellSize = 6;
        for (float x : {0.5f, 1.5f, 2.5f}) Add({x, 0.5f, 1}, wood);
        for (float x : {0.5f, 1.5f}) Add({x, 1.5f, 1}, cloth);
        for (float x : {8.5f, 9.5f}) Add({x, 0.5f, 1}, wood); // the next cell
        Add({1, 1, 3}, glass);
    }
    // One frame as the renderer runs it: settled, mergeable renderers go in; the rest stay loose.
    std::vector<MeshRenderer*> Frame() {
        std::vector<MeshRenderer*> loose;
        batches.Begin();
        for (MeshRenderer* r : renderers) {
            glm::mat4 model = r->transform().localToWorld();
            if (StaticBatches::Settle(*r, model) && StaticBatches::Mergeable(*r))
                batches.Add(*r, model, r->mesh->bounds().Transformed(model));
            else
                loose.push_back(r);
        }
        batches.End(loose);
        return loose;
    }
    size_t Triangles() const {
        size_t n = 0;
        for (const StaticBatches::Batch* b : batches.batches()) n += b->mesh->triangleCount();
        return n;
    }
};

TEST(StaticBatches, MergesByMaterialAndCellAndLeavesSeeThroughAndLoneRenderersAlone) {
    Room room;
    std::vector<MeshRenderer*> loose = room.Frame();
    // Wood in the first cell, cloth, wood in the next cell; the glass box is drawn on its own.
    ASSERT_EQ(room.batches.batches().size(), 3u);
    ASSERT_EQ(loose.size(), 1u);
    EXPECT_EQ(loose[0]->sharedMaterial(), room.glass.get());
    EXPECT_EQ(room.Triangles(), 7 * room.box->triangleCount());
    for (const StaticBatches::Batch* b : room.batches.batches()) {
        if (b->material == room.cloth) {
            EXPECT_EQ(b->members, 2);
            // World space: the two cloth boxes side by side at y 1..2.
            EXPECT_NEAR(b->bounds.min.x, 0, 1e-5f);
            EXPECT_NEAR(b->bounds.max.x, 2, 1e-5f);
            EXPECT_NEAR(b->bounds.min.y, 1, 1e-5f);
        }
    }

    // A material of its own takes a renderer out; a lone member is not worth a batch.
    room.renderers[4]->material().color = {1, 0, 0, 1};
    loose = room.Frame();
    EXPECT_EQ(room.batches.batches().size(), 2u);
    EXPECT_EQ(loose.size(), 3u);
}

TEST(StaticBatches, KeepsEachLightmapApartAndMergesTheSecondUvs) {
    Room room;
    auto baked = Mesh::Box();
    baked->uvs2.assign(baked->positions.size(), glm::vec2(0.25f, 0.75f));
    baked->MarkChanged();
    auto lightmapA = Texture::FromPixels(1, 1, {200, 200, 200, 255}),
         lightmapB = Texture::FromPixels(1, 1, {90, 90, 90, 255});
    for (int i = 0; i < 3; ++i) {
        MeshRenderer& r = room.Add({3.5f + i, 0.5f, 2}, room.wood);
        r.mesh = baked;
        r.lightmap = i < 2 ? lightmapA : lightmapB;
    }
    std::vector<MeshRenderer*> loose = room.Frame();
    ASSERT_EQ(loose.size(), 2u) << "the glass box and the only one baked into lightmap B";
    const StaticBatches::Batch* withA = nullptr;
    for (const StaticBatches::Batch* b : room.batches.batches())
        if (b->lightmap == lightmapA) withA = b;
    ASSERT_TRUE(withA);
    EXPECT_EQ(withA->members, 2);
    ASSERT_EQ(withA->mesh->uvs2.size(), withA->mesh->positions.size());
    EXPECT_EQ(withA->mesh->uvs2[0], glm::vec2(0.25f, 0.75f));
}

TEST(StaticBatches, RebuildsOnlyWhenMembersChangeAndTakesBackWhatSettles) {
    Room room;
    room.Frame();
    int built = room.batches.rebuilds();
    for (int i = 0; i < 5; ++i) room.Frame();
    EXPECT_EQ(room.batches.rebuilds(), built) << "nothing changed";

    // A box that moves leaves its batch at once and comes back only once it has stood still.
    MeshRenderer& moving = *room.renderers[0];
    moving.transform().SetPosition({0.5f, 0.7f, 1});
    std::vector<MeshRenderer*> loose = room.Frame();
    EXPECT_EQ(room.batches.rebuilds(), built + 1);
    EXPECT_NE(std::find(loose.begin(), loose.end(), &moving), loose.end());
    for (int i = 0; i < StaticBatches::kSettleFrames - 1; ++i) {
        loose = room.Frame();
        ASSERT_NE(std::find(loose.begin(), loose.end(), &moving), loose.end()) << "frame " << i;
    }
    loose = room.Frame();
    EXPECT_EQ(std::find(loose.begin(), loose.end(), &moving), loose.end());
    EXPECT_EQ(room.batches.rebuilds(), built + 2);
    EXPECT_EQ(room.Triangles(), 7 * room.box->triangleCount());

    // Editing a member's mesh rebuilds every batch that holds it; a batch whose renderers are all
    // gone (switched off, destroyed) goes too.
    room.box->MarkChanged();
    room.Frame();
    EXPECT_EQ(room.batches.rebuilds(), built + 5);
    room.renderers.erase(room.renderers.begin() + 5, room.renderers.begin() + 7);
    room.Frame();
    EXPECT_EQ(room.batches.batches().size(), 2u);
}

} // namespace
} // namespace nb
