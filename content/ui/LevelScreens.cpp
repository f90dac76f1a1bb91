/*
 * Builds the screens of a level (heads-up display, task panel, win, loss, recommendation, pause
 * and loading) under one canvas and returns the manager that points to them. BuildLevelScreens
 * calls one builder per screen; a builder makes the objects, adds the component that runs the
 * screen, stores pointers to the parts in that component's fields, and adds an animator where the
 * screen moves. Clips find their targets by path, such as Card/Title, and animator states carry
 * their clips' names, so a renamed object or clip must be renamed in its keys and transitions too.
 * Pictures drawn here are shared by name. Creation order counts: it sets drawing order and child
 * places.
 */
#include "content/ui/LevelScreens.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/ui/ScreenWidgets.h"
#include "content/ui/Theme.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/DataFile.h"
#include "engine/core/Screen.h"
#include "engine/ui/UiFactory.h"
#include "game/frontend/AsyncLoadScene.h"
#include "game/frontend/RecommendUI.h"
#include "game/levelflow/FirstSteps.h"
#include "game/levelflow/GameLoseUI.h"
#include "game/levelflow/GamePauseUI.h"
#include "game/levelflow/GamePlayUI.h"
#include "game/levelflow/GamePlayUIManager.h"
#include "game/levelflow/GameWinUI.h"
#include "game/levelflow/OnButtonPressed.h"
#include "game/player/MobileVisionInput.h"
#include "game/player/PlayerManager.h"
#include "game/tasks/ScreenEdgeTips.h"
#include "game/tasks/TaskUI.h"

namespace nb {

namespace {

using glm::vec2;
using glm::vec3;
using glm::vec4;

// Where the mosquito's body sits on screen, seen from the back camera: the rings circle it there.
const vec2 kMosquitoOnScreen{0, -40};

using namespace theme;

// Light text drawn straight over the home gets a dark ring.
TextLabel& Haloed(TextLabel& label) {
    label.outline = kHalo;
    return label;
}
// ---- pictures ---------------------------------------------------------------------------------

SpriteRef Picture(const std::string& name, const std::function<SpriteRef()>& make) {
    // The name is the cache key, and make runs only when nothing is registered under it. Two
    // pictures that differ therefore need different names, and a make that painted a sprite
    // without registering it would paint it again on the next call.
    if (SpriteRef found = FindSprite(name)) return found;
    return make();
}

// A switch: a pill with a knob, right and bright when on, left and dim when off.
SpriteRef SwitchPicture(bool on) {
    // The state is part of the name, so the on and off pictures are kept side by side in the
    // registry instead of the first one painted answering for both.
    std::string name = on ? "ui/switchOn" : "ui/switchOff";
    return Picture(name, [&] {
        auto sprite = std::make_shared<Sprite>();
        sprite->name = name;
        sprite->width = 128;
        sprite->height = 64;
        sprite->rgba.resize(128 * 64 * 4);
        vec4 pill = on ? kGood : vec4(0.38f, 0.40f, 0.50f, 1);
        // The pill is 64 high, so its round ends are centred 32 in from each side: x = 32 on the
        // left and x = 96 on the right. The knob sits on one of those two centres.
        vec2 knob(on ? 96.0f : 32.0f, 32.0f);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 128; ++x) {
                // Pixels are measured at their centres, hence the half.
                vec2 p(x + 0.5f, y + 0.5f);
                // Distances to the pill's spine and to the knob's centre, smoothed over one pixel.
                float spineX = std::clamp(p.x, 32.0f, 96.0f);
                // The radius is 31, not 32, to leave room for the soft edge. In the top row a
                // pixel centre lies 31.5 from the spine, so the distance is 0.5 and the coverage
                // 0; one row further in it is 30.5, giving -0.5 and full coverage.
                float dPill = glm::length(p - vec2(spineX, 32)) - 31;
                float dKnob = glm::length(p - knob) - 24;
                // Coverage is 1 from half a pixel inside the edge, 0 from half a pixel outside,
                // and 0.5 on the edge itself.
                float aPill = std::clamp(0.5f - dPill, 0.0f, 1.0f);
                float aKnob = std::clamp(0.5f - dKnob, 0.0f, 1.0f);
                // White replaces the pill's colour by the knob's coverage. The knob's radius of 24
                // keeps it within the pill's 31, so the alpha under it is already full and the
                // outline stays that of the pill.
                vec4 c = glm::mix(vec4(vec3(pill), aPill), vec4(1, 1, 1, std::max(aPill, aKnob)), aKnob);
                uint8_t* px = &sprite->rgba[(y * 128 + x) * 4];
                for (int i = 0; i < 4; ++i)
                    px[i] = static_cast<uint8_t>(std::round(std::clamp(c[i], 0.0f, 1.0f) * 255));
            }
        // Registering under the same name is what lets the next Picture call find this sprite and
        // skip the painting.
        RegisterSprite(sprite);
        return SpriteRef(sprite);
    });
}

// One white disc serves every round part, from the draw button to the slider's handle; each image
// tints it with its own colour.
SpriteRef Circle() {
    return Picture("ui/circle", [] { return MakeCircleSprite("ui/circle", 256, vec4(1)); });
}
SpriteRef Ring(int thickness) {
    // The thickness goes into the name, so the 10, 12, 16 and 20 rings used below are four
    // separate pictures.
    std::string name = "ui/ring" + std::to_string(thickness);
    return Picture(name, [&] { return MakeRingSprite(name, 256, static_cast<float>(thickness), vec4(1)); });
}

// A picture painted point by point: `paint` gets a point in [0, 1]² (y up) and gives its colour.
SpriteRef Painted(const std::string& name, int size, const std::function<vec4(vec2)>& paint) {
    return Picture(name, [&] {
        auto sprite = std::make_shared<Sprite>();
        sprite->name = name;
        sprite->width = sprite->height = size;
        // The size is widened before multiplying, so the byte count is worked out in size_t and
        // not in int.
        sprite->rgba.resize(size_t(size) * size * 4);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // Rows are stored from the top down while paint expects y to grow upward, so y is
                // flipped. With a size of 96 the first row is asked for at y = 1 - 0.5 / 96, about
                // 0.995, and the last at about 0.005.
                vec4 c = paint(vec2((x + 0.5f) / size, 1 - (y + 0.5f) / size));
                uint8_t* px = &sprite->rgba[(size_t(y) * size + x) * 4];
                for (int i = 0; i < 4; ++i)
                    px[i] = static_cast<uint8_t>(std::round(std::clamp(c[i], 0.0f, 1.0f) * 255));
            }
        RegisterSprite(sprite);
        return SpriteRef(sprite);
    });
}

// Distance from p to the segment a-b, less a radius: a capsule's signed distance.
float Capsule(vec2 p, vec2 a, vec2 b, float radius) {
    vec2 ab = b - a;
    // t is how far along a-b the nearest point lies, held to 0..1 so that the ends come out round.
    // The small minimum avoids dividing by zero when a and b coincide, which leaves a plain
    // circle. For the chest below, the point (0.5, 0.70) gives t = -1, held to 0: it is 0.08 from
    // a, so with radius 0.11 the result is -0.03, inside.
    float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t)) - radius;
}

// Coverage of a shape at signed distance d (in units of the picture), smoothed over a pixel.
float Cover(float d, int size) {
    // Multiplying by the size turns picture units into pixels. At size 96 a point 1/192 outside
    // the edge is half a pixel away and gets 0.5 - 0.5 = 0; on the edge it gets 0.5.
    return std::clamp(0.5f - d * size, 0.0f, 1.0f);
}

// A five-pointed star, white (tinted by its image).
SpriteRef StarPicture() {
    return Painted("ui/star", 96, [](vec2 p) {
        vec2 d = p - vec2(0.5f);
        // x is passed first, so the angle is measured from straight up and one point of the star
        // aims at the top.
        float angle = std::atan2(d.x, d.y), r = glm::length(d);
        // The cosine of 2.5 times the angle reaches 1 or -1 every 72 degrees, and its absolute
        // value makes that five equal points. The cube narrows them.
        float point = std::pow(std::abs(std::cos(angle * 2.5f)), 3.0f);
        // The outline runs from radius 0.2 in the notches (36 degrees from a tip, where the cosine
        // is 0) to 0.48 at the tips, just inside the picture's half width of 0.5.
        return vec4(1, 1, 1, Cover(r - (0.2f + 0.28f * point), 96));
    });
}

// A small figure with one body part in rose: the side-task rows' icons, by BloodType.
SpriteRef BodyPartPicture(BloodType part) {
    // Each part has its own name and so its own cached picture. The rows ask for the whole set
    // each time one is built, but each figure is painted only once.
    std::string name = "ui/bodyPart" + std::string(EnumName(part));
    return Painted(name, 96, [part](vec2 p) {
        vec2 m(0.5f + std::abs(p.x - 0.5f), p.y); // arms, legs and hips are drawn mirrored
        float head = glm::length(p - vec2(0.5f, 0.83f)) - 0.12f;
        float chest = Capsule(p, vec2(0.5f, 0.62f), vec2(0.5f, 0.54f), 0.11f);
        float belly = Capsule(p, vec2(0.5f, 0.47f), vec2(0.5f, 0.44f), 0.10f);
        float butt = Capsule(m, vec2(0.545f, 0.36f), vec2(0.545f, 0.35f), 0.075f);
        float arm = Capsule(m, vec2(0.63f, 0.63f), vec2(0.76f, 0.36f), 0.05f);
        float leg = Capsule(m, vec2(0.55f, 0.30f), vec2(0.57f, 0.05f), 0.06f);
        // A distance of 1 is far outside, so it would colour nothing; the switch replaces it with
        // the shape to highlight. Normal uses -1, which counts as inside everywhere and turns the
        // whole figure rose.
        float partDistance = 1;
        switch (part) {
        case BloodType::Arm:
            partDistance = arm;
            break;
        case BloodType::Leg:
            partDistance = leg;
            break;
        case BloodType::Chest:
            partDistance = chest;
            break;
        case BloodType::Butt:
            partDistance = butt;
            break;
        case BloodType::Belly:
            partDistance = belly;
            break;
        case BloodType::Back:
            partDistance = std::min(chest, belly);
            break;
        case BloodType::Face:
            partDistance = head;
            break;
        case BloodType::Normal:
            partDistance = -1;
            break;
        }
        // The smallest of several signed distances is the distance to their union, which joins the
        // parts into one figure. The figure alone decides the alpha, so the rose tint can't show
        // outside the body.
        float body = std::min({head, chest, belly, butt, arm, leg});
        float a = Cover(body, 96);
        vec3 c = glm::mix(vec3(0.80f, 0.84f, 0.98f), vec3(kRose), Cover(partDistance, 96));
        return vec4(c, a);
    });
}

// ---- building blocks --------------------------------------------------------------------------

Image& Backdrop(Scene& scene, SceneObject& parent) {
    // The name matters: PopIn and the opening clips of the task, win and loss screens fade an
    // object called Backdrop directly under the screen's root. Builders add it before the card, so
    // the card is drawn over it.
    Image& image = ui::CreateImage(scene, "Backdrop", parent, kCentre, vec2(0), vec2(0), kBackdrop);
    image.rectTransform().Stretch();
    return image;
}

// Gives an object its animator. The controller is validated here, before the animator exists, so
// callers add their states, parameters and transitions first.
Animator& AddAnimator(SceneObject& object, const std::shared_ptr<AnimatorController>& controller) {
    controller->Validate();
    return object.AddComponent<Animator>(controller);
}

std::shared_ptr<AnimationClip> Clip(const std::string& name, float length, bool loop = false) {
    return std::make_shared<AnimationClip>(name, length, loop);
}

// A controller with one layer whose first state is `first` and the rest follow.
std::shared_ptr<AnimatorController> Controller(std::vector<std::shared_ptr<AnimationClip>> clips) {
    // The controller has a single layer, which is why callers add their transitions to layers[0].
    // A state is named after its clip, so transitions are written with clip names.
    auto controller = std::make_shared<AnimatorController>();
    AnimatorLayer& layer = controller->AddLayer("Base");
    for (auto& clip : clips) layer.AddState(clip->name, clip);
    return controller;
}

// A card that pops in over a fading backdrop.
std::shared_ptr<AnimationClip> PopIn(const std::string& name, float length, vec4 veil = kBackdrop) {
    auto clip = Clip(name, length);
    // The card overshoots to 1.04 at 70% of the length and then settles at 1; for a clip of 0.3 s
    // the peak falls at 0.21 s. The screen must have children named Card and Backdrop.
    clip->Scale("Card", {{0, vec3(0.7f)}, {length * 0.7f, vec3(1.04f)}, {length, vec3(1)}},
                Interpolation::Smooth);
    clip->Color("Backdrop", "Image.color", {{0, Alpha(veil, 0)}, {length, veil}});
    return clip;
}

// After a loss the cards stand at the right, hung from their right edge, and veil the night only
// lightly: the view has turned to her, and her face stays in sight beside them.
const vec2 kBesideHer(-60, 0);
const vec4 kLossVeil = Alpha(kBackdrop, kBackdrop.a / 3);

// A task row: light enough to show as a row, dark enough for the pink and blue progress on it.
const vec4 kTaskRow = Alpha(kButton, 0.12f);

// ---- heads-up display -------------------------------------------------------------------------

struct Hud {
    GamePlayUI* ui;
    SceneObject* root;
};

// Builds the player's health bar, hands its fill and label to ui and returns its animator. The
// clips animate the bar itself through the empty path, so the fill, the caption and the pop-up
// scale along with it.
Animator& HpBar(Scene& scene, SceneObject& hud, GamePlayUI& ui) {
    RectTransform& bar = ui::CreateRect(scene, "HpBar", hud, kTopLeft, vec2(60, -50), vec2(520, 70));
    SceneObject& o = bar.object();
    Image& back =
        ui::CreateImage(scene, "Back", o, kCentre, vec2(0), vec2(520, 70), kPanel, PanelFace(260, 35, 17));
    back.raycastTarget = false;
    Image& fill = ui::CreateImage(scene, "Fill", o, vec2(0, 0.5f), vec2(8, 0), vec2(504, 54), kBlood,
                                  PanelFace(252, 27, 13));
    fill.fillMethod = FillMethod::Horizontal;
    fill.raycastTarget = false;
    // Over the rose fill and the dark empty part alike.
    // The value is written in by the display as it changes.
    TextLabel& label = ui::CreateLabel(scene, "Label", o, kCentre, vec2(0), vec2(500, 60), "生命", 36);
    label.color = kText;
    label.bold = true;
    Haloed(label);
    ui.hpImg = &fill;
    ui.hpText = &label;
    // "+5" pops up beside the bar when a draw completes (the heal clip shows it).
    std::string gainText = "+";
    // The number is taken from the constant PlayerManager exposes, so the pop-up follows any
    // change to it.
    gainText += std::to_string(PlayerManager::kHealPerDraw);
    TextLabel& gain =
        ui::CreateLabel(scene, "Gain", o, vec2(1, 0.5f), vec2(95, 10), vec2(150, 80), gainText, 52);
    gain.color = kGood;
    gain.tint = vec4(1, 1, 1, 0); // hidden until the clip fades it in
    gain.bold = true;
    Haloed(gain);

    auto idle = Clip("UIHpIdle", 0.1f);
    auto hit = Clip("UIHpBeAttack", 0.45f);
    hit->Scale("", {{0, vec3(1)}, {0.1f, vec3(1.12f, 1.25f, 1)}, {0.45f, vec3(1)}}, Interpolation::Smooth);
    // The last key has to be the fill's resting colour, because idle has no key for the fill that
    // would bring it back. The same holds for the fill in the heal clip and for the back in the
    // found clip.
    hit->Color("Fill", "Image.color", {{0, vec4(1)}, {0.12f, vec4(1, 0.15f, 0.2f, 1)}, {0.45f, kBlood}});
    auto found = Clip("UIHpBeFind", 0.7f);
    found->Color("Back", "Image.color",
                 {{0, kPanel}, {0.35f, vec4(0.55f, 0.18f, 0.22f, 0.95f)}, {0.7f, kPanel}},
                 Interpolation::Smooth);
    auto heal = Clip("UIHpAdd", 1.1f);
    heal->Color("Fill", "Image.color", {{0, kGood}, {0.5f, kBlood}});
    heal->Scale("", {{0, vec3(1)}, {0.15f, vec3(1.08f)}, {0.5f, vec3(1)}}, Interpolation::Smooth);
    heal->Color("Gain", "TextLabel.tint",
                {{0, vec4(1, 1, 1, 0)}, {0.12f, vec4(1)}, {0.8f, vec4(1)}, {1.1f, vec4(1, 1, 1, 0)}});
    heal->Scale("Gain", {{0, vec3(0.5f)}, {0.18f, vec3(1.35f)}, {0.35f, vec3(1)}, {1.1f, vec3(1)}},
                Interpolation::Smooth);
    // Any other state hides the "+5" a heal left half faded.
    for (auto& clip : {idle, hit, found}) clip->Color("Gain", "TextLabel.tint", {{0, vec4(1, 1, 1, 0)}});
    // There is no parameter and no transition out of idle, so the hit, found and heal states are
    // entered by playing them by name. Each then returns to idle by itself when its clip has run
    // through, with no blend.
    auto controller = Controller({idle, hit, found, heal});
    for (const char* from : {"UIHpBeAttack", "UIHpBeFind", "UIHpAdd"})
        controller->layers[0].AddTransition(from, "UIHpIdle").ExitTime(1).Duration(0).hasExitTime = true;
    return AddAnimator(o, controller);
}

// Builds the ring and dot that mark a target in reach. One bool, Aim, drives it: true shows the
// mark, false hides it, and the transitions wait for neither clip to finish, so a quick change of
// aim takes effect at once.
Animator& AimMark(Scene& scene, SceneObject& hud) {
    Image& mark = ui::CreateImage(scene, "Aim", hud, kCentre, kMosquitoOnScreen, vec2(320), kMoon, Ring(12));
    mark.raycastTarget = false;
    Image& dot = ui::CreateImage(scene, "Dot", mark.object(), kTop, vec2(0, 11), vec2(22), kMoon, Circle());
    dot.raycastTarget = false;
    // Hide is the first state, so the mark begins by fading away and then stays at alpha 0 until
    // Aim turns true.
    auto hide = Clip("UIAimHide", 0.12f);
    hide->Scale("", {{0, vec3(1)}, {0.12f, vec3(0.4f)}});
    hide->Color("", "Image.color", {{0, kMoon}, {0.12f, Alpha(kMoon, 0)}});
    hide->Color("Dot", "Image.color", {{0, kMoon}, {0.12f, Alpha(kMoon, 0)}});
    auto show = Clip("UIAimShow", 0.15f);
    show->Scale("", {{0, vec3(1.7f)}, {0.15f, vec3(1)}}, Interpolation::Smooth);
    show->Color("", "Image.color", {{0, Alpha(kMoon, 0)}, {0.15f, kMoon}});
    // The scale on the mark carries its child along, but the dot is an image of its own, so its
    // colour needs its own keys in both clips. Without them the dot would stay lit when the ring
    // has gone.
    show->Color("Dot", "Image.color", {{0, Alpha(kMoon, 0)}, {0.15f, kMoon}});
    auto controller = Controller({hide, show});
    controller->AddBool("Aim");
    controller->layers[0].AddTransition("UIAimHide", "UIAimShow").When("Aim", true).Duration(0);
    controller->layers[0].AddTransition("UIAimShow", "UIAimHide").When("Aim", false).Duration(0);
    return AddAnimator(mark.object(), controller);
}

// Builds the ring that bursts outward over the mosquito, growing to 1.8 times its size in 0.55 s
// as it fades. It has to be played by name; afterwards it falls back to idle.
Animator& SmokingOkFlash(Scene& scene, SceneObject& hud) {
    Image& flash = ui::CreateImage(scene, "SmokingOk", hud, kCentre, kMosquitoOnScreen, vec2(340),
                                   Alpha(kRose, 0), Ring(20));
    flash.raycastTarget = false;
    auto idle = Clip("UISmokingOkIdle", 0.1f);
    // Idle holds the ring at alpha 0. It doesn't need to reset the scale, since the burst sets
    // that to 1 in its first key.
    idle->Color("", "Image.color", {{0, Alpha(kRose, 0)}, {0.1f, Alpha(kRose, 0)}});
    auto ok = Clip("UISmokingOk", 0.55f);
    ok->Scale("", {{0, vec3(1)}, {0.55f, vec3(1.8f)}}, Interpolation::Smooth);
    ok->Color("", "Image.color", {{0, kRose}, {0.55f, Alpha(kRose, 0)}});
    auto controller = Controller({idle, ok});
    controller->layers[0]
        .AddTransition("UISmokingOk", "UISmokingOkIdle")
        .ExitTime(1)
        .Duration(0)
        .hasExitTime = true;
    return AddAnimator(flash.object(), controller);
}

// Builds the progress ring for a draw: a faint full ring with a rose one of the same size filling
// round on top. The fill and caption are children of the returned object, so switching that object
// hides all three. Only the caption is stored in ui; the fill is reached through the returned
// object.
SceneObject& DrawRing(Scene& scene, SceneObject& hud, GamePlayUI& ui) {
    Image& back = ui::CreateImage(scene, "Smoking", hud, kCentre, kMosquitoOnScreen, vec2(340),
                                  Alpha(kText, 0.25f), Ring(16));
    back.raycastTarget = false;
    Image& fill = ui::CreateImage(scene, "Fill", back.object(), kCentre, vec2(0), vec2(340), kRose, Ring(16));
    fill.fillMethod = FillMethod::Radial360;
    fill.raycastTarget = false;
    TextLabel& label =
        ui::CreateLabel(scene, "Label", back.object(), kCentre, vec2(0, -205), vec2(300, 50), "吸血中…", 34);
    label.color = kRose;
    Haloed(label);
    ui.smokingText = &label;
    return back.object();
}

// Builds the escape countdown: a bar with a caption chip under it. As in DrawRing, both hang from
// the returned object, and the fill has no pointer of its own in ui.
SceneObject& EscapeTimer(Scene& scene, SceneObject& hud) {
    Image& back = ui::CreateImage(scene, "Timer", hud, kTop, vec2(0, -60), vec2(560, 44), kPanel,
                                  PanelFace(280, 22, 11));
    back.raycastTarget = false;
    Image& fill = ui::CreateImage(scene, "Fill", back.object(), vec2(0, 0.5f), vec2(6, 0), vec2(548, 32),
                                  kMoon, PanelFace(274, 16, 8));
    fill.fillMethod = FillMethod::Horizontal;
    fill.raycastTarget = false;
    Image& chip = ui::CreateImage(scene, "Chip", back.object(), kCentre, vec2(0, -54), vec2(440, 52),
                                  Alpha(kPanel, 0.92f), PanelFace(220, 26, 13));
    chip.raycastTarget = false;
    TextLabel& label = ui::CreateLabel(scene, "Label", chip.object(), kCentre, vec2(0), vec2(420, 50),
                                       "被发现了！坚持住，快逃", 34);
    label.color = kMoon;
    Haloed(label);
    // The clip loops, so its first and last keys are equal; otherwise the bar would jump every 0.8
    // s.
    auto pulse = Clip("UITimer", 0.8f, true);
    pulse->Scale("", {{0, vec3(1)}, {0.4f, vec3(1.05f)}, {0.8f, vec3(1)}}, Interpolation::Smooth);
    AddAnimator(back.object(), Controller({pulse}));
    return back.object();
}

// Builds the banner for short messages. Whoever shows one sets tipsText and plays the clip from
// its start.
Animator& Banner(Scene& scene, SceneObject& hud, GamePlayUI& ui) {
    RectTransform& rect = ui::CreateRect(scene, "Tips", hud, kTop, vec2(0, -170), vec2(900, 100));
    Image& face = ui::CreateImage(scene, "Face", rect.object(), kCentre, vec2(0), vec2(900, 100),
                                  Alpha(kPanel, 0.9f), PanelFace(450, 50, 25));
    face.raycastTarget = false;
    TextLabel& text = ui::CreateLabel(scene, "Text", rect.object(), kCentre, vec2(0), vec2(860, 90), "", 42);
    text.color = kMoon;
    ui.tipsText = &text;
    auto show = Clip("UIShowTips", 2.4f);
    // The banner drops in over 0.3 s, stands until 2.0 s and lifts 30 units while it fades. The
    // face and text end at alpha 0, so the clip's end is also the hidden state and no idle clip is
    // needed.
    show->Vector2("", "RectTransform.anchoredPosition",
                  {{0, vec2(0, 0)}, {0.3f, vec2(0, -170)}, {2.0f, vec2(0, -170)}, {2.4f, vec2(0, -140)}},
                  Interpolation::Smooth);
    show->Color("Face", "Image.color",
                {{0, Alpha(kPanel, 0)},
                 {0.3f, Alpha(kPanel, 0.9f)},
                 {2.0f, Alpha(kPanel, 0.9f)},
                 {2.4f, Alpha(kPanel, 0)}});
    show->Color("Text", "TextLabel.color",
                {{0, Alpha(kMoon, 0)}, {0.3f, kMoon}, {2.0f, kMoon}, {2.4f, Alpha(kMoon, 0)}});
    return AddAnimator(rect.object(), Controller({show}));
}

// Builds the framed close-up picture. The picture is 384 by 244 inside a frame of 400 by 260,
// which leaves a border 8 units wide on every side.
SceneObject& CloseUp(Scene& scene, SceneObject& hud, const LevelScreensSetup& setup) {
    Image& frame = ui::CreateImage(scene, "UpCameraRaw", hud, kTopRight, vec2(-60, -180), vec2(400, 260),
                                   kPanelEdge, PanelFace(200, 130, 18));
    frame.raycastTarget = false;
    RectTransform& pictureRect =
        ui::CreateRect(scene, "Picture", frame.object(), kCentre, vec2(0), vec2(384, 244));
    RawImage& picture = pictureRect.object().AddComponent<RawImage>();
    picture.raycastTarget = false;
    pictureRect.object().AddComponent<CameraPicture>().texture = setup.upCameraTexture;
    // Its caption on a dark tab of its own: the bright headboard is often right behind it.
    Image& tab = ui::CreateImage(scene, "Tab", frame.object(), vec2(0.5f, 0), vec2(0, -26), vec2(110, 44),
                                 kPanelEdge, PanelFace(55, 22, 11));
    tab.raycastTarget = false;
    Image& tabFace = ui::CreateImage(scene, "Face", tab.object(), kCentre, vec2(0), vec2(104, 38), kPanel,
                                     PanelFace(52, 19, 9));
    tabFace.raycastTarget = false;
    TextLabel& label =
        ui::CreateLabel(scene, "Label", tab.object(), kCentre, vec2(0), vec2(110, 40), "近景", 28);
    label.color = kText;
    return frame.object();
}

// A marker that points the way to her: above her while she is on screen, else on the screen's edge.
// The marker keeps within the screen below `top` canvas units (the battle keeps it off her bar).
void EdgeMarker(Scene& scene, SceneObject& hud, const LevelScreensSetup& setup, float top) {
    constexpr float kWidth = 72;
    RectTransform& area = ui::CreateRect(scene, "ScreenEdgeTips", hud, kCentre, vec2(0), vec2(1920, 1080));
    // Stretching makes the area cover its parent, whatever size it was created with, so the
    // marker's container follows the canvas when that is wider or taller than 1920 by 1080.
    area.Stretch();
    Image& mark =
        ui::CreateImage(scene, "Marker", area.object(), kCentre, vec2(0), vec2(kWidth), kRose, Ring(10));
    mark.raycastTarget = false;
    ui::CreateImage(scene, "Dot", mark.object(), kCentre, vec2(0), vec2(26), kRose, Circle()).raycastTarget =
        false;
    TextLabel& distance =
        ui::CreateLabel(scene, "Distance", mark.object(), vec2(0.5f, 0), vec2(0, -26), vec2(160, 40), "", 28);
    distance.color = kText;
    distance.raycastTarget = false;
    Haloed(distance);

    auto& tips = area.object().AddComponent<ScreenEdgeTips>();
    tips.fatherContainer = &area;
    tips.targetContainer = &mark.rectTransform();
    tips.distanceLabel = &distance;
    // Screen pixels: the canvas fits 1920 × 1080 units into the screen.
    float pixelsPerUnit = std::min(float(Screen::width) / 1920.0f, float(Screen::height) / 1080.0f);
    // ScreenEdgeTips works in pixels, so canvas units are converted. The smaller ratio is used
    // because the whole reference area must fit: on a screen of 1280 by 720 it is 0.667, so the
    // marker is 48 pixels wide and a top of 160 becomes about 107.
    tips.prefabWidth = kWidth * pixelsPerUnit;
    tips.topInset = top * pixelsPerUnit;
    // This component gets the same two measures in canvas units, not pixels, along with the tips
    // they belong to. Keep both sets in step when the marker's size or top changes.
    EdgeMarkerFit& fit = area.object().AddComponent<EdgeMarkerFit>();
    fit.tips = &tips;
    fit.width = kWidth;
    fit.top = top;
    tips.fromHero = setup.edgeFrom;
    tips.toHero = setup.edgeTo;
}

// The first level's three control hints, each beside the control it names (FirstSteps shows them).
void FirstStepsHints(Scene& scene, SceneObject& root) {
    // Makes one hint card with its text and returns its object. PanelFace is given half the card's
    // size here, as it is all through these screens: a card of 420 by 90 asks for 210 by 45.
    auto hint = [&](const char* name, vec2 anchor, vec2 at, vec2 size, const char* text) {
        Image& card = ui::CreateImage(scene, name, root, anchor, at, size, Alpha(kPanel, 0.9f),
                                      PanelFace(size.x / 2, size.y / 2, 18));
        card.raycastTarget = false;
        TextLabel& label =
            ui::CreateLabel(scene, "Text", card.object(), kCentre, vec2(0), size - vec2(30, 10), text, 34);
        label.color = kText;
        label.bold = true;
        // Hints start switched off, and FirstSteps holds the pointers needed to switch them on.
        card.object().SetActive(false);
        return &card.object();
    };
    FirstSteps& steps = root.AddComponent<FirstSteps>();
    steps.stickHint = hint("StickHint", kBottomLeft, vec2(110, 410), vec2(420, 90), "拖动摇杆，蚊子就飞起来");
    // Low in the middle: clear of her, of the rings round the mosquito and of the escape countdown.
    steps.lookHint = hint("LookHint", kBottom, vec2(0, 70), vec2(520, 90), "在画面上拖动，可以转向");
    steps.drawHint =
        hint("DrawHint", kBottomRight, vec2(-60, 360), vec2(470, 90), "飞到小姐姐身上，按住吸血");
}

// Builds the display seen during play and fills in the fields of GamePlayUI. The draw ring, aim
// mark and success flash share one centre, so the order of the calls decides which lies on top:
// the flash covers the aim mark, which covers the draw ring.
Hud BuildHud(Scene& scene, SceneObject& canvas, const LevelScreensSetup& setup) {
    SceneObject& root = FullScreen(scene, "GamePlayUI", canvas);
    GamePlayUI& ui = root.AddComponent<GamePlayUI>();

    Joystick& stick = ui::CreateJoystick(scene, "Joystick", root, kBottomLeft, vec2(110, 90), 300);
    (void)stick;

    Button& action = ui::CreateButton(scene, "SmokingButton", root, kBottomRight, vec2(-120, 110), vec2(230),
                                      "吸血", Alpha(kRose, 0.92f));
    // The button is created as a square of 230 with the default face; the disc replaces that face
    // and makes it round.
    action.image()->sprite = Circle();
    ReadableCaption(action, kRose);
    action.actionKey = true;
    action.object().AddComponent<OnButtonPressed>();
    ui.smokingButton = &action;

    Button& pause = ui::CreateButton(scene, "PauseButton", root, kTopRight, vec2(-50, -40), vec2(170, 90),
                                     "暂停", kButton);
    Button& task = ui::CreateButton(scene, "TaskButton", root, kTopRight, vec2(-240, -40), vec2(250, 90),
                                    "任务", kButton);
    ReadableCaption(pause, kButton);
    ReadableCaption(task, kButton);
    ui.pauseButton = &pause;
    ui.taskButton = &task;

    ui.hpAnima = &HpBar(scene, root, ui);
    ui.smoking = &DrawRing(scene, root, ui);
    ui.aimAnima = &AimMark(scene, root);
    ui.smokingOkAnima = &SmokingOkFlash(scene, root);
    ui.timer = &EscapeTimer(scene, root);
    ui.upCameraRaw = &CloseUp(scene, root, setup);
    // In the battle her bar runs along the top, 150 units deep.
    EdgeMarker(scene, root, setup, setup.gameMode == GameMode::Battle ? 160.0f : 0.0f);
    ui.tipsAnima = &Banner(scene, root, ui);
    ui.mobileVisionInput = setup.mobileVisionInput;
    // The control hints exist only in levels of the Task mode, and are made after the other parts
    // so that they are drawn over them.
    if (setup.gameMode == GameMode::Task) FirstStepsHints(scene, root);

    // Only the battle has her health bar. In the other modes womanHp isn't set here, so code that
    // uses it has to allow for that.
    if (setup.gameMode == GameMode::Battle) {
        Image& back = ui::CreateImage(scene, "WomanHpBar", root, kTop, vec2(0, -130), vec2(700, 40), kPanel,
                                      PanelFace(350, 20, 10));
        back.raycastTarget = false;
        Image& fill = ui::CreateImage(scene, "Fill", back.object(), vec2(0, 0.5f), vec2(5, 0), vec2(690, 30),
                                      kDeepTeal, PanelFace(345, 15, 7));
        fill.fillMethod = FillMethod::Horizontal;
        fill.raycastTarget = false;
        TextLabel& name =
            ui::CreateLabel(scene, "Label", back.object(), kCentre, vec2(0), vec2(690, 36), "小姐姐", 28);
        name.color = kText;
        Haloed(name); // over the teal fill and the dark empty part alike
        ui.womanHp = &fill;
    }
    return {&ui, &root};
}

// ---- screens ----------------------------------------------------------------------------------

// A tick box: a rounded square with a bright check inside (the Toggle's checkmark, child 0).
Toggle& TickBox(Scene& scene, SceneObject& parent, vec2 anchor, vec2 position) {
    Image& box =
        ui::CreateImage(scene, "Tick", parent, anchor, position, vec2(48), kPanelEdge, PanelFace(24, 24, 8));
    box.raycastTarget = false;
    Image& check = ui::CreateImage(scene, "Check", box.object(), kCentre, vec2(0), vec2(30), kGood,
                                   PanelFace(15, 15, 5));
    check.raycastTarget = false;
    Toggle& toggle = box.object().AddComponent<Toggle>();
    toggle.checkmark = &check.object();
    // The box only displays a state; it is set from code and doesn't answer to the player.
    toggle.interactable = false;
    return toggle;
}

// One side-task row: the Toggle on the root, the caption (child 1) with its progress (rich text),
// and the done mark (child 2, shown once done).
SceneObject& SideTaskRow(Scene& scene, Transform* parent) {
    // The parent is dereferenced on the next line, so a null one is reported here as a programming
    // error.
    if (!parent) throw std::logic_error("a side-task row is made inside the task list");
    Image& row = ui::CreateImage(scene, "OtherTask", parent->object(), kTop, vec2(0), vec2(980, 64), kTaskRow,
                                 PanelFace(490, 32, 16));
    row.raycastTarget = false;
    // The body part the task names at the row's head, its tick at the far end beside the done mark.
    Image& part = ui::CreateImage(scene, "Part", row.object(), vec2(0, 0.5f), vec2(40, 0), vec2(58), vec4(1),
                                  BodyPartPicture(BloodType::Normal));
    part.raycastTarget = false;
    BodyPartIcon& icon = row.object().AddComponent<BodyPartIcon>();
    icon.icon = &part;
    // The pictures are stored by the value of BloodType, so pictures[int(type)] is the one for
    // that type. The loop ends at Face: a new value placed after it would have no picture until
    // the bound is moved.
    for (int i = 0; i <= int(BloodType::Face); ++i) icon.pictures.push_back(BodyPartPicture(BloodType(i)));
    Toggle& tick = TickBox(scene, row.object(), vec2(1, 0.5f), vec2(-48, 0));
    // TickBox puts its Toggle on the box, but the row needs one on its root. This second Toggle
    // shares the same check object, so switching the row's Toggle shows or hides the tick at the
    // far end.
    row.object().AddComponent<Toggle>().checkmark = tick.checkmark;
    TextLabel& caption =
        ui::CreateLabel(scene, "Caption", row.object(), vec2(0, 0.5f), vec2(90, 0), vec2(500, 56), "", 34);
    caption.rectTransform().pivot = vec2(0, 0.5f);
    caption.alignment = TextAlign::MiddleLeft;
    caption.color = kText;
    TextLabel& progress = ui::CreateLabel(scene, "Progress", caption.object(), vec2(1, 0.5f), vec2(10, 0),
                                          vec2(200, 56), "", 34, true);
    progress.rectTransform().pivot = vec2(0, 0.5f);
    progress.alignment = TextAlign::MiddleLeft;
    // Child places matter here. Creation gives Part 0, Tick 1, Caption 2, Done 3; once Part is
    // moved to the end they are Tick 0, Caption 1, Done 2, Part 3. The progress text hangs from
    // the caption and so doesn't count. Add any new child of the row after the done mark.
    Image& done = ui::CreateImage(scene, "Done", row.object(), vec2(1, 0.5f), vec2(-150, 0), vec2(120, 44),
                                  kGood, PanelFace(60, 22, 12));
    done.raycastTarget = false;
    TextLabel& doneText =
        ui::CreateLabel(scene, "Label", done.object(), kCentre, vec2(0), vec2(120, 44), "已完成", 28);
    doneText.color = vec4(0.05f, 0.16f, 0.12f, 1);
    done.object().SetActive(false);
    // After the caption (child 1) and the done mark (child 2), which the task panel finds by place.
    part.object().transform().SetSiblingIndex(row.object().ChildCount() - 1);
    return row.object();
}

// Builds the task panel with the main task, the list of side tasks and the hint box. The rows
// aren't made here: the panel gets SideTaskRow as a function and calls for rows when it needs
// them, with the list as their parent.
SceneObject& TaskPanel(Scene& scene, SceneObject& canvas, const std::vector<std::string>& hints) {
    SceneObject& root = FullScreen(scene, "GameTaskUI", canvas);
    Backdrop(scene, root);
    // Tall enough for four side-task rows with the hint box open below them.
    SceneObject& card = Card(scene, root, kCentre, vec2(0), vec2(1100, 1000), "任务");
    TaskUI& panel = root.AddComponent<TaskUI>();

    TextLabel& mainTitle =
        ui::CreateLabel(scene, "MainTaskTitle", card, kTop, vec2(0, -130), vec2(980, 50), "主线任务", 38);
    mainTitle.bold = true;
    mainTitle.color = kTeal;
    mainTitle.alignment = TextAlign::MiddleLeft;
    Image& mainRow = ui::CreateImage(scene, "MainTask", card, kTop, vec2(0, -200), vec2(980, 72), kTaskRow,
                                     PanelFace(490, 36, 18));
    mainRow.raycastTarget = false;
    panel.mainTaskToggle = &TickBox(scene, mainRow.object(), vec2(0, 0.5f), vec2(40, 0));
    TextLabel& mainCaption = ui::CreateLabel(scene, "MainTaskTip", mainRow.object(), vec2(0, 0.5f),
                                             vec2(90, 0), vec2(700, 64), "", 36, true);
    mainCaption.rectTransform().pivot = vec2(0, 0.5f);
    mainCaption.alignment = TextAlign::MiddleLeft;
    mainCaption.color = kText;
    panel.mainTaskTipText = &mainCaption;
    Button& tipButton = ui::CreateButton(scene, "TipButton", mainRow.object(), vec2(1, 0.5f), vec2(-90, 0),
                                         vec2(160, 56), "提示", kMoon);
    // The button's caption is its first child. It is made dark here to be readable on the bright
    // button, and the step is skipped if that child has no label.
    if (auto* label = tipButton.object().Child(0).GetComponent<TextLabel>()) {
        label->color = vec4(0.20f, 0.12f, 0.02f, 1);
        label->fontSize = 30;
    }
    panel.tipButton = &tipButton;

    TextLabel& sideTitle =
        ui::CreateLabel(scene, "OtherTaskTitle", card, kTop, vec2(0, -290), vec2(980, 50), "支线任务", 38);
    sideTitle.color = kTeal;
    sideTitle.alignment = TextAlign::MiddleLeft;
    RectTransform& list =
        ui::CreateRect(scene, "OtherTaskContent", card, kTop, vec2(0, -340), vec2(980, 260));
    // With the pivot on the top edge the list keeps its top in place and extends downward. Rows
    // are 64 high with 12 between them, so four rows take 4 × 64 + 3 × 12 = 292 units.
    list.pivot = vec2(0.5f, 1);
    list.object().AddComponent<LayoutGroup>().spacing = 12;
    panel.otherTaskContent = &list;
    panel.otherTaskPre = SideTaskRow;

    Image& hintArea = ui::CreateImage(scene, "Tip", card, vec2(0.5f, 0), vec2(0, 225), vec2(980, 110),
                                      Alpha(kMoon, 0.95f), PanelFace(490, 55, 20));
    TextLabel& hintText =
        ui::CreateLabel(scene, "TipText", hintArea.object(), kCentre, vec2(0), vec2(940, 100), "", 32);
    hintText.color = vec4(0.20f, 0.12f, 0.02f, 1);
    hintArea.object().SetActive(false);
    panel.tip = &hintArea.object();
    panel.tipText = &hintText;
    panel.asset.levelMainTaskTip = hints;

    panel.closeButton =
        &TextButton(scene, card, "CloseButton", kCentre, vec2(0, -410), vec2(360, 100), "开始吸血", kGood);

    // The whole panel rides up from below the screen; resting below it keeps it out of the way.
    const vec2 out(0, -1300);
    // This panel is never switched off here, unlike the pause, win and loss screens; its first
    // state parks it below the screen instead. No transition links the two states, so the panel is
    // shown and put away by playing them by name.
    auto hidden = Clip("UITaskUIHidden", 0.1f);
    hidden->Vector2("", "RectTransform.anchoredPosition", {{0, out}, {0.1f, out}});
    auto show = Clip("UIShowTaskUI", 0.45f);
    show->Vector2("", "RectTransform.anchoredPosition", {{0, out}, {0.45f, vec2(0)}}, Interpolation::Smooth);
    show->Color("Backdrop", "Image.color", {{0, Alpha(kBackdrop, 0)}, {0.45f, kBackdrop}});
    AddAnimator(root, Controller({hidden, show}));
    return root;
}

// Builds the pause card with its buttons, the two sound switches and the camera speed slider. It
// is left inactive, and its only clip is the pop-in.
SceneObject& PauseScreen(Scene& scene, SceneObject& canvas) {
    SceneObject& root = FullScreen(scene, "GamePauseUI", canvas);
    Backdrop(scene, root);
    SceneObject& card = Card(scene, root, kCentre, vec2(0), vec2(900, 820), "暂停");
    GamePauseUI& pause = root.AddComponent<GamePauseUI>();
    pause.closeButton =
        &TextButton(scene, card, "CloseButton", kCentre, vec2(0, 220), vec2(380, 110), "继续", kGood);
    pause.restartButton = &TextButton(scene, card, "RestartButton", kCentre, vec2(-200, 90), vec2(360, 100),
                                      "重新开始", kButton);
    pause.mainMenuButton =
        &TextButton(scene, card, "MainMenuButton", kCentre, vec2(200, 90), vec2(360, 100), "主菜单", kButton);

    // The order is the meaning: index 0 is the off picture and index 1 the on picture. Music and
    // sound share the same pair.
    pause.musicImg = {SwitchPicture(false), SwitchPicture(true)};
    pause.soundImg = pause.musicImg;
    // The switches' pictures follow the audio manager once the screen starts.
    auto toggle = [&](const std::string& name, const std::string& caption, float y) -> Button& {
        TextLabel& label =
            ui::CreateLabel(scene, name + "Label", card, kCentre, vec2(-150, y), vec2(300, 70), caption, 40);
        label.color = kText;
        // The colour is white so that the switch picture keeps its own green or grey instead of
        // being tinted.
        Button& b = ui::CreateButton(scene, name, card, kCentre, vec2(150, y), vec2(160, 80), "", vec4(1));
        b.image()->sprite = SwitchPicture(true);
        return b;
    };
    pause.musicClickButton = &toggle("MusicButton", "音乐", -40);
    pause.soundClickButton = &toggle("SoundButton", "音效", -140);

    TextLabel& speedLabel = ui::CreateLabel(scene, "CameraSpeedLabel", card, kCentre, vec2(-250, -250),
                                            vec2(300, 60), "视角速度", 36);
    speedLabel.color = kText;
    Image& track = ui::CreateImage(scene, "CameraSpeedSlider", card, kCentre, vec2(120, -250), vec2(440, 30),
                                   Alpha(kText, 0.25f), PanelFace(220, 15, 7));
    Slider& slider = track.object().AddComponent<Slider>();
    // The range of 0 to 2 puts a speed of 1 in the middle of the track.
    slider.minValue = 0;
    slider.maxValue = 2;
    // The fill starts with no width and its pivot on the left edge, so widening it makes it grow
    // to the right from the start of the track.
    Image& fill = ui::CreateImage(scene, "Fill", track.object(), vec2(0, 0.5f), vec2(0), vec2(0, 30), kTeal,
                                  PanelFace(220, 15, 7));
    fill.raycastTarget = false;
    fill.rectTransform().pivot = vec2(0, 0.5f);
    slider.fillRect = &fill.rectTransform();
    Image& handle =
        ui::CreateImage(scene, "Handle", track.object(), vec2(0, 0.5f), vec2(0), vec2(60), kText, Circle());
    // The handle and fill let touches through, so a drag reaches the track beneath, which is the
    // object that carries the Slider.
    handle.raycastTarget = false;
    slider.handleRect = &handle.rectTransform();
    pause.cameraSpeedSlider = &slider;

    AddAnimator(root, Controller({PopIn("UIPauseUI", 0.3f)}));
    root.SetActive(false);
    return root;
}

// Builds the win card, its tally of draws and the burst of stars. The opening clip runs once for
// 1.3 s and hands over to a looping beat on the title. The screen is left inactive.
SceneObject& WinScreen(Scene& scene, SceneObject& canvas) {
    SceneObject& root = FullScreen(scene, "GameWinUI", canvas);
    Backdrop(scene, root);
    SceneObject& card = Card(scene, root, kCentre, vec2(0), vec2(900, 600), "闯关成功");
    TextLabel& line = ui::CreateLabel(scene, "Text", card, kCentre, vec2(0, 80), vec2(800, 70),
                                      "吃饱喝足，小姐姐还没发现你", 38);
    line.color = kText;
    // The level's draws counted up, one "+5" at a time.
    TextLabel& tally = ui::CreateLabel(scene, "Tally", card, kCentre, vec2(0, -5), vec2(800, 80), "", 52);
    tally.color = kGood;
    tally.bold = true;
    root.AddComponent<DrawTally>().label = &tally;
    RectTransform& row = ui::CreateRect(scene, "Buttons", card, kCentre, vec2(0, -175), vec2(820, 110));
    GameWinUI& win = root.AddComponent<GameWinUI>();
    win.mainMenuButton = &TextButton(scene, row.object(), "MainMenuButton", kCentre, vec2(-210, 0),
                                     vec2(380, 110), "主菜单", kButton);
    win.nextButton = &TextButton(scene, row.object(), "NextButton", kCentre, vec2(210, 0), vec2(380, 110),
                                 "下一关", kGood);

    // A burst of stars from the title as it lands, then the title keeps a slow beat.
    RectTransform& burst = ui::CreateRect(scene, "Burst", card, kTop, vec2(0, -30), vec2(10));
    constexpr int kStars = 10;
    constexpr float kOpen = 1.3f;
    auto open = Clip("UIGameWin", kOpen);
    open->Scale("Card", {{0, vec3(0.7f)}, {0.3f, vec3(1.04f)}, {0.4f, vec3(1)}}, Interpolation::Smooth);
    open->Color("Backdrop", "Image.color", {{0, Alpha(kBackdrop, 0)}, {0.4f, kBackdrop}});
    // The title stays at scale 0 until the card has nearly landed at 0.3 s, then swells to 1.3 and
    // settles at 0.75 s. The stars start at 0.45 s, while it is still swelling.
    open->Scale("Card/Title", {{0, vec3(0)}, {0.3f, vec3(0)}, {0.55f, vec3(1.3f)}, {0.75f, vec3(1)}},
                Interpolation::Smooth);
    for (int i = 0; i < kStars; ++i) {
        std::string name = "Star" + std::to_string(i);
        vec4 colour = i % 2 ? kRose : kMoon;
        Image& star = ui::CreateImage(scene, name, burst.object(), kCentre, vec2(0), vec2(i % 2 ? 56 : 76),
                                      Alpha(colour, 0), StarPicture());
        star.raycastTarget = false;
        // The stars stand 36 degrees apart, starting 18 degrees from straight up, so the ring is
        // the same on the left and right. Even ones are larger, moon-coloured and fly further than
        // the odd rose ones.
        float angle = glm::radians(18.0f + 36.0f * i), reach = i % 2 ? 300.0f : 420.0f;
        // The angle runs from the top, so sine gives x and cosine y; the factors 1.2 and 0.75
        // flatten the circle into a wide oval. Star 0 at 18 degrees with reach 420 ends near (156,
        // 300).
        vec2 to(std::sin(angle) * reach * 1.2f, std::cos(angle) * reach * 0.75f);
        // The path repeats the hierarchy built above, Card then Burst then the star, and must
        // change with it.
        std::string path = "Card/Burst/" + name;
        open->Vector2(path, "RectTransform.anchoredPosition", {{0.45f, vec2(0)}, {kOpen, to}},
                      Interpolation::Smooth);
        open->Scale(path, {{0.45f, vec3(0.3f)}, {0.8f, vec3(1.2f)}, {kOpen, vec3(0.6f)}});
        open->Color(path, "Image.color",
                    {{0, Alpha(colour, 0)},
                     {0.45f, Alpha(colour, 0)},
                     {0.55f, colour},
                     {0.9f, colour},
                     {kOpen, Alpha(colour, 0)}});
    }
    auto beat = Clip("UIGameWinBeat", 1.6f, true);
    beat->Scale("Card/Title", {{0, vec3(1)}, {0.8f, vec3(1.07f)}, {1.6f, vec3(1)}}, Interpolation::Smooth);
    // The beat state holds every star at alpha 0, so none can linger once the opening clip has
    // handed over. White does no harm here, since the colour can't be seen and the opening clip
    // sets it afresh.
    for (int i = 0; i < kStars; ++i)
        beat->Color("Card/Burst/Star" + std::to_string(i), "Image.color", {{0, vec4(1, 1, 1, 0)}});
    auto controller = Controller({open, beat});
    controller->layers[0].AddTransition("UIGameWin", "UIGameWinBeat").ExitTime(1).Duration(0).hasExitTime =
        true;
    AddAnimator(root, controller);
    root.SetActive(false);
    return root;
}

// The loss: the view turns to her first; then the card slides in at the side, clear of her face,
// over a light veil, and lands with a smack.
SceneObject& LoseScreen(Scene& scene, SceneObject& canvas, float turnSeconds) {
    // Builds the loss screen. Its single clip is timed from turnSeconds, the length of the view's
    // turn to her, so a change to the turn moves the card, veil, smack and shake together.
    SceneObject& root = FullScreen(scene, "GameLoseUI", canvas);
    Backdrop(scene, root);
    // The card is 900 wide and hung from its right edge, so an offset of 960 puts its left edge 60
    // units beyond the side of the screen. It rests 60 units inside.
    const vec2 rest = kBesideHer, outside(960, 0);
    SceneObject& card = Card(scene, root, kRight, rest, vec2(900, 560), "挑战失败", {.color = kRose});
    TextLabel& line =
        ui::CreateLabel(scene, "Text", card, kCentre, vec2(0, 40), vec2(800, 80), "被小姐姐拍扁了……", 38);
    line.color = kText;
    GameLoseUI& lose = root.AddComponent<GameLoseUI>();
    lose.restartButton = &TextButton(scene, card, "RestartButton", kCentre, vec2(-210, -150), vec2(380, 110),
                                     "重新开始", kGood);
    lose.mainMenuButton = &TextButton(scene, card, "MainMenuButton", kCentre, vec2(210, -150), vec2(380, 110),
                                      "主菜单", kButton);
    TextLabel& smack =
        ui::CreateLabel(scene, "Smack", card, kTopLeft, vec2(50, -40), vec2(180, 90), "啪！", 72);
    smack.color = kRose;
    smack.bold = true;
    smack.tint = vec4(1, 1, 1, 0);
    // The card sets off at 80% of the turn and lands 0.4 s later; the rest of the clip leaves time
    // for the smack and shake. With a turn of 1 s it starts at 0.8, lands at 1.2 and the clip ends
    // at 2.4.
    const float in = turnSeconds * 0.8f, landed = in + 0.4f, end = landed + 1.2f;
    auto open = Clip("UIGameLose", end);
    // The second key repeats the first to keep the card outside until it is time. It then runs 20
    // units too far to the left and falls back to its rest in the last 0.1 s.
    open->Vector2("Card", "RectTransform.anchoredPosition",
                  {{0, outside}, {in, outside}, {landed - 0.1f, rest - vec2(20, 0)}, {landed, rest}},
                  Interpolation::Smooth);
    open->Color("Backdrop", "Image.color", {{0, Alpha(kBackdrop, 0)}, {landed, kLossVeil}});
    open->Color("Card/Smack", "TextLabel.tint",
                {{0, vec4(1, 1, 1, 0)}, {landed, vec4(1, 1, 1, 0)}, {landed + 0.04f, vec4(1)}});
    // The smack is invisible until the card lands, so its scale needs no key before that. It grows
    // from 0.4 to 1.3 within 0.08 s and settles by 0.3 s.
    open->Scale("Card/Smack", {{landed, vec3(0.4f)}, {landed + 0.08f, vec3(1.3f)}, {landed + 0.3f, vec3(1)}},
                Interpolation::Smooth);
    // The title is knocked about for 0.18 s after landing. The first and last keys are the same
    // place, so the shake leaves it where it was.
    open->Vector2("Card/Title", "RectTransform.anchoredPosition",
                  {{landed, vec2(0, -30)},
                   {landed + 0.06f, vec2(-10, -36)},
                   {landed + 0.12f, vec2(8, -26)},
                   {landed + 0.18f, vec2(0, -30)}});
    AddAnimator(root, Controller({open}));
    root.SetActive(false);
    return root;
}

// Builds the card that offers a stronger mosquito. It stands in the same place as the loss card,
// which is why BuildLevelScreens makes that one give way to it, and it uses the same light veil in
// its pop-in.
SceneObject& RecommendPanel(Scene& scene, SceneObject& canvas) {
    SceneObject& root = FullScreen(scene, "RecommendUI", canvas);
    Backdrop(scene, root);
    SceneObject& card = Card(scene, root, kRight, kBesideHer, vec2(860, 520), "换只更强的蚊子？");
    TextLabel& line = ui::CreateLabel(scene, "Text", card, kCentre, vec2(0, 40), vec2(780, 120),
                                      "皮肤商店里的蚊子血更厚、飞得更快", 36);
    line.color = kText;
    RecommendUI& recommend = root.AddComponent<RecommendUI>();
    recommend.goPlayerShopButton = &TextButton(scene, card, "GoPlayerShopButton", kCentre, vec2(-200, -140),
                                               vec2(380, 110), "去皮肤商店", kGood);
    recommend.backButton =
        &TextButton(scene, card, "BackButton", kCentre, vec2(200, -140), vec2(380, 110), "返回", kButton);
    AddAnimator(root, Controller({PopIn("UIShowRecommend", 0.3f, kLossVeil)}));
    root.SetActive(false);
    return root;
}

// Builds the loading screen and gives its loader the delay from the setup. The bar and the caption
// belong to a separate LoadingProgress component, which needs both pointers.
SceneObject& LoadingPanel(Scene& scene, SceneObject& canvas, const LevelScreensSetup& setup) {
    SceneObject& root = FullScreen(scene, "LoadSceneUI", canvas);
    Image& back = Backdrop(scene, root);
    // The veil is replaced by a fully opaque colour, so nothing of the level shows through while
    // the next scene loads.
    back.color = vec4(0.03f, 0.04f, 0.10f, 1);
    TextLabel& caption =
        ui::CreateLabel(scene, "Caption", root, kCentre, vec2(0, 60), vec2(800, 80), "加载中…", 48);
    caption.color = kMoon;
    Image& track = ui::CreateImage(scene, "Bar", root, kCentre, vec2(0, -40), vec2(800, 36),
                                   Alpha(kText, 0.2f), PanelFace(400, 18, 9));
    Image& fill = ui::CreateImage(scene, "Fill", track.object(), kCentre, vec2(0), vec2(800, 36), kTeal,
                                  PanelFace(400, 18, 9));
    fill.fillMethod = FillMethod::Horizontal;
    fill.fillAmount = 0;
    AsyncLoadScene& loader = root.AddComponent<AsyncLoadScene>();
    loader.autoConfirm = true;
    loader.delayTime = setup.loadingDelay;
    LoadingProgress& progress = root.AddComponent<LoadingProgress>();
    progress.fill = &fill;
    progress.caption = &caption;
    root.SetActive(false);
    return root;
}

} // namespace

// Entry point: makes the canvas, the audio source and the manager, then builds each screen and
// stores it in the manager's fields. The manager gets the screens' root objects, and the scene
// owns what is built here.
GamePlayUIManager& BuildLevelScreens(Scene& scene, const LevelScreensSetup& setup) {
    Canvas& canvas = ui::CreateCanvas(scene, "LevelUI");
    canvas.referenceResolution = vec2(1920, 1080);
    canvas.expand = true; // anchors hold from portrait to 21:9
    SceneObject& o = canvas.object();
    AudioSource& source = o.AddComponent<AudioSource>();
    // The source stays silent when the level starts; the manager is given it below to play sounds
    // through.
    source.playOnAwake = false;
    GamePlayUIManager& manager = o.AddComponent<GamePlayUIManager>();

    // Scene order is drawing order: later screens cover earlier ones.
    Hud hud = BuildHud(scene, o, setup);
    manager.gamePlayUI = hud.root;
    manager.gameTaskUI = &TaskPanel(scene, o, setup.hints);
    manager.gameWinUI = &WinScreen(scene, o);
    manager.gameLoseUI = &LoseScreen(scene, o, setup.lossTurnSeconds);
    manager.recommendUI = &RecommendPanel(scene, o);
    // One card at a time: the loss card steps aside while the recommendation is up.
    CardGivesWay& giveWay = manager.gameLoseUI->AddComponent<CardGivesWay>();
    // Both screens must exist before this point, and the loss screen needs a direct child named
    // Card, because the result of Find is used without a check.
    giveWay.card = manager.gameLoseUI->transform().Find("Card")->object();
    giveWay.over = manager.recommendUI;
    manager.gamePauseUI = &PauseScreen(scene, o);
    // Loading is built last, so it is drawn over every other screen, the pause card included.
    manager.loadSceneUI = &LoadingPanel(scene, o, setup);
    manager.audioSource = &source;
    return manager;
}

} // namespace nb
