#pragma once
#include <string>

#include <glm/glm.hpp>

namespace nb {

class SceneObject;

// What the scenario runner's input commands do. Each returns "" on success, else why not.
namespace script {
// phase: "down", "move" or "up"; a point in screen pixels, origin bottom left.
std::string Touch(const std::string& phase, int finger, glm::vec2 screenPoint);
// A named axis ("Horizontal", "Vertical") held at a value until set again.
std::string Axis(const std::string& name, float value);
// Pointer down / up / a whole click on the user-interface control of an object.
std::string Press(SceneObject& object);
std::string Release(SceneObject& object);
std::string Click(SceneObject& object);
} // namespace script

} // namespace nb
