// The committed models carry what the game finds in them by name, and stay within their budgets.
#include <algorithm>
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

// Holds one model as read: the parsed scene description and the raw bytes its buffer views index
// into. After a failed read doc stays null, and callers use doc.is_object() to notice that.
struct GlbFile {
    json doc;
    std::vector<uint8_t> bin;
};

// Assembles a little-endian number, the byte order of a glTF binary's lengths and tags. The top
// byte is widened to unsigned first, since shifting a value of 128 or more left by 24 would reach
// the sign bit of an int.
uint32_t U32(const std::vector<uint8_t>& d, size_t at) {
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | uint32_t(d[at + 3]) << 24;
}
// The big-endian counterpart, needed because PNG stores its sizes high byte first: the bytes 0, 0,
// 4, 0 give 1024.
uint32_t BigU32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// Walks the chunks by their length fields. A file that is absent, shorter than 20 bytes or without
// the right leading tag comes back empty instead of throwing, so the calling test decides how to
// report it.
GlbFile ReadGlb(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), {});
    GlbFile f;
    if (data.size() < 20 || U32(data, 0) != 0x46546C67) return f;
    // The file header takes 12 bytes; each chunk then starts with 8 bytes of its own, length first
    // and kind second. A first chunk of 100 bytes thus puts the next one at 12 + 8 + 100 = 120.
    size_t at = 12;
    while (at + 8 <= data.size()) {
        uint32_t size = U32(data, at), kind = U32(data, at + 4);
        if (kind == 0x4E4F534A) f.doc = json::parse(data.begin() + at + 8, data.begin() + at + 8 + size);
        if (kind == 0x004E4942) f.bin.assign(data.begin() + at + 8, data.begin() + at + 8 + size);
        at += 8 + size;
    }
    return f;
}

// Nodes without a name enter as the empty string, and repeated names collapse into one entry, so
// this answers whether a name exists but not how often.
std::set<std::string> NodeNames(const GlbFile& f) {
    std::set<std::string> names;
    for (const json& n : f.doc["nodes"]) names.insert(n.value("name", ""));
    return names;
}
std::set<std::string> ClipNames(const GlbFile& f) {
    std::set<std::string> names;
    // Animations are optional in glTF, so a model without them yields an empty set.
    for (const json& a : f.doc.value("animations", json::array())) names.insert(a.value("name", ""));
    return names;
}

// Sums over the primitives, three indices to a triangle: an index accessor with a count of 36 adds
// 12. It relies on the primitives being indexed triangle lists.
int Triangles(const GlbFile& f, const json& mesh) {
    int n = 0;
    for (const json& p : mesh["primitives"])
        n += f.doc["accessors"][p["indices"].get<int>()]["count"].get<int>() / 3;
    return n;
}
// The first node with this name that carries a mesh decides. The result -1 means there is none,
// which callers must tell apart from a real count.
int MeshTriangles(const GlbFile& f, const std::string& node) {
    for (const json& n : f.doc["nodes"])
        if (n.value("name", "") == node && n.contains("mesh"))
            return Triangles(f, f.doc["meshes"][n["mesh"].get<int>()]);
    return -1;
}
// Counts each mesh once, however many nodes show it.
int AllTriangles(const GlbFile& f) {
    int n = 0;
    for (const json& m : f.doc["meshes"]) n += Triangles(f, m);
    return n;
}

// Every embedded picture is a PNG no larger than 1024 on a side.
void ExpectSmallTextures(const GlbFile& f, const std::string& file) {
    for (const json& img : f.doc.value("images", json::array())) {
        const json& view = f.doc["bufferViews"][img["bufferView"].get<int>()];
        // A view that starts at the beginning of the buffer may leave out its offset, hence the
        // default of 0.
        const uint8_t* png = f.bin.data() + view.value("byteOffset", 0);
        // The letters PNG begin at the second byte of the signature. A mismatch leaves this
        // function at once, because the size fields read next would mean nothing in another
        // format.
        ASSERT_EQ(png[1], 'P') << file << ": picture is not a PNG";
        // Width lies at byte 16 of a PNG and height at byte 20, inside the header chunk that must
        // come first.
        EXPECT_LE(BigU32(png + 16), 1024u) << file << ": " << img.value("name", "");
        EXPECT_LE(BigU32(png + 20), 1024u) << file << ": " << img.value("name", "");
    }
}

// Every channel names a node, and every clip has at least one channel.
void ExpectClipsTargetNodes(const GlbFile& f, const std::string& file) {
    // Channels refer to nodes by zero-based index, so a valid target is strictly below the node
    // count.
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
        // Paths are relative, so the tests must run from the folder that holds content. Stopping
        // here keeps the lookups below off a null document.
        ASSERT_TRUE(f.doc.is_object()) << file << ": missing or not a glTF binary";
        auto nodes = NodeNames(f);
        for (const char* name :
             {"Mosquito", "Lean", "Body", "Thorax", "Head", "Proboscis", "Abdomen", "Belly", "Blood", "WingL",
              "WingR", "BladeL", "BladeR", "WingBlurL", "WingBlurR", "Leg0", "Leg5"})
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
    // Without this the test would pass on a model that has no such material.
    EXPECT_TRUE(found);
}

// The clips her controllers play: every state of the level woman and of the menu woman.
const char* const kWomanClips[] = {"Move",          "Idle",
                                   "GoBed",         "SleepUp",
                                   "SleepRight",    "SleepClimb",
                                   "SleepUpWave",   "SleepRightWave",
                                   "SleepUpAttack", "SleepRightAttack",
                                   "OutBed",        "BeAttack",
                                   "Dead",          "WipeFace",
                                   "ToBathtub",     "InBathtub",
                                   "BathWipeFace",  "OutBathtub",
                                   "Scrub",         "DigOut",
                                   "HandAttack",    "HandGuard",
                                   "SprayIdle",     "StandAttack",
                                   "Walk",          "WalkArms",
                                   "Hello",         "Idel"};
const char* const kWomanBones[] = {
    "Pelvis",       "Spine",    "Chest",         "Neck",          "Head",      "LeftUpperArm",
    "LeftLowerArm", "LeftHand", "RightUpperArm", "RightLowerArm", "RightHand", "LeftUpperLeg",
    "LeftLowerLeg", "LeftFoot", "RightUpperLeg", "RightLowerLeg", "RightFoot"};
// Her garments' names in the catalogue's order (content/data/wardrobe.json, which woman.py reads).
std::vector<std::string> Garments(const char* kind) {
    // Parsing with exceptions off turns a missing or malformed catalogue into a non-object, and
    // the result is then an empty list. Tests that need garments must check for that themselves.
    std::ifstream in("content/data/wardrobe.json");
    json catalogue = json::parse(in, nullptr, false);
    std::vector<std::string> names;
    if (catalogue.is_object() && catalogue.contains(kind))
        for (const json& g : catalogue[kind]) names.push_back(g.value("name", ""));
    return names;
}

// The model is read once for the whole suite and shared by its tests, which only read it.
class WomanModel : public ::testing::Test {
protected:
    static void SetUpTestSuite() { file_ = ReadGlb("content/models/woman.glb"); }
    static GlbFile file_;
    const json& Node(const std::string& name) const {
        for (const json& n : file_.doc["nodes"])
            if (n.value("name", "") == name) return n;
        // Static, so that the returned reference outlives the call. An unknown name gives this
        // null value, on which is_object() and contains() are false.
        static const json none;
        return none;
    }
};
GlbFile WomanModel::file_;

TEST_F(WomanModel, HasEveryClipTheBehaviourPlays) {
    ASSERT_TRUE(file_.doc.is_object()) << "content/models/woman.glb: missing or not a glTF binary";
    auto clips = ClipNames(file_);
    for (const char* name : kWomanClips) EXPECT_TRUE(clips.count(name)) << "no clip " << name;
    ExpectClipsTargetNodes(file_, "woman.glb");
}

TEST_F(WomanModel, BonesHaveNoRestTurnAndTheGameSkeletonOffsets) {
    for (const char* bone : kWomanBones) {
        const json& n = Node(bone);
        ASSERT_TRUE(n.is_object()) << "no bone " << bone;
        // glTF lets a node omit an identity rotation. Quaternions are stored x, y, z, w, and w is
        // the cosine of half the angle: a 10 degree turn gives about 0.9962 and fails.
        if (n.contains("rotation")) {
            const json& q = n["rotation"];
            EXPECT_NEAR(q[3].get<double>(), 1.0, 1e-5) << bone;
        }
    }
    EXPECT_NEAR(Node("Pelvis")["translation"][1].get<double>(), 0.92, 1e-5);
    // The file's X is mirrored: her left arm lies toward glTF +X.
    EXPECT_NEAR(Node("LeftUpperArm")["translation"][0].get<double>(), 0.175, 1e-5);
    // Translations are relative to the parent node, so this is the offset down from the joint
    // above, not a height over the floor.
    EXPECT_NEAR(Node("RightLowerLeg")["translation"][1].get<double>(), -0.41, 1e-5);
}

TEST_F(WomanModel, CarriesTheNamedPointsAndHitZones) {
    for (const char* name : {"Model", "Body", "Face", "Hair", "Eye", "LeftHandHold", "RightHandHold",
                             "HandWeapon", "MosaicChest", "BareFeet", "Wardrobe", "HitChest", "HitFace",
                             "LeftHitThigh", "RightHitUpperArm", "HitHand"})
        EXPECT_TRUE(Node(name).is_object()) << "no node " << name;
    int zones = 0;
    for (const json& n : file_.doc["nodes"]) {
        // The presence of extras is tested first because a constant json object must not be
        // indexed with a key it lacks.
        if (!n.contains("extras") || n["extras"].value("tag", "") != "Human") continue;
        ++zones;
        EXPECT_TRUE(n["extras"].contains("collider")) << n["name"];
        EXPECT_TRUE(n["extras"].contains("bloodType")) << n["name"];
    }
    EXPECT_EQ(zones, 18);
}

TEST_F(WomanModel, WardrobeHoldsEveryGarmentInItsOrder) {
    const json& wardrobe = Node("Wardrobe");
    ASSERT_TRUE(wardrobe.contains("children"));
    std::vector<std::string> names;
    // Children are node indices, and their order in the array is what this test compares.
    for (const json& c : wardrobe["children"])
        names.push_back(file_.doc["nodes"][c.get<int>()].value("name", ""));
    const std::vector<std::string> tops = Garments("tops"), bottoms = Garments("bottoms");
    ASSERT_FALSE(tops.empty());
    ASSERT_FALSE(bottoms.empty());
    std::vector<std::string> want = tops;
    want.insert(want.end(), bottoms.begin(), bottoms.end());
    // Comparing whole lists catches a missing, extra, repeated or misplaced garment at once: tops
    // first, then bottoms.
    EXPECT_EQ(names, want);
    for (size_t i = 0; i < tops.size(); ++i) {
        EXPECT_EQ(Node(tops[i])["extras"].value("garment", ""), "top");
        EXPECT_EQ(Node(tops[i])["extras"].value("index", -1), int(i));
    }
    // The index restarts for bottoms. With three tops, the first bottom is the fourth child yet
    // carries index 0.
    for (size_t i = 0; i < bottoms.size(); ++i) {
        EXPECT_EQ(Node(bottoms[i])["extras"].value("garment", ""), "bottom");
        EXPECT_EQ(Node(bottoms[i])["extras"].value("index", -1), int(i));
    }
    for (const std::string& name : want)
        EXPECT_TRUE(Node(name).contains("skin")) << name << " is not skinned";
}

TEST_F(WomanModel, StaysWithinBudgets) {
    int body = MeshTriangles(file_, "Body");
    // A missing body would count as -1 and slip under the upper limit, so the lower bound is
    // checked too.
    EXPECT_GT(body, 0);
    EXPECT_LE(body, 8000);
    // HairLocks may be absent; clamping its -1 to 0 keeps it from lowering the sum.
    EXPECT_LE(MeshTriangles(file_, "Hair") + std::max(0, MeshTriangles(file_, "HairLocks")), 3000);
    for (const char* kind : {"tops", "bottoms"})
        for (const std::string& g : Garments(kind)) EXPECT_LE(MeshTriangles(file_, g), 2000) << g;
    ExpectSmallTextures(file_, "woman.glb");
}

TEST_F(WomanModel, SwatCarriesItsHitWeightCurve) {
    for (const json& a : file_.doc["animations"]) {
        if (a["name"] != "HandAttack") continue;
        const json& curve = a["extras"]["parameters"]["HitWeight"];
        ASSERT_FALSE(curve.empty());
        float peak = 0;
        // Each key is an array with the curve's value in second place.
        for (const json& key : curve) peak = std::max(peak, key[1].get<float>());
        EXPECT_FLOAT_EQ(peak, 1.0f);
        // Returning at the first match means the failure below is reached only when no clip has
        // the name.
        return;
    }
    FAIL() << "no HandAttack clip";
}

// Sleep breathing: one breath in about four seconds, looping.
TEST_F(WomanModel, SleepBreathesOnceInFourSeconds) {
    for (const json& a : file_.doc["animations"]) {
        if (a["name"] != "SleepUp") continue;
        EXPECT_TRUE(a["extras"].value("loop", false));
        // Accepts 3.5 to 4.5; a clip without a length falls back to 0 and fails.
        EXPECT_NEAR(a["extras"].value("length", 0.0), 4.0, 0.5);
        return;
    }
    FAIL() << "no SleepUp clip";
}

// Adds up the regular files at any depth under content, not just models, against 60 × 1024 × 1024
// = 62,914,560 bytes.
TEST(Content, StaysUnderSixtyMegabytes) {
    uintmax_t total = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator("content"))
        if (e.is_regular_file()) total += e.file_size();
    EXPECT_LT(total, 60u * 1024 * 1024);
}

} // namespace
