/*
 * Registers a set of fixed views of the furnished home, each a scene of its own that differs in
 * camera, in where she is placed and in the pose she holds. A view is one row of a table, and a
 * single builder turns the row into a scene when that scene is loaded. The builder places the home
 * first, because her position comes from its markers, then dresses and poses her, and adds the
 * camera last.
 */
#include "content/home/HomeTourScene.h"

#include <string>

#include "content/home/Home.h"
#include "content/woman/BedCover.h"
#include "content/woman/WomanPrefab.h"
#include "engine/anim/Animator.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "game/shared/WardrobeCatalogue.h"
#include "game/woman/ChangingClothes.h"
#include "game/woman/ChangingFace.h"

namespace nb {

namespace {

struct View {
    const char* name;
    glm::vec3 eye, target;
    const char* womanAt; // marker she stands at, or null for the living room spot
    const char* state;   // base-layer state she holds, or null for standing
};

const View kViews[] = {
    {"HomeTour", {-3.6f, 2.4f, -3.7f}, {0.5f, 0.6f, 1.5f}, nullptr, nullptr},
    {"HomeTour.LivingRoom", {1.6f, 1.7f, 0.6f}, {-2.0f, 0.5f, -2.6f}, nullptr, nullptr},
    {"HomeTour.Kitchen", {2.4f, 1.75f, 0.7f}, {5.2f, 0.8f, -2.5f}, nullptr, nullptr},
    {"HomeTour.Bedroom", {1.7f, 1.9f, 1.3f}, {-2.0f, 0.6f, 4.8f}, "sleepPath", "SleepUp"},
    {"HomeTour.Bathroom", {2.3f, 1.8f, 1.3f}, {5.3f, 0.6f, 4.2f}, nullptr, nullptr},
    {"HomeTour.Shower", {3.2f, 1.7f, 2.6f}, {5.4f, 1.0f, 5.2f}, "toShowerPath", "Scrub"},
    {"HomeTour.WomanStanding", {-0.45f, 1.2f, -2.75f}, {-0.8f, 0.9f, -0.4f}, nullptr, nullptr},
    {"HomeTour.WomanFace", {-0.7f, 1.6f, -1.05f}, {-0.8f, 1.5f, -0.4f}, nullptr, nullptr},
    {"HomeTour.WomanLying", {-0.35f, 1.55f, 4.3f}, {-2.0f, 0.6f, 4.85f}, "sleepPath", "SleepUp"},
    {"HomeTour.WomanSide", {-0.4f, 1.75f, 3.7f}, {-1.95f, 0.55f, 4.8f}, "sleepPath", "SleepRight"},
    {"HomeTour.WomanBath", {3.4f, 1.7f, 2.0f}, {5.6f, 0.4f, 2.0f}, "toBathPath", "InBathtub"},
    {"HomeTour.WomanDead", {0.9f, 1.7f, -2.0f}, {-0.8f, 0.2f, 0.1f}, nullptr, "Dead"},
};

void BuildTour(Scene& scene, const View& view) {
    HomeMarkers home = BuildHome(scene);
    home.tvScreen->SetActive(true);
    SceneObject& woman = BuildWoman(scene, nullptr);
    if (Transform* bed = home.RouteMarker("sleepPath")) BuildBedCover(scene, *bed, woman);
    // Only the position is taken from the marker, not its rotation. The marker must exist in the
    // home, since the result is used unchecked.
    Transform* at = home.RouteMarker(view.womanAt ? view.womanAt : "livingRoomSpawn");
    woman.transform().SetPosition(at->position());
    // Also applies to the "Dead" view, which names no marker.
    if (!view.womanAt) woman.transform().SetEulerAngles({0, 180, 0}); // facing the sofa and the lamps
    auto* clothes = woman.GetComponent<ChangingClothes>();
    const WardrobeCatalogue& wardrobe = WardrobeCatalogue::Get();
    bool bathing = view.state && std::string(view.state) == "InBathtub";
    // In the bath she wears the towel and no bottom; otherwise the catalogue's first top and
    // bottom.
    clothes->clothesIndex = bathing ? wardrobe.TopIndex("BathTowel") : wardrobe.firstTop();
    clothes->trousersIndex = bathing ? WardrobeCatalogue::kNone : wardrobe.firstBottom();
    auto* face = woman.GetComponent<ChangingFace>();
    // "Move" serves only the name tests below; with no state in the view, the animator is left
    // alone.
    std::string state = view.state ? view.state : "Move";
    // A prefix test, so it covers both "SleepUp" and "SleepRight".
    bool asleep = state.rfind("Sleep", 0) == 0;
    face->Play(asleep ? "Sleeping" : state == "Dead" ? "Faint" : state == "Scrub" ? "Scrub" : "Idel", 0);
    if (view.state) {
        auto* animator = woman.transform().GetChild(0)->object().GetComponent<Animator>();
        animator->Play(state, 0, 0.5f);
        if (asleep) animator->SetBool("InBed", true);
        // Plays the state again with 1 in place of the 0.5 above.
        if (state == "Dead") animator->Play(state, 0, 1);
        if (state == "InBathtub") animator->SetBool("ToBathtub", true);
        if (state == "Scrub") animator->SetBool("Scrub", true);
        // This state ends up with two flags set, "InBed" from the prefix test and this one.
        if (state == "SleepRight") animator->SetBool("ToRightSleep", true);
    }

    SceneObject& cam = scene.CreateObject("Main Camera");
    cam.tag = "MainCamera";
    cam.transform().SetPosition(view.eye);
    // Needs the position set first, as the direction runs from there to the target.
    cam.transform().LookAt(view.target);
    Camera& camera = cam.AddComponent<Camera>();
    // Views with a marker or a state get the narrower angle; "HomeTour.WomanFace" has neither and
    // so uses 80.
    camera.fieldOfView = view.womanAt || view.state ? 62.0f : 80.0f;
    camera.nearClipPlane = 0.05f;
    camera.backgroundColor = {0.01f, 0.01f, 0.03f, 1};
}

} // namespace

void RegisterHomeTourScene() {
    // Capturing by reference is sound because the table has static storage and outlives each
    // registered builder.
    for (const View& view : kViews)
        SceneManager::Register(view.name, [&view](Scene& scene) { BuildTour(scene, view); });
}

} // namespace nb
