#pragma once
// Writes small glTF 2.0 binaries for tests, straight from JSON and a byte buffer, so a test can
// make both good files and exactly the broken ones it wants.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace nb::test {

class GlbBuilder {
public:
    nlohmann::json gltf = {{"asset", {{"version", "2.0"}}}};

    // An accessor over new floats: type "SCALAR", "VEC2", "VEC3", "VEC4" or "MAT4".
    int Floats(const std::vector<float>& values, const std::string& type) {
        // The count is in elements, not floats: six floats as "VEC3" make 2. The type code must
        // match the stored size, 4 bytes here and 2 for the shorts below.
        return Add(values.data(), values.size() * 4, 5126, values.size() / Width(type), type);
    }
    int UnsignedShorts(const std::vector<uint16_t>& values, const std::string& type) {
        return Add(values.data(), values.size() * 2, 5123, values.size() / Width(type), type);
    }
    // A buffer view over new bytes (an embedded picture).
    int View(const std::vector<uint8_t>& bytes) {
        while (bin_.size() % 4) bin_.push_back(0);
        // Taken after the padding, so every view starts on a multiple of 4, as glTF asks for float
        // data.
        size_t offset = bin_.size();
        bin_.insert(bin_.end(), bytes.begin(), bytes.end());
        return Push("bufferViews", {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes.size()}});
    }
    int Push(const char* array, nlohmann::json item) {
        // The array need not exist: nlohmann::json turns a missing entry into an array on the
        // first push_back.
        gltf[array].push_back(std::move(item));
        return int(gltf[array].size()) - 1;
    }

    // The file's bytes; `editJson` may rewrite the JSON text first (for what JSON values cannot
    // hold, such as nesting deeper than a JSON library would write). Buffer 0 is the binary chunk;
    // buffers set on `gltf` after it are kept.
    std::vector<uint8_t> Bytes(const std::function<void(std::string&)>& editJson = {}) const {
        nlohmann::json doc = gltf;
        std::vector<uint8_t> bin = bin_;
        while (bin.size() % 4) bin.push_back(0);
        if (!doc.contains("buffers")) doc["buffers"] = nlohmann::json::array({nullptr});
        doc["buffers"][0] = {{"byteLength", bin.size()}};
        std::string json = doc.dump();
        if (editJson) editJson(json);
        while (json.size() % 4) json.push_back(' ');
        std::vector<uint8_t> out;
        auto word = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
        };
        word(0x46546C67);
        word(2);
        word(uint32_t(12 + 8 + json.size() + 8 + bin.size()));
        word(uint32_t(json.size()));
        word(0x4E4F534A);
        out.insert(out.end(), json.begin(), json.end());
        word(uint32_t(bin.size()));
        word(0x004E4942);
        out.insert(out.end(), bin.begin(), bin.end());
        return out;
    }
    void Write(const std::string& path) const { WriteBytes(path, Bytes()); }
    static void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

private:
    static size_t Width(const std::string& type) {
        if (type == "SCALAR") return 1;
        if (type == "VEC2") return 2;
        if (type == "VEC3") return 3;
        if (type == "MAT4") return 16;
        // "VEC4" ends up here, and so does any name not listed above.
        return 4;
    }
    int Add(const void* data, size_t bytes, int componentType, size_t count, const std::string& type) {
        while (bin_.size() % 4) bin_.push_back(0);
        size_t offset = bin_.size();
        // Growing may move the buffer, so the source must not lie inside it. The callers pass
        // vectors of their own.
        bin_.resize(offset + bytes);
        std::memcpy(bin_.data() + offset, data, bytes);
        int view = Push("bufferViews", {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes}});
        return Push(
            "accessors",
            {{"bufferView", view}, {"componentType", componentType}, {"count", count}, {"type", type}});
    }
    std::vector<uint8_t> bin_;
};

} // namespace nb::test
