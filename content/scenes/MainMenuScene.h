#pragma once

namespace nb {

class Scene;

// The front end: the menu woman in her corner of the bedroom, the mosquito skins on their little
// table, the main menu panel with the skin shop, the wardrobe and level select that slide in and
// out, the unlock-level dialog and the loading panel.
void BuildMainMenu(Scene& scene);

} // namespace nb
