#pragma once
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"

namespace nb {

// A fault in a model file's layout extras: names the file, the node and what was wrong.
struct LayoutError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Turns the glTF extras of an instantiated model's nodes (see README, "The home") into the components
// they name: box and sphere colliders, navigation sources, lamps, tags, interaction targets, shadows
// off, objects that start hidden. Route markers are collected by name. `file` names the model in
// errors; a bad value throws LayoutError.
class LayoutBuilder {
public:
    explicit LayoutBuilder(std::string file) : file_(std::move(file)) {}

    // Adds the components below (and at) `root`; hides the "active": false objects last.
    void Build(Transform& root);

    const std::map<std::string, Ref<Transform>>& markers() const { return markers_; }

private:
    void Visit(Transform& t);
    void Add(SceneObject& o, const Json& extras);

    std::string file_;
    std::map<std::string, Ref<Transform>> markers_;
    std::vector<Ref<SceneObject>> hidden_;
};

} // namespace nb
