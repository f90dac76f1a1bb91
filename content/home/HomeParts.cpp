#include "content/home/HomeParts.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"

namespace nb {

void MeshBatch::Add(std::shared_ptr<Mesh> mesh, const glm::mat4& placement,
                    const std::shared_ptr<Material>& material) {
    auto found = parts_.find(material.get());
    if (found == parts_.end()) {
        order_.push_back(material);
        found = parts_.emplace(material.get(), std::vector<Mesh::Part>{}).first;
    }
    found->second.push_back({mesh.get(), placement});
    keep_.push_back(std::move(mesh));
}

void MeshBatch::Flush(Scene& scene, Transform* parent, const std::string& name, bool castShadows) {
    for (auto& material : order_) {
        auto merged = Mesh::Merge(parts_[material.get()]);
        SceneObject& o = scene.CreateObject(name + "." + material->name, parent);
        auto& renderer = o.AddComponent<MeshRenderer>(std::move(merged), material);
        renderer.castShadows = castShadows;
    }
    keep_.clear();
    order_.clear();
    parts_.clear();
}

glm::mat4 Placed(const glm::vec3& position, const glm::vec3& eulerDegrees) {
    return glm::translate(glm::mat4(1), position) * glm::mat4_cast(QuatFromEuler(eulerDegrees));
}

BoxCollider& StaticBox(Scene& scene, Transform* parent, const std::string& name, const Span& span) {
    SceneObject& o = scene.CreateObject(name, parent);
    o.transform().SetPosition(span.center());
    auto& box = o.AddComponent<BoxCollider>();
    box.size = span.size();
    return box;
}

SceneObject& Solid(Scene& scene, Transform* parent, const std::string& name, std::shared_ptr<Mesh> mesh,
                   const std::shared_ptr<Material>& material, const glm::vec3& localPosition,
                   const glm::vec3& localEuler) {
    SceneObject& o = scene.CreateObject(name, parent);
    o.transform().SetLocalPosition(localPosition);
    o.transform().SetLocalEulerAngles(localEuler);
    o.AddComponent<MeshRenderer>(std::move(mesh), material);
    return o;
}

std::shared_ptr<Material> Paint(const glm::vec3& rgb, const std::string& name, float specular, float alpha) {
    auto m = Material::Make(glm::vec4(rgb, alpha), name);
    m->specular = specular;
    return m;
}

} // namespace nb
