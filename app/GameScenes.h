#pragma once
#include <string>

namespace nb {

// Registers every scene of the game (and the test scenes) with the scene manager.
void RegisterGameScenes();
// The scene the game opens in.
std::string FirstScene();

} // namespace nb
