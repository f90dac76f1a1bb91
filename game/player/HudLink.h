#pragma once

namespace nb {

class Animator;

// The mosquito's few calls into the level's screens, kept in one place.
namespace hud {
// The heads-up display's hit-point and draw-done effect controllers; null when the level has none.
Animator* HpAnima();
Animator* SmokingOkAnima();
// Brings up the loss screen (safe to call repeatedly).
void GameLose();
} // namespace hud

} // namespace nb
