#pragma once
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace nb {

// A drawn object of its own (switches, doors, anything that moves or changes look).
SceneObject& Solid(Scene& scene, Transform* parent, const std::string& name, std::shared_ptr<Mesh> mesh,
                   const std::shared_ptr<Material>& material, const glm::vec3& localPosition,
                   const glm::vec3& localEuler = glm::vec3(0));

std::shared_ptr<Material> Paint(const glm::vec3& rgb, const std::string& name, float specular = 0.1f,
                                float alpha = 1);

} // namespace nb
