/*
 * Vets a glTF file before the full parse: it finds and bounds-checks the JSON text, measures how
 * deep it nests, then looks at buffer lengths and at the uris of buffers and images. The steps
 * build on each other. The text view points into the caller's bytes, so those must outlive it, and
 * CheckModelJson parses a whole document, so the depth test has to come first. A refusal is thrown
 * as ModelFileFault with the reason in words. LiesInside stands apart: it compares real paths on
 * the disk and answers with a bool.
 */
#include "engine/model/GltfFileCheck.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/core/DataFile.h"

namespace nb {

namespace {

// Copies with memcpy because the offset need not be aligned for a uint32_t. There is no bounds
// check here: the caller makes sure that four bytes exist at `at`.
uint32_t Word(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v; // glb is little-endian, as every machine we build for
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The uri with its %XX escapes decoded, as the library decodes it before opening the file.
std::string Decoded(const std::string& uri) {
    std::string out;
    // "%2e%2E/a" becomes "../a". A '%' without two hex digits after it is kept as it stands, and
    // the result is not decoded a second time.
    for (size_t i = 0; i < uri.size(); ++i) {
        if (uri[i] == '%' && i + 2 < uri.size() && HexDigit(uri[i + 1]) >= 0 && HexDigit(uri[i + 2]) >= 0) {
            out.push_back(char(HexDigit(uri[i + 1]) * 16 + HexDigit(uri[i + 2])));
            i += 2;
        } else {
            out.push_back(uri[i]);
        }
    }
    return out;
}

// Why a uri may not be followed, or empty when it stays in the model's folder.
std::string UriFault(const std::string& uri) {
    // Embedded data names no file, so there is no path to judge.
    if (uri.rfind("data:", 0) == 0) return {};
    std::string path = Decoded(uri);
    if (path.empty()) return "is empty";
    if (path.find('\0') != std::string::npos) return "holds a zero byte";
    if (path[0] == '/' || path[0] == '\\') return "is an absolute path";
    size_t colon = path.find(':');
    if (colon != std::string::npos && path.find_first_of("/\\") > colon)
        return "names a scheme or drive other than \"data:\"";
    size_t start = 0;
    // Whole steps are compared, so "a/../b" is refused and "a..b" is not.
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0) return "steps out with \"..\"";
        start = end + 1;
    }
    return {};
}

} // namespace

std::string_view ModelJsonOf(const std::vector<uint8_t>& bytes, bool binary) {
    if (bytes.empty()) throw ModelFileFault("the file is empty");
    if (!binary) return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
    if (bytes.size() < 20 || std::memcmp(bytes.data(), "glTF", 4) != 0)
        throw ModelFileFault("the file does not start as a glTF binary does");
    if (Word(bytes, 4) != 2)
        throw ModelFileFault("the file is glTF binary version " + std::to_string(Word(bytes, 4)) + ", not 2");
    // Widened to 64 bits so that 20 + jsonLength cannot wrap round when the file gives a length
    // near 4 GiB.
    uint64_t length = Word(bytes, 8), jsonLength = Word(bytes, 12);
    if (length > bytes.size())
        throw ModelFileFault("the file is cut short: its header says " + std::to_string(length) +
                             " bytes, the file has " + std::to_string(bytes.size()));
    if (Word(bytes, 16) != 0x4E4F534A) throw ModelFileFault("the file does not begin with a JSON chunk");
    if (20 + jsonLength > length)
        throw ModelFileFault("the JSON chunk of " + std::to_string(jsonLength) +
                             " bytes overruns the file of " + std::to_string(length));
    // Chunks are padded to 4 bytes: a JSON length of 21 puts the next chunk at 20 + 24 = 44. Fewer
    // than 8 bytes from there on count as no binary chunk.
    uint64_t bin = 20 + ((jsonLength + 3) & ~uint64_t(3));
    if (bin + 8 <= length && bin + 8 + Word(bytes, size_t(bin)) > length)
        throw ModelFileFault("the binary chunk of " + std::to_string(Word(bytes, size_t(bin))) +
                             " bytes overruns the " + std::to_string(length - bin - 8) + " bytes left");
    return {reinterpret_cast<const char*>(bytes.data()) + 20, size_t(jsonLength)};
}

void CheckJsonDepth(std::string_view json, int maxDepth) {
    if (auto at = TooDeepAt(json, maxDepth))
        throw ModelFileFault("its JSON nests deeper than " + std::to_string(maxDepth) + " levels (at byte " +
                             std::to_string(*at) + ")");
}

void CheckModelJson(std::string_view json) {
    nlohmann::json doc = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
    if (!doc.is_object()) return; // the library says what is wrong with it
    for (const char* kind : {"buffers", "images"}) {
        auto list = doc.find(kind);
        if (list == doc.end() || !list->is_array()) continue;
        for (size_t i = 0; i < list->size(); ++i) {
            const nlohmann::json& item = (*list)[i];
            if (!item.is_object()) continue;
            // The library reads a buffer's first byte whatever its length.
            if (kind == std::string_view("buffers") && item.contains("byteLength") &&
                item["byteLength"].is_number() && !(item["byteLength"].get<double>() >= 1))
                throw ModelFileFault("buffer " + std::to_string(i) + " has a byteLength of " +
                                     item["byteLength"].dump() + "; a buffer holds at least one byte");
            if (!item.contains("uri") || !item["uri"].is_string()) continue;
            std::string uri = item["uri"].get<std::string>();
            std::string fault = UriFault(uri);
            if (!fault.empty())
                throw ModelFileFault(std::string(kind).substr(0, std::strlen(kind) - 1) + " " +
                                     std::to_string(i) + " uri \"" + uri.substr(0, 80) + "\" " + fault +
                                     "; a model reads only files in its own folder");
        }
    }
}

bool LiesInside(const std::string& path, const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path file = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec) return false;
    fs::path root = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    if (ec) return false;
    if (!root.has_filename()) root = root.parent_path(); // "dir/" as "dir"
    // Compares component by component, so "/models2/a" does not pass as inside "/models". The
    // folder itself does not count as inside either.
    auto [rootEnd, fileAt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    return rootEnd == root.end() && fileAt != file.end();
}

} // namespace nb
