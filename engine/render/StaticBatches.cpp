/*
 * Sorts a frame's settled renderers into groups by material, shadow casting, lightmap and cell,
 * and merges each large enough group into one mesh. The order within a frame is Begin(), Add() for
 * each settled renderer, then End(). Groups outlive the frame, so a signature over their members
 * tells End() whether last frame's mesh still fits.
 */
#include "engine/render/StaticBatches.h"

#include <cmath>
#include <cstring>

#include "engine/render/MeshRenderer.h"

namespace nb {

namespace {

uint64_t MixWord(uint64_t hash, uint64_t word) {
    hash ^= word + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
    return hash;
}

// Takes whole 8-byte words only; a glm::mat4 is 64 bytes, exactly eight.
uint64_t MixBytes(uint64_t hash, const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i + sizeof(uint64_t) <= size; i += sizeof(uint64_t)) {
        uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        hash = MixWord(hash, word);
    }
    return hash;
}

} // namespace

bool StaticBatches::Mergeable(const MeshRenderer& r) {
    return r.mesh && !r.mesh->skinned() && !r.skinned() && !r.sharedMaterials.empty() &&
           !r.sharedMaterials[0]->blended();
}

// A renderer that has never moved settles on its first call. After a move the count restarts at 0,
// and the 30th unchanged frame settles it.
bool StaticBatches::Settle(MeshRenderer& r, const glm::mat4& model) {
    MeshRenderer::StillState& s = r.stillState;
    if (s.seen && s.model == model) {
        ++s.stillFrames;
    } else {
        if (s.seen) s.moved = true;
        s.stillFrames = 0;
        s.model = model;
        s.seen = true;
    }
    return !s.moved || s.stillFrames >= kSettleFrames;
}

void StaticBatches::Begin() {
    for (auto& [key, group] : groups_) group.members.clear();
}

void StaticBatches::Add(MeshRenderer& renderer, const glm::mat4& model, const Bounds& worldBounds) {
    // Rounding down before the cast keeps cells equal in size across zero: with 2 m cells, centres
    // at -0.5 and 0.5 fall in cells -1 and 0.
    glm::vec3 cell = glm::floor(worldBounds.center() / std::max(cellSize, 0.01f));
    const std::shared_ptr<Material>& material = renderer.sharedMaterials[0];
    // A lightmap only counts where the mesh has the second UVs to read it.
    const bool lit = renderer.lightmap && renderer.mesh->uvs2.size() == renderer.mesh->positions.size();
    Key key{material.get(),
            renderer.castShadows,
            lit ? renderer.lightmap.get() : nullptr,
            lit ? renderer.lightmapScale : 1.0f,
            int(cell.x),
            int(cell.y),
            int(cell.z)};
    Group& group = groups_[key];
    // The key holds bare pointers; owning the material here keeps its address from being reused
    // while the group exists.
    group.material = material;
    if (lit) group.lightmap = renderer.lightmap;
    group.members.push_back({&renderer, model});
}

void StaticBatches::End(std::vector<MeshRenderer*>& loose) {
    drawn_.clear();
    for (auto it = groups_.begin(); it != groups_.end();) {
        Group& group = it->second;
        if (group.members.empty()) {
            it = groups_.erase(it);
            continue;
        }
        if (int(group.members.size()) < minimumMembers) {
            for (const Member& m : group.members) loose.push_back(m.renderer);
            // Frees the merged mesh, so the group is built anew once it has enough members again.
            group.batch = {};
            group.signature = 0;
            ++it;
            continue;
        }
        // The mix depends on order, so the same members added in another order cause a rebuild.
        uint64_t signature = 1469598103934665603ull;
        for (const Member& m : group.members) {
            signature = MixWord(signature, reinterpret_cast<uintptr_t>(m.renderer));
            signature = MixWord(signature, reinterpret_cast<uintptr_t>(m.renderer->mesh.get()));
            signature = MixWord(signature, m.renderer->mesh->revision());
            signature = MixBytes(signature, &m.model, sizeof m.model);
        }
        if (signature != group.signature || !group.batch.mesh) {
            std::vector<Mesh::Part> parts;
            parts.reserve(group.members.size());
            for (const Member& m : group.members) parts.push_back({m.renderer->mesh.get(), m.model});
            Batch& b = group.batch;
            b.mesh = Mesh::Merge(parts);
            b.material = group.material;
            b.castShadows = std::get<1>(it->first);
            b.lightmap = group.lightmap;
            b.lightmapScale = std::get<3>(it->first);
            b.bounds = b.mesh->bounds();
            b.members = int(group.members.size());
            b.signature = signature;
            group.signature = signature;
            ++rebuilds_;
        }
        // Map nodes do not move, so this pointer holds until a later End() rebuilds or erases the
        // group.
        drawn_.push_back(&group.batch);
        ++it;
    }
}

} // namespace nb
