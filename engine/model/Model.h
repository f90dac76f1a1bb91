#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace nb {

// A model file (glTF 2.0) read into the engine's own types, converted to our axes: the file's
// front (+Z) stays our front, its right-handed X becomes our left-handed X (her right hand is +X).
// Built once per file and shared by every instance.
class Model {
public:
    struct Primitive {
        std::shared_ptr<Mesh> mesh;
        std::shared_ptr<Material> material;
        // Skinned meshes: per joint, the box of the vertices it moves (for culling).
        std::shared_ptr<const std::vector<Bounds>> boneBounds;
        // The same part with fewer triangles (extras "lod"), or null.
        std::shared_ptr<Mesh> low;
    };
    struct Node {
        std::string name;
        int parent = -1;
        std::vector<int> children;
        glm::vec3 position{0};
        glm::quat rotation{1, 0, 0, 0};
        glm::vec3 scale{1};
        std::vector<Primitive> primitives; // its mesh, one entry per material
        int skin = -1;
        Json extras; // the node's glTF extras (null when it has none)
        // Its baked light (extras "lightmap": a texture), read through its meshes' second UV set.
        std::shared_ptr<Texture> lightmap;
        // Its parts' lighter meshes are drawn below this many pixels per metre (extras "lod"); that
        // copy's own node lies outside the tree and is never built.
        float lowBelowPixelsPerMetre = 0;
    };
    struct Skin {
        std::vector<int> joints; // nodes
        std::shared_ptr<const std::vector<glm::mat4>> inverseBindMatrices;
    };

    std::string path;
    std::vector<Node> nodes;
    std::vector<int> roots; // the default scene's top nodes
    std::vector<Skin> skins;
    float lightmapScale = 1; // lightmap texels hold light / this (the file's extras "lightmapScale")
    // Animations as clips whose curves name nodes by their path below the instance's root, so an
    // animator on that root plays them.
    std::vector<ClipPtr> clips;

    ClipPtr FindClip(std::string_view name) const;
    // "Hips/Spine": the node's path below the instance's root ("" for the root itself).
    std::string NodePath(int node) const;
    int FindNode(std::string_view name) const; // -1 when absent
};

// Reads a .glb or .gltf file. Null and `error` set ("models/x.glb: <what was wrong>") when the file
// is missing or malformed.
std::shared_ptr<const Model> LoadModel(const std::string& path, std::string* error);

// A model by resource name ("models/woman.glb"), read once and shared. Null when it cannot be read;
// the error is logged once per name and kept for `ModelError`.
std::shared_ptr<const Model> FindModel(const std::string& name);
std::string ModelError(const std::string& name);
// Starts reading every model file (.glb, .gltf) of the resource folders' `folder` ("models"), each
// on a thread of its own, so that FindModel later takes it read or waits for it. Main thread only.
void PreloadModels(const std::string& folder);
// The models PreloadModels queued that no FindModel has taken yet, by name in order.
std::vector<std::string> ModelsBeingRead();
void ForgetModels(); // tests: read files again

// The glTF extras of an instantiated node, for content code that turns named nodes into components.
class ModelExtras final : public Component {
public:
    Json extras;
    void Describe(Fields& f) override { f("extras", extras); }
};

// Builds the model's nodes under `parent` and returns the instance's root: the model's top node
// when it has exactly one, else a new object named `name` holding them. Meshes come with their
// materials (a mesh with several puts the later parts on children "<node>.1", ...), skinned ones
// bound to their bones; node extras come as ModelExtras. A null model gives a visible placeholder:
// `name` holding one child "Placeholder", a magenta box the size of a person standing on it.
SceneObject& InstantiateModel(Scene& scene, const Model* model, const std::string& name,
                              Transform* parent = nullptr);

// The model's clip for a state: the one named as the state, else the one named as the state's
// own clip (state "Move" playing "Idle"); null when it has neither.
ClipPtr ClipForState(const Model& model, const AnimatorState& state);
// A copy of `controller` whose states play the model's clips (ClipForState) where it has them;
// the other states keep their clips. States keep their looping (the controller decides it).
ControllerPtr WithModelClips(const ControllerPtr& controller, const Model& model);

// The placeholder material: loud on purpose, so a missing model is seen at once.
std::shared_ptr<Material> PlaceholderMaterial();

} // namespace nb
