#pragma once
#include <string>
#include <string_view>

namespace nb {

// Registers every scene of the game (and the test scenes) with the scene manager.
void RegisterGameScenes();
// The scene the game opens in.
std::string FirstScene();
// What a rewarded advert gives, in the player's words, for the desktop's advert stand-in.
std::string AdRewardCaption(std::string_view reward);

} // namespace nb
