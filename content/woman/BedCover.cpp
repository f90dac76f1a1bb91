/*
 * Lays a blanket over the woman while she sleeps and shows it turned back while she is up.
 * BuildBedCover places the model at the bed, finds her animator and the meshes that lie under the
 * cover, and reads from the model nodes' extras which animator states each spread belongs to. From
 * then on OnLateFrame asks SpreadFor which spread to show and switches the spreads, the
 * turned-back blanket and the shadows to match. The lists of spreads and states run in parallel,
 * so one index serves both.
 */
#include "content/woman/BedCover.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/model/Model.h"
#include "engine/render/MeshRenderer.h"
#include "game/woman/ChangingClothes.h"

namespace nb {

namespace {

constexpr const char* kModelFile = "models/bedcover.glb";

int IndexOf(const std::vector<std::vector<std::string>>& states, const std::string& state) {
    if (state.empty()) return -1;
    for (size_t i = 0; i < states.size(); ++i)
        if (std::find(states[i].begin(), states[i].end(), state) != states[i].end()) return int(i);
    return -1;
}

} // namespace

// The current state decides if a spread covers it, and only otherwise the next one. With a spread
// for "SleepUp" alone, fading from GoBed to SleepUp already shows it, and fading from SleepUp to
// OutBed still does.
int BedCover::SpreadFor(const Animator& animator) const {
    int current = IndexOf(states, animator.GetCurrentStateInfo(0).name);
    // Lying down, the cover comes over her as she settles; getting up, it stays until she is up.
    return current >= 0 ? current : IndexOf(states, animator.GetNextStateInfo(0).name);
}

void BedCover::OnLateFrame() {
    // Without a sleeper the index is -1, which hides every spread and shows the blanket turned
    // back.
    int shown = sleeper ? SpreadFor(*sleeper) : -1;
    for (size_t i = 0; i < spreads.size(); ++i) {
        if (!spreads[i]) continue;
        bool on = int(i) == shown;
        if (on && sleeper && sleeper->transform().parent()) {
            // Over her where she came to rest, which the path follower leaves a little off the mark;
            // its height stays the bed's.
            const Transform& her = *sleeper->transform().parent();
            glm::vec3 at = her.position();
            at.y = transform().position().y;
            // Set before the spread is switched on, so it does not appear at its old place first;
            // being repeated each frame, it also follows her.
            spreads[i]->transform().SetPosition(at);
            spreads[i]->transform().SetRotation(her.rotation());
        }
        if (spreads[i]->activeSelf() != on) spreads[i]->SetActive(on);
    }
    if (turnedBack && turnedBack->activeSelf() != (shown < 0)) turnedBack->SetActive(shown < 0);
    // The flag remembers the last result, so the meshes are touched only when the cover comes on
    // or goes off.
    if (covering_ != (shown >= 0)) {
        covering_ = shown >= 0;
        for (auto& mesh : underneath)
            if (mesh) mesh->castShadows = !covering_;
    }
}

std::vector<std::string> BedCover::ConfigurationWarnings() const {
    std::vector<std::string> w;
    ExpectSet(w, bool(sleeper), "sleeper");
    ExpectSet(w, bool(turnedBack), "turnedBack");
    if (sleeper)
        for (const auto& covered : states)
            for (const std::string& state : covered)
                if (!sleeper->HasState(state))
                    w.push_back("a spread covers \"" + state + "\", which she lacks");
    return w;
}

void BedCover::Describe(Fields& f) {
    f("sleeper", sleeper);
    f("spreads", spreads);
    f("states", states);
    f("turnedBack", turnedBack);
    f("underneath", underneath);
}

SceneObject& BuildBedCover(Scene& scene, Transform& bed, SceneObject& woman) {
    std::shared_ptr<const Model> file = FindModel(kModelFile);
    SceneObject& cover = InstantiateModel(scene, file.get(), "BedCover");
    cover.transform().SetPosition(bed.position());
    cover.transform().SetRotation(bed.rotation());
    auto& bedCover = cover.AddComponent<BedCover>();
    // Without a "Model" child the sleeper stays unset.
    if (Transform* model = woman.transform().Find("Model")) {
        bedCover.sleeper = model->object().GetComponent<Animator>();
        if (Transform* body = model->Find("Body"))
            for (MeshRenderer* mesh : body->object().GetComponentsInChildren<MeshRenderer>(true))
                bedCover.underneath.push_back(mesh);
    }
    if (auto* clothes = woman.GetComponent<ChangingClothes>()) {
        // A copy, so that adding the foot garment does not change her own list of trousers.
        std::vector<Ref<SceneObject>> lower = clothes->trousers;
        lower.push_back(clothes->foot);
        for (auto& garment : lower)
            if (garment)
                for (MeshRenderer* mesh : garment->GetComponentsInChildren<MeshRenderer>(true))
                    bedCover.underneath.push_back(mesh);
    }
    for (ModelExtras* node : cover.GetComponentsInChildren<ModelExtras>(true)) {
        const Json& x = node->extras;
        if (!x.is_object()) continue;
        if (x.contains("turnedBack") && x["turnedBack"] == true) bedCover.turnedBack = node->object();
        if (!x.contains("coverStates")) continue;
        const Json& names = x["coverStates"];
        std::vector<std::string> covered;
        if (names.is_array())
            for (const Json& name : names)
                if (name.is_string()) covered.push_back(name.get<std::string>());
        // The size check catches entries that are not strings: a list of one name and one number
        // yields 1 against 2, and the whole node is refused.
        if (covered.empty() || covered.size() != names.size()) {
            Log(std::string("model: ") + kModelFile + ": node \"" + node->object().name +
                "\" has \"coverStates\" that is not a list of her state names");
            continue;
        }
        // Both lists grow together, and only after the checks, so that their indexes stay matched.
        bedCover.spreads.push_back(node->object());
        bedCover.states.push_back(std::move(covered));
        // Spreads start hidden until OnLateFrame picks one.
        node->object().SetActive(false);
    }
    return cover;
}

} // namespace nb
