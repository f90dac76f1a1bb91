/*
 * Small helpers for home parts made in code: Paint makes a material, and Solid places a mesh with
 * such a material under a parent.
 */
#include "content/home/HomeParts.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"

namespace nb {

SceneObject& Solid(Scene& scene, Transform* parent, const std::string& name, std::shared_ptr<Mesh> mesh,
                   const std::shared_ptr<Material>& material, const glm::vec3& localPosition,
                   const glm::vec3& localEuler) {
    SceneObject& o = scene.CreateObject(name, parent);
    o.transform().SetLocalPosition(localPosition);
    o.transform().SetLocalEulerAngles(localEuler);
    // The mesh pointer is handed over, while the material stays shared with the caller, who can
    // use it for further parts.
    o.AddComponent<MeshRenderer>(std::move(mesh), material);
    return o;
}

std::shared_ptr<Material> Paint(const glm::vec3& rgb, const std::string& name, float specular, float alpha) {
    auto m = Material::Make(glm::vec4(rgb, alpha), name);
    m->specular = specular;
    return m;
}

} // namespace nb
