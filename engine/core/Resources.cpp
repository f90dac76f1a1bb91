/*
 * Resolves a content name to the first regular file found under an ordered list of folders. The
 * list is one shared static, built on first use from the environment and the install or build
 * locations. Lookups walk it in order, so an earlier folder shadows a later one, and SetFolders
 * replaces it whole.
 */
#include "engine/core/Resources.h"

#include <cstdlib>
#include <filesystem>

namespace nb {

namespace {
// Empty pieces are dropped: "a::b:" gives "a" and "b", and an empty text gives no folders.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t colon = text.find(':', start);
        if (colon == std::string::npos) colon = text.size();
        if (colon > start) out.push_back(text.substr(start, colon - start));
        start = colon + 1;
    }
    return out;
}

// An installed game keeps its content in ../share/nightbite from its executable (bin/nightbite).
std::string InstalledFolder() {
#if defined(__linux__) && !defined(__ANDROID__)
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "";
    // Two parents up: /opt/x/bin/nightbite gives /opt/x/share/nightbite.
    std::filesystem::path share = exe.parent_path().parent_path() / "share" / "nightbite";
    if (std::filesystem::is_directory(share, ec)) return share.string();
#endif
    return "";
}

std::vector<std::string>& Configured() {
    static std::vector<std::string> folders = [] {
        std::vector<std::string> f;
        if (const char* env = std::getenv("NB_RESOURCES")) f = Split(env);
        if (std::string installed = InstalledFolder(); !installed.empty()) {
            f.push_back(installed);
            // Returning here keeps the build folders out of an installed game's list.
            return f;
        }
        // Not installed: the source and build folders of the build it was made in.
#ifdef NB_DEFAULT_RESOURCE_DIRS
        for (auto& d : Split(NB_DEFAULT_RESOURCE_DIRS)) f.push_back(d);
#endif
        return f;
    }();
    return folders;
}
} // namespace

std::vector<std::string> Resources::Folders() {
    return Configured();
}
void Resources::SetFolders(std::vector<std::string> folders) {
    Configured() = std::move(folders);
}

std::optional<std::string> Resources::Find(std::string_view relativePath) {
    // Names are content names, never paths out of the resource folders.
    std::filesystem::path rel(relativePath);
    // Joining an absolute path with operator/ would discard the folder in front of it.
    if (rel.is_absolute()) return std::nullopt;
    // Compared part by part, so "a..b.wav" passes while "sounds/../x" gives none.
    for (const auto& part : rel)
        if (part == "..") return std::nullopt;
    for (const auto& folder : Configured()) {
        std::filesystem::path p = std::filesystem::path(folder) / rel;
        // With an error code, a folder that can't be read counts as a miss instead of throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec)) return p.string();
    }
    return std::nullopt;
}

} // namespace nb
