/*
 * Loads models by name, keeps each result in a cache and builds scene objects from them. A lookup
 * tries the cache first, then takes over a read that PreloadModels started, and otherwise reads
 * the file on the spot; failures are cached like successes. Background reads share only the locked
 * map of futures, while the cache has no lock and so belongs to a single thread. Instantiation
 * creates the node hierarchy first and connects skins to bones in a second pass. The remaining
 * functions match a model's clips to the states of an animator controller.
 */
#include "engine/model/Model.h"

#include <filesystem>
#include <future>
#include <map>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"

namespace nb {

ClipPtr Model::FindClip(std::string_view name) const {
    for (const ClipPtr& clip : clips)
        if (clip->name == name) return clip;
    return nullptr;
}

// Walks from the node up through its parents, putting each name in front. With a single root
// "Hero" above "Hips" above "Spine", the path of "Spine" is "Hips/Spine" and that of "Hero" is
// empty. With several roots the root's name stays in, since InstantiateModel then puts one more
// object above them. A negative index gives an empty path.
std::string Model::NodePath(int node) const {
    std::string path;
    for (int n = node; n >= 0; n = nodes[size_t(n)].parent) {
        if (roots.size() == 1 && n == roots[0]) break; // the instance's root itself
        path = path.empty() ? nodes[size_t(n)].name : nodes[size_t(n)].name + "/" + path;
    }
    return path;
}

// The first match in node order wins when names repeat; -1 means none.
int Model::FindNode(std::string_view name) const {
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == name) return int(i);
    return -1;
}

namespace {

// Outcome of one read: on failure the model is null and the error says why.
struct Cached {
    std::shared_ptr<const Model> model;
    std::string error;
};

std::map<std::string, Cached>& Cache() {
    static std::map<std::string, Cached> cache;
    return cache;
}

// Models being read on other threads (PreloadModels), by name; only this map is shared with them.
struct Reading {
    std::mutex lock;
    std::map<std::string, std::future<Cached>> files;
};
Reading& BeingRead() {
    static Reading reading;
    return reading;
}

// Runs on worker threads as well as on the caller's, so it must not touch Cache() or BeingRead().
Cached Read(const std::string& name) {
    Cached entry;
    if (auto path = Resources::Find(name)) {
        entry.model = LoadModel(*path, &entry.error);
    } else {
        std::string folders;
        for (const std::string& f : Resources::Folders()) folders += (folders.empty() ? "" : ", ") + f;
        entry.error = name + ": file not found (looked in " + (folders.empty() ? "no folder" : folders) + ")";
    }
    return entry;
}

// The returned reference points into the map and holds until ForgetModels clears it; later
// insertions don't move map entries.
const Cached& Lookup(const std::string& name) {
    auto& cache = Cache();
    auto found = cache.find(name);
    if (found != cache.end()) return found->second;
    std::future<Cached> reading;
    {
        std::lock_guard<std::mutex> hold(BeingRead().lock);
        auto it = BeingRead().files.find(name);
        if (it != BeingRead().files.end()) {
            // A future can be collected only once, so it leaves the map here and its result goes
            // to the cache below.
            reading = std::move(it->second);
            BeingRead().files.erase(it);
        }
    }
    // Waits if the read is still running, with the lock already released so that ModelsBeingRead
    // isn't held up meanwhile. A deferred read runs here, on the calling thread.
    Cached entry = reading.valid() ? reading.get() : Read(name);
    if (!entry.model) Log("model: " + entry.error);
    // A failed entry is stored too, so a missing file is logged once and not tried again until
    // ForgetModels.
    return cache[name] = std::move(entry);
}

// Creates the object for one node, then recurses into its children. Each object is recorded in
// made under its node index, which is how InstantiateModel finds bones later; made must already be
// as long as model.nodes.
void BuildNode(Scene& scene, const Model& model, int index, Transform* parent,
               std::vector<SceneObject*>& made) {
    const Model::Node& node = model.nodes[size_t(index)];
    SceneObject& o = scene.CreateObject(node.name, parent);
    made[size_t(index)] = &o;
    o.transform().SetLocalPosition(node.position);
    o.transform().SetLocalRotation(node.rotation);
    o.transform().SetLocalScale(node.scale);
    // The first primitive sits on the node's own object and the others on extra children: a node
    // "Body" with three gives "Body", "Body.1" and "Body.2". These must be created before the
    // child nodes below, because InstantiateModel finds primitive p as child p - 1.
    for (size_t p = 0; p < node.primitives.size(); ++p) {
        SceneObject& holder =
            p == 0 ? o : scene.CreateObject(node.name + "." + std::to_string(p), &o.transform());
        auto& renderer =
            holder.AddComponent<MeshRenderer>(node.primitives[p].mesh, node.primitives[p].material);
        if (node.primitives[p].low) {
            renderer.lowMesh = node.primitives[p].low;
            renderer.lowMeshBelowPixelsPerMetre = node.lowBelowPixelsPerMetre;
        }
        // A lightmap is set only where the mesh has a second set of texture coordinates.
        if (node.lightmap && !node.primitives[p].mesh->uvs2.empty()) {
            renderer.lightmap = node.lightmap;
            renderer.lightmapScale = model.lightmapScale;
        }
    }
    if (!node.extras.is_null()) o.AddComponent<ModelExtras>().extras = node.extras;
    for (int child : node.children) BuildNode(scene, model, child, &o.transform(), made);
}

} // namespace

std::shared_ptr<const Model> FindModel(const std::string& name) {
    return Lookup(name).model;
}

std::string ModelError(const std::string& name) {
    return Lookup(name).error;
}

// The browser build has no threads: there each model is read, in turn, when it is first asked for.
#ifdef __EMSCRIPTEN__
constexpr std::launch kReadOn = std::launch::deferred;
#else
constexpr std::launch kReadOn = std::launch::async;
#endif

void PreloadModels(const std::string& folder) {
    std::lock_guard<std::mutex> hold(BeingRead().lock);
    for (const std::string& root : Resources::Folders()) {
        // With the error code given, a folder that can't be opened yields no files instead of
        // throwing, so a resource folder may lack this subfolder.
        std::error_code ec;
        for (const auto& file :
             std::filesystem::directory_iterator(std::filesystem::path(root) / folder, ec)) {
            std::string extension = file.path().extension().string();
            if (extension != ".glb" && extension != ".gltf") continue;
            // This is the cache key, such as "models/hero.glb"; FindModel must be given the same
            // spelling to pick up the read.
            std::string name = folder + "/" + file.path().filename().string();
            // The first folder that has a name is the one FindModel reads it from.
            if (Cache().count(name) || BeingRead().files.count(name)) continue;
            // The name is captured by value because the task can outlive this loop iteration.
            BeingRead().files[name] = std::async(kReadOn, [name] { return Read(name); });
        }
    }
}

// Names stay listed until a lookup collects them, so finished reads are included.
std::vector<std::string> ModelsBeingRead() {
    std::lock_guard<std::mutex> hold(BeingRead().lock);
    std::vector<std::string> names;
    for (const auto& [name, reading] : BeingRead().files) names.push_back(name);
    return names;
}

void ForgetModels() {
    std::map<std::string, std::future<Cached>> reading;
    {
        std::lock_guard<std::mutex> hold(BeingRead().lock);
        // Swapped out under the lock, so that the waiting below happens without holding it.
        reading.swap(BeingRead().files);
    }
    reading.clear(); // waits for them
    // Models still held through a shared_ptr elsewhere live on; the next lookup reads the file
    // anew.
    Cache().clear();
}

// A clip named like the state comes first, then one named like the state's present clip; null if
// neither exists.
ClipPtr ClipForState(const Model& model, const AnimatorState& state) {
    if (ClipPtr clip = model.FindClip(state.name)) return clip;
    return state.clip ? model.FindClip(state.clip->name) : nullptr;
}

ControllerPtr WithModelClips(const ControllerPtr& controller, const Model& model) {
    if (!controller) return controller;
    // Works on a copy, so the controller passed in keeps its own states. States with no matching
    // clip stay as they were.
    auto copy = std::make_shared<AnimatorController>(*controller);
    for (AnimatorLayer& layer : copy->layers)
        for (AnimatorState& state : layer.states)
            if (ClipPtr clip = ClipForState(model, state)) {
                // A state without a clip so far takes the clip's looping; otherwise it keeps its own.
                if (!state.clip) state.loop = clip->loop;
                state.clip = clip;
            }
    return copy;
}

std::shared_ptr<Material> PlaceholderMaterial() {
    auto m = Material::Make({1, 0, 1, 1}, "MissingModel");
    m->emissionColor = {0.5f, 0, 0.5f}; // shows in the dark too
    return m;
}

// With exactly one root, that node's object is the instance and keeps the node's name; the name
// argument is used only for the placeholder or for the object grouping several roots.
SceneObject& InstantiateModel(Scene& scene, const Model* model, const std::string& name, Transform* parent) {
    return scene.Instantiate(
        [&](Scene& s, Transform* p) -> SceneObject& {
            if (!model) {
                SceneObject& root = s.CreateObject(name, p);
                SceneObject& box = s.CreateObject("Placeholder", &root.transform());
                box.transform().SetLocalPosition({0, 0.8f, 0});
                box.AddComponent<MeshRenderer>(Mesh::Box({0.4f, 1.6f, 0.3f}), PlaceholderMaterial());
                return root;
            }
            std::vector<SceneObject*> made(model->nodes.size(), nullptr);
            SceneObject* root = nullptr;
            if (model->roots.size() == 1) {
                BuildNode(s, *model, model->roots[0], p, made);
                root = made[size_t(model->roots[0])];
            } else {
                root = &s.CreateObject(name, p);
                for (int r : model->roots) BuildNode(s, *model, r, &root->transform(), made);
            }
            // Skins wait until all nodes are built, since a joint may come later in the hierarchy
            // than the mesh it moves.
            for (size_t i = 0; i < model->nodes.size(); ++i) {
                const Model::Node& node = model->nodes[i];
                // A node that can't be reached from the roots has no object.
                if (node.skin < 0 || !made[i]) continue;
                const Model::Skin& skin = model->skins[size_t(node.skin)];
                std::vector<Ref<Transform>> bones;
                // A joint without an object still gets a null entry, so bones keeps the order and
                // length of skin.joints.
                for (int joint : skin.joints)
                    bones.push_back(made[size_t(joint)] ? Ref<Transform>(made[size_t(joint)]->transform())
                                                        : nullptr);
                for (size_t p = 0; p < node.primitives.size(); ++p) {
                    SceneObject& holder =
                        p == 0 ? *made[i] : made[i]->transform().GetChild(int(p - 1))->object();
                    auto* renderer = holder.GetComponent<MeshRenderer>();
                    if (!renderer || !node.primitives[p].mesh->skinned()) continue;
                    renderer->bones = bones;
                    renderer->inverseBindMatrices = skin.inverseBindMatrices;
                    renderer->boneBounds = node.primitives[p].boneBounds;
                }
            }
            return *root;
        },
        parent);
}

} // namespace nb
