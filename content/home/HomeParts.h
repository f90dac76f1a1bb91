#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace nb {

class BoxCollider;

// Static furniture of one room merged into one mesh per material, so a room costs a few draws.
class MeshBatch {
public:
    void Add(std::shared_ptr<Mesh> mesh, const glm::mat4& placement,
             const std::shared_ptr<Material>& material);
    // Makes one renderer object per material under `parent`; empties the batch.
    void Flush(Scene& scene, Transform* parent, const std::string& name, bool castShadows = true);

private:
    std::vector<std::shared_ptr<Mesh>> keep_;
    std::vector<std::shared_ptr<Material>> order_;
    std::map<const Material*, std::vector<Mesh::Part>> parts_;
};

// An axis-aligned box from its two corners.
struct Span {
    glm::vec3 min, max;
    glm::vec3 center() const { return (min + max) * 0.5f; }
    glm::vec3 size() const { return max - min; }
};

glm::mat4 Placed(const glm::vec3& position, const glm::vec3& eulerDegrees = glm::vec3(0));

// A static box collider object for a piece of furniture or wall; `obstacle` marks it for the
// navigation mesh as a blocker (floors are marked walkable instead).
BoxCollider& StaticBox(Scene& scene, Transform* parent, const std::string& name, const Span& span);

// A drawn object of its own (switches, doors, anything that moves or changes look).
SceneObject& Solid(Scene& scene, Transform* parent, const std::string& name, std::shared_ptr<Mesh> mesh,
                   const std::shared_ptr<Material>& material, const glm::vec3& localPosition,
                   const glm::vec3& localEuler = glm::vec3(0));

std::shared_ptr<Material> Paint(const glm::vec3& rgb, const std::string& name, float specular = 0.1f,
                                float alpha = 1);

} // namespace nb
