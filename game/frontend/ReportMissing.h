#pragma once
#include <string>

namespace nb {

class Component;

// Logs a content fault of a front-end component once per component and message
// ("MainMenuUIManager on MainMenu: loadSceneUI is not set").
void ReportMissing(const Component& who, const std::string& what);

} // namespace nb
