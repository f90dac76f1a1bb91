#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace nb {

class MeshRenderer;

// Merges the renderers that stand still into one world-space mesh per material and cell of space, so
// a room of furniture costs a few draws whether it was built in code or loaded from a model file.
// Cells keep batches small enough to be culled and lit by the lamps near them. A batch is rebuilt only
// when what it holds changes: a renderer joins or leaves (moved, switched off, another material), or a
// member's mesh is edited.
class StaticBatches {
public:
    struct Batch {
        std::shared_ptr<Mesh> mesh; // world space
        std::shared_ptr<Material> material;
        bool castShadows = true;
        std::shared_ptr<Texture> lightmap; // shared by every member (their second UVs are merged too)
        float lightmapScale = 1;
        Bounds bounds;
        int members = 0;
        uint64_t signature = 0; // of the members it was built from
    };

    // Frames a renderer that has moved must then stand still before it is batched again.
    static constexpr int kSettleFrames = 30;

    float cellSize = 2; // metres
    // Fewer members than this are drawn as they are: a batch of one saves nothing.
    int minimumMembers = 2;

    // Renderers that can be merged: not skinned, not see-through, and not moving.
    static bool Mergeable(const MeshRenderer& renderer);
    // Updates the renderer's record of standing still from its model this frame; true if settled.
    static bool Settle(MeshRenderer& renderer, const glm::mat4& model);

    // Starts a frame's list of settled renderers.
    void Begin();
    void Add(MeshRenderer& renderer, const glm::mat4& model, const Bounds& worldBounds);
    // Rebuilds the batches whose members changed and drops those left empty. Renderers not taken into
    // a batch (too few in their cell) come back in `loose`.
    void End(std::vector<MeshRenderer*>& loose);

    const std::vector<const Batch*>& batches() const { return drawn_; }
    int rebuilds() const { return rebuilds_; } // batches built since creation, for tests

private:
    using Key = std::tuple<const Material*, bool, const Texture*, float, int, int, int>;
    struct Member {
        MeshRenderer* renderer;
        glm::mat4 model;
    };
    struct Group {
        std::shared_ptr<Material> material;
        std::shared_ptr<Texture> lightmap;
        std::vector<Member> members;
        uint64_t signature = 0;
        Batch batch;
    };
    std::map<Key, Group> groups_;
    std::vector<const Batch*> drawn_;
    int rebuilds_ = 0;
};

} // namespace nb
