// The committed models carry what the game finds in them by name, and stay within their budgets.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

struct GlbFile {
    json doc;
    std::vector<uint8_t> bin;
};

uint32_t U32(const std::vector<uint8_t>& d, size_t at) {
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | uint32_t(d[at + 3]) << 24;
}
uint32_t BigU32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

GlbFile ReadGlb(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), {});
    GlbFile f;
    if (data.size() < 20 || U32(data, 0) != 0x46546C67) return f;
    size_t at = 12;
    while (at + 8 <= data.size()) {
        uint32_t size = U32(data, at), kind = U32(data, at + 4);
        if (kind == 0x4E4F534A) f.doc = json::parse(data.begin() + at + 8, data.begin() + at + 8 + size);
        if (kind == 0x004E4942) f.bin.assign(data.begin() + at + 8, data.begin() + at + 8 + size);
        at += 8 + size;
    }
    return f;
}

std::set<std::string> NodeNames(const GlbFile& f) {
    std::set<std::string> names;
    for (const json& n : f.doc["nodes"]) names.insert(n.value("name", ""));
    return names;
}
std::set<std::string> ClipNames(const GlbFile& f) {
    std::set<std::string> names;
    for (const json& a : f.doc.value("animations", json::array())) names.insert(a.value("name", ""));
    return names;
}

int Triangles(const GlbFile& f, const json& mesh) {
    int n = 0;
    for (const json& p : mesh["primitives"]) n += f.doc["accessors"][p["indices"].get<int>()]["count"].get<int>() / 3;
    return n;
}
int AllTriangles(const GlbFile& f) {
    int n = 0;
    for (const json& m : f.doc["meshes"]) n += Triangles(f, m);
    return n;
}

// Every embedded picture is a PNG no larger than 1024 on a side.
void ExpectSmallTextures(const GlbFile& f, const std::string& file) {
    for (const json& img : f.doc.value("images", json::array())) {
        const json& view = f.doc["bufferViews"][img["bufferView"].get<int>()];
        const uint8_t* png = f.bin.data() + view.value("byteOffset", 0);
        ASSERT_EQ(png[1], 'P') << file << ": picture is not a PNG";
        EXPECT_LE(BigU32(png + 16), 1024u) << file << ": " << img.value("name", "");
        EXPECT_LE(BigU32(png + 20), 1024u) << file << ": " << img.value("name", "");
    }
}

// Every channel names a node, and every clip has at least one channel.
void ExpectClipsTargetNodes(const GlbFile& f, const std::string& file) {
    size_t count = f.doc["nodes"].size();
    for (const json& a : f.doc.value("animations", json::array())) {
        EXPECT_FALSE(a["channels"].empty()) << file << ": " << a["name"];
        for (const json& c : a["channels"]) EXPECT_LT(c["target"]["node"].get<size_t>(), count) << file;
    }
}

TEST(MosquitoModels, EverySkinHasItsPartsAndClips) {
    for (int skin = 0; skin < 4; ++skin) {
        std::string file = "content/models/mosquito" + std::to_string(skin) + ".glb";
        GlbFile f = ReadGlb(file);
        ASSERT_TRUE(f.doc.is_object()) << file << ": missing or not a glTF binary";
        auto nodes = NodeNames(f);
        for (const char* name : {"Mosquito", "Lean", "Body", "Thorax", "Head", "Proboscis", "Abdomen", "Belly",
                                 "Blood", "WingL", "WingR", "BladeL", "BladeR", "WingBlurL", "WingBlurR", "Leg0",
                                 "Leg5"})
            EXPECT_TRUE(nodes.count(name)) << file << ": no node " << name;
        auto clips = ClipNames(f);
        for (const char* name : {"Move", "Smoking", "BeAttack", "Dead", "Attack"})
            EXPECT_TRUE(clips.count(name)) << file << ": no clip " << name;
        EXPECT_LE(AllTriangles(f), 4000) << file;
        ExpectSmallTextures(f, file);
        ExpectClipsTargetNodes(f, file);
    }
}

TEST(MosquitoModels, WingBlurIsTranslucent) {
    GlbFile f = ReadGlb("content/models/mosquito0.glb");
    bool found = false;
    for (const json& m : f.doc["materials"])
        if (m.value("name", "").rfind("MosquitoWingBlur", 0) == 0) {
            found = true;
            EXPECT_EQ(m.value("alphaMode", ""), "BLEND");
        }
    EXPECT_TRUE(found);
}

TEST(Content, StaysUnderSixtyMegabytes) {
    uintmax_t total = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator("content"))
        if (e.is_regular_file()) total += e.file_size();
    EXPECT_LT(total, 60u * 1024 * 1024);
}

} // namespace
