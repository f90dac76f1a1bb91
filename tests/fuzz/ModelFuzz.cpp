// libFuzzer target for the model loader: any bytes, read as a .glb (when they start as one does)
// or as a .gltf text file, either give a model or an error naming the file; nothing may crash. A model
// that loads must hold together: every index names something that exists, and the node tree has
// no loops. Any break of these aborts. Built by tools/fuzz.sh.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/model/Model.h"
#include "tests/fuzz/FuzzCheck.h"

namespace fs = std::filesystem;

namespace {

const fs::path& Folder() {
    static fs::path folder = [] {
        fs::path f = nb::fuzz::ScratchFolder("model");
        fs::create_directories(f);
        return f;
    }();
    return folder;
}

bool InRange(int index, size_t size) {
    return index >= 0 && size_t(index) < size;
}

void CheckWhole(const nb::Model& model) {
    const size_t n = model.nodes.size();
    for (size_t i = 0; i < n; ++i) {
        const nb::Model::Node& node = model.nodes[i];
        Require(node.parent == -1 || InRange(node.parent, n));
        for (int child : node.children)
            Require(InRange(child, n) && model.nodes[size_t(child)].parent == int(i));
        Require(node.skin == -1 || InRange(node.skin, model.skins.size()));
        // Walking up ends within as many steps as there are nodes.
        size_t steps = 0;
        for (int up = node.parent; up >= 0; up = model.nodes[size_t(up)].parent) Require(++steps <= n);
        (void)model.NodePath(int(i));
        for (const nb::Model::Primitive& p : node.primitives) {
            Require(p.mesh && p.material);
            const nb::Mesh& mesh = *p.mesh;
            Require(mesh.indices.size() % 3 == 0);
            for (uint32_t index : mesh.indices) Require(index < mesh.positions.size());
            Require(mesh.normals.size() == mesh.positions.size());
        }
    }
    for (int root : model.roots) Require(InRange(root, n) && model.nodes[size_t(root)].parent == -1);
    for (const nb::Model::Skin& skin : model.skins) {
        Require(skin.inverseBindMatrices && skin.inverseBindMatrices->size() == skin.joints.size());
        for (int joint : skin.joints) Require(InRange(joint, n));
    }
    for (const nb::ClipPtr& clip : model.clips) Require(clip);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bool text = size < 4 || std::memcmp(data, "glTF", 4) != 0;
    const std::string path = (Folder() / (text ? "fuzz.gltf" : "fuzz.glb")).string();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    std::string error;
    std::shared_ptr<const nb::Model> model = nb::LoadModel(path, &error);
    if (model)
        CheckWhole(*model);
    else
        Require(error.rfind(path + ": ", 0) == 0);
    return 0;
}
