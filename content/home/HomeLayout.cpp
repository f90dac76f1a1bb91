/*
 * Turns the extras stored on a model's nodes into engine components. Build walks the tree depth
 * first, and Add reads one node's keys through a short-lived Reader, which supplies defaults for
 * absent keys and throws LayoutError for values of the wrong type. Route markers and objects to
 * hide are gathered on the way; hiding happens only after the whole walk has succeeded.
 */
#include "content/home/HomeLayout.h"

#include "engine/anim/InteractionSystem.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/model/Model.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Rooms.h"
#include "game/tasks/CheckTargetInArea.h"
#include "game/tasks/HoldItme.h"

namespace nb {

namespace {

// Reads the typed values of one node's extras; a wrong type is a LayoutError naming the node.
class Reader {
public:
    // Keeps references only, so the file name, node name and extras must outlive the Reader.
    Reader(const std::string& file, const std::string& node, const Json& extras)
        : file_(file), node_(node), extras_(extras) {}

    [[noreturn]] void Fault(const std::string& what) const {
        throw LayoutError(file_ + ": node \"" + node_ + "\": " + what);
    }
    bool Has(const char* key) const { return extras_.contains(key); }
    glm::vec3 Vec3(const char* key, glm::vec3 otherwise) const {
        auto found = extras_.find(key);
        if (found == extras_.end()) return otherwise;
        // Whole numbers pass too; anything but exactly three numbers is a fault, never a partial
        // vector.
        if (!found->is_array() || found->size() != 3 || !(*found)[0].is_number() ||
            !(*found)[1].is_number() || !(*found)[2].is_number())
            Fault(std::string("\"") + key + "\" must be three numbers");
        return {(*found)[0].get<float>(), (*found)[1].get<float>(), (*found)[2].get<float>()};
    }
    float Number(const char* key, float otherwise) const {
        auto found = extras_.find(key);
        if (found == extras_.end()) return otherwise;
        if (!found->is_number()) Fault(std::string("\"") + key + "\" must be a number");
        return found->get<float>();
    }
    bool Flag(const char* key, bool otherwise) const {
        auto found = extras_.find(key);
        if (found == extras_.end()) return otherwise;
        if (!found->is_boolean()) Fault(std::string("\"") + key + "\" must be true or false");
        return found->get<bool>();
    }
    // An absent key and an empty text both give an empty string, so callers that need to tell them
    // apart must ask Has.
    std::string Text(const char* key) const {
        auto found = extras_.find(key);
        if (found == extras_.end()) return {};
        if (!found->is_string()) Fault(std::string("\"") + key + "\" must be a text");
        return found->get<std::string>();
    }

private:
    const std::string& file_;
    const std::string& node_;
    const Json& extras_;
};

} // namespace

void LayoutBuilder::Build(Transform& root) {
    // A LayoutError leaves from here: components added so far stay, and nothing is hidden.
    Visit(root);
    for (const Ref<SceneObject>& o : hidden_)
        if (o) o->SetActive(false);
    // Keeps a second Build from hiding these objects again; the markers, in contrast, accumulate.
    hidden_.clear();
}

void LayoutBuilder::Visit(Transform& t) {
    // Nodes without extras add nothing, but their children are still visited.
    if (auto* extras = t.object().GetComponent<ModelExtras>()) Add(t.object(), extras->extras);
    for (int i = 0; i < t.childCount(); ++i) Visit(*t.GetChild(i));
}

void LayoutBuilder::Add(SceneObject& o, const Json& extras) {
    if (!extras.is_object()) throw LayoutError(file_ + ": node \"" + o.name + "\": extras must be an object");
    Reader r(file_, o.name, extras);
    // One text picks the shape, so a node gets at most one collider from its extras.
    if (std::string collider = r.Text("collider"); !collider.empty()) {
        if (collider == "box") {
            auto& box = o.AddComponent<BoxCollider>();
            // "size" and "center" are also read by the room and doorway branches below, so a node
            // that combines them uses the same box for each.
            box.size = r.Vec3("size", glm::vec3(1));
            box.center = r.Vec3("center", glm::vec3(0));
            box.isTrigger = r.Flag("trigger", false);
        } else if (collider == "sphere") {
            auto& sphere = o.AddComponent<SphereCollider>();
            sphere.radius = r.Number("radius", 0.5f);
            sphere.center = r.Vec3("center", glm::vec3(0));
            sphere.isTrigger = r.Flag("trigger", false);
        } else {
            r.Fault("collider \"" + collider + "\" is neither \"box\" nor \"sphere\"");
        }
    }
    if (std::string nav = r.Text("nav"); !nav.empty()) {
        // Checked before the component is added, which lets the last arm of the choice below stand
        // for "door" alone.
        if (nav != "walkable" && nav != "obstacle" && nav != "door")
            r.Fault("nav \"" + nav + "\" is none of walkable, obstacle, door");
        o.AddComponent<NavMeshSource>().kind = nav == "walkable"   ? NavSourceKind::Walkable
                                               : nav == "obstacle" ? NavSourceKind::Obstacle
                                                                   : NavSourceKind::Door;
    }
    if (std::string type = r.Text("light"); !type.empty()) {
        if (type != "point" && type != "directional")
            r.Fault("light \"" + type + "\" is neither point nor directional");
        Light& l = o.AddComponent<Light>(type == "point" ? LightType::Point : LightType::Directional);
        l.color = r.Vec3("color", glm::vec3(1));
        l.intensity = r.Number("intensity", 1);
        l.range = r.Number("range", 10);
        l.baked = r.Flag("baked", false);
        // Switches off just the light component; "active" below hides the whole object instead.
        if (!r.Flag("enabled", true)) l.SetEnabled(false);
    }
    // What the renderer's room culling reads: a room's box, an opening between rooms.
    if (r.Flag("room", false)) {
        Room& room = o.AddComponent<Room>();
        room.size = r.Vec3("size", glm::vec3(1));
        room.center = r.Vec3("center", glm::vec3(0));
    }
    if (r.Flag("doorway", false)) {
        Doorway& doorway = o.AddComponent<Doorway>();
        doorway.size = r.Vec3("size", glm::vec3(1));
        doorway.center = r.Vec3("center", glm::vec3(0));
    }
    // A presence area a main task reads: it watches what the task gives it.
    if (r.Flag("watch", false)) o.AddComponent<CheckTargetInArea>();
    // Asks Has rather than testing for an empty text, so a tag given as "" replaces the current
    // one.
    if (r.Has("tag")) o.tag = r.Text("tag");
    // An item the mosquito can carry rests on its own body until it is picked up.
    if (r.Flag("carry", false)) {
        // The item keeps a pointer to this body, so both must stay on the object together.
        Rigidbody& body = o.AddComponent<Rigidbody>();
        body.useGravity = true;
        o.AddComponent<HoldItme>().rig = &body;
    }
    if (r.Flag("interaction", false)) o.AddComponent<InteractionObject>();
    // Keyed by node name: if two markers share a name, the one visited later replaces the earlier.
    if (r.Flag("marker", false)) markers_[o.name] = o.transform();
    if (!r.Flag("castShadows", true)) {
        // A mesh of several materials keeps its later parts on children "<node>.1", ...
        if (auto* renderer = o.GetComponent<MeshRenderer>()) renderer->castShadows = false;
        for (int i = 0; i < o.transform().childCount(); ++i) {
            SceneObject& part = o.transform().GetChild(i)->object();
            // Matches by prefix, dot included: for a node "Table", the child "Table.1" is a part
            // but "Tablecloth" is not. Only direct children are looked at.
            if (part.name.rfind(o.name + ".", 0) != 0) continue;
            if (auto* renderer = part.GetComponent<MeshRenderer>()) renderer->castShadows = false;
        }
    }
    // Only queued here; Build does the hiding.
    if (!r.Flag("active", true)) hidden_.push_back(o);
}

} // namespace nb
