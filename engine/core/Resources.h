#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nb {

// Content files looked up by name, in the folders of NB_RESOURCES (colon-separated), then the
// folders the build was made with.
class Resources {
public:
    // The full path of a resource ("sounds/BGM.wav"), or none.
    static std::optional<std::string> Find(std::string_view relativePath);
    static std::vector<std::string> Folders();
    static void SetFolders(std::vector<std::string> folders);
};

} // namespace nb
