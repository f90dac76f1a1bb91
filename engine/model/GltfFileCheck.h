#pragma once
// Checks a glTF file's bytes before the glTF library parses them: the library's JSON reader
// recurses once per nesting level and follows every uri it is given, so a hostile file could
// overflow the stack or have us read anything on the disk.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace nb {

struct ModelFileFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

constexpr int kMaxModelJsonDepth = 64;

// The JSON text of a .glb (its first chunk, after the header and chunk lengths are checked against
// the file) or of a .gltf (the whole file). Throws ModelFileFault.
std::string_view ModelJsonOf(const std::vector<uint8_t>& bytes, bool binary);

// Throws ModelFileFault when arrays and objects nest deeper than `maxDepth`.
void CheckJsonDepth(std::string_view json, int maxDepth = kMaxModelJsonDepth);

// Throws ModelFileFault when a buffer's or image's uri could lead outside the model's own folder
// (an absolute path, a ".." step or a scheme other than "data:"), or a buffer is empty, which the
// library cannot take. Expects the depth checked first.
void CheckModelJson(std::string_view json);

// Whether `path` lies inside `folder` once both are made absolute and ".." steps are resolved.
bool LiesInside(const std::string& path, const std::string& folder);

} // namespace nb
