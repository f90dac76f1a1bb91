#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/ui/Sprite.h"

namespace nb::menu {

// The menu's procedural pictures, drawn once and registered under their names.
SpriteRef SwitchFace(bool on); // a pill with its knob
SpriteRef LockIcon();
SpriteRef CheckIcon();
SpriteRef ArrowIcon(bool left);
SpriteRef PlayIcon();
// A frame drawn around a garment button while it is the one chosen.
SpriteRef SelectionFrame();
// A small picture of a garment in its colour: a top (sleeves as given) or a bottom.
enum class GarmentShape { Tank, ShortSleeve, LongSleeve, Towel, Shorts, Skirt, Trousers };
SpriteRef GarmentIcon(const std::string& name, GarmentShape shape, glm::vec3 color);

} // namespace nb::menu
