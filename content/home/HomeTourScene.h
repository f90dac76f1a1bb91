#pragma once

namespace nb {

// "HomeTour" and its views "HomeTour.LivingRoom", ".Kitchen", ".Bedroom", ".Bathroom", ".Shower",
// ".WomanStanding", ".WomanLying", ".WomanBath": the whole home with her in it, for screenshots.
void RegisterHomeTourScene();

} // namespace nb
