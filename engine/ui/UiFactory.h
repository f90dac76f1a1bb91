#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Control.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"

namespace nb::ui {

// Shorthands for building screens in code. `parent` is a RectTransform's object (or a canvas).
Canvas& CreateCanvas(Scene& scene, const std::string& name);
// An element anchored at `anchor` of its parent (pivot there too), `size` in canvas units.
RectTransform& CreateRect(Scene& scene, const std::string& name, SceneObject& parent, glm::vec2 anchor,
                          glm::vec2 position, glm::vec2 size);
Image& CreateImage(Scene& scene, const std::string& name, SceneObject& parent, glm::vec2 anchor,
                   glm::vec2 position, glm::vec2 size, glm::vec4 color = glm::vec4(1),
                   SpriteRef sprite = nullptr);
TextLabel& CreateLabel(Scene& scene, const std::string& name, SceneObject& parent, glm::vec2 anchor,
                       glm::vec2 position, glm::vec2 size, const std::string& text, float fontSize = 36,
                       bool rich = false);
// A button with a rounded face and a centred caption as child 0 (skipped when `caption` is empty).
Button& CreateButton(Scene& scene, const std::string& name, SceneObject& parent, glm::vec2 anchor,
                     glm::vec2 position, glm::vec2 size, const std::string& caption, glm::vec4 color);
// A round base with a knob child.
Joystick& CreateJoystick(Scene& scene, const std::string& name, SceneObject& parent, glm::vec2 anchor,
                         glm::vec2 position, float diameter);

} // namespace nb::ui
