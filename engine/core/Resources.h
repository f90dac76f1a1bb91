#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nb {

// Content files looked up by name, in the folders of NB_RESOURCES (colon-separated), then
// share/nightbite beside the executable's bin/ folder (an installed game), or, when there is none,
// the source and build folders the game was built in.
class Resources {
public:
    // The full path of a resource ("sounds/BGM.wav"), or none.
    static std::optional<std::string> Find(std::string_view relativePath);
    static std::vector<std::string> Folders();
    static void SetFolders(std::vector<std::string> folders);
};

} // namespace nb
