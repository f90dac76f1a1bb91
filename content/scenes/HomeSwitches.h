#pragma once

namespace nb {

class Scene;
struct HomeMarkers;

// Gives the home's switches, doors, tap and items their behaviour: the television, the bedroom
// light and fan, the stove's flame, the shower door, the bathtub tap and the items to carry.
void AddHomeSwitches(Scene& scene, const HomeMarkers& home);

} // namespace nb
