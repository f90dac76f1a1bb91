#pragma once
#include "engine/core/Enum.h"

namespace nb {

enum class GameMode { Task = 0, Battle = 1 };

// The body part of a hit zone.
enum class BloodType { Arm = 0, Leg = 1, Chest = 2, Butt = 3, Belly = 4, Back = 5, Normal = 6, Face = 7 };

} // namespace nb

NB_ENUM_NAMES(nb::GameMode, "Task", "Battle");
NB_ENUM_NAMES(nb::BloodType, "Arm", "Leg", "Chest", "Butt", "Belly", "Back", "Normal", "Face");
