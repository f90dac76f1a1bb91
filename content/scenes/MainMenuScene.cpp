/*
 * Builds the main menu scene: a small 3D bedroom with the woman and the mosquito skins, and one
 * canvas holding the menu, the two shops, the level list, the dialogs and the loading screen. The
 * 3D parts come first because the shop panels take references to the woman and the skin models.
 * Sub-screens start outside the canvas and get a clip that slides them in, while the dialogs and
 * the loading screen start inactive. MainMenuUIManager receives the panel roots, and the quit
 * dialog is wired into MainMenuUI instead.
 */
#include "content/scenes/MainMenuScene.h"

#include <string>
#include <vector>

#include "content/player/Mosquito.h"
#include "content/ui/MenuPictures.h"
#include "content/ui/MenuWidgets.h"
#include "content/ui/ScreenWidgets.h"
#include "content/ui/Theme.h"
#include "content/woman/WomanPrefab.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/model/Model.h"
#include "engine/nav/NavAgent.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiFactory.h"
#include "game/frontend/AdsManager.h"
#include "game/frontend/AsyncLoadScene.h"
#include "game/frontend/MainMenuUI.h"
#include "game/frontend/MainMenuUIManager.h"
#include "game/frontend/PlayerShopUI.h"
#include "game/frontend/SelectLevelUI.h"
#include "game/frontend/WomanMain.h"
#include "game/frontend/WomanShopUI.h"
#include "game/player/FBXTransformController.h"
#include "game/shared/AudioManager.h"
#include "game/shared/LevelList.h"
#include "game/shared/WardrobeCatalogue.h"
#include "game/woman/ChangingClothes.h"
#include "game/woman/ChangingFace.h"
#include "game/woman/NavMeshAI.h"

namespace nb {

namespace {

using glm::vec2;
using glm::vec3;
using glm::vec4;
using namespace theme;

// Where the camera stands for each view; every view looks down -Z at her corner of the room.
const vec3 kMenuView{1.3f, 1.1f, 3.1f}, kWardrobeView{0.15f, 0.95f, 3.4f}, kShopView{2.2f, 0.88f, 0.5f};
// The yaw of 180 makes smaller x lie further right on screen. She stands at x 0.15, so she is
// right of the middle from the menu view at 1.3 and centred from the wardrobe view at 0.15. The
// table at x 2.42 falls a little left of the shop view at 2.2, clear of the shop's card on the
// right.
const vec3 kMenuLook{5, 180, 0}, kWardrobeLook{9, 180, 0}, kShopLook{6, 180, 0};
const vec3 kSkinTable{2.42f, 0, -0.3f};

// ---- user-interface pieces --------------------------------------------------------------------

Image& Icon(Scene& scene, SceneObject& parent, const std::string& name, vec2 anchor, vec2 position,
            float size, SpriteRef sprite, vec4 color = vec4(1)) {
    Image& image =
        ui::CreateImage(scene, name, parent, anchor, position, vec2(size), color, std::move(sprite));
    // Icons lie on top of buttons and panels, so they must let the pointer through or they would
    // take the click meant for what is beneath.
    image.raycastTarget = false;
    return image;
}

TextLabel& Label(Scene& scene, SceneObject& parent, const std::string& name, vec2 anchor, vec2 position,
                 vec2 size, const std::string& text, float fontSize, vec4 color = kText) {
    TextLabel& label = ui::CreateLabel(scene, name, parent, anchor, position, size, text, fontSize);
    label.color = color;
    return label;
}

// Light text straight over the room gets a dark ring: the lamp-lit wall behind it is bright.
TextLabel& Haloed(TextLabel& label) {
    label.outline = kHalo;
    return label;
}

// Makes one state per clip and names it after the clip, so clip names must be distinct within a
// call and are the names to play by. No transitions are added: the controller does not move from
// one state to another by itself, and whoever drives the animator starts the clip it wants.
Animator& AddAnimator(SceneObject& object, std::vector<std::shared_ptr<AnimationClip>> clips) {
    auto controller = std::make_shared<AnimatorController>();
    AnimatorLayer& layer = controller->AddLayer("Base");
    for (auto& clip : clips) layer.AddState(clip->name, clip);
    controller->Validate();
    return object.AddComponent<Animator>(controller);
}

// A panel's way in: from `out` to its place. Played backward, it leaves the same way.
std::shared_ptr<AnimationClip> SlideIn(const std::string& name, vec2 out, float length) {
    // The empty path aims the clip at the object that carries the animator. The last key is (0,
    // 0), the panel's resting place, so the caller should park the panel at the same `out` that it
    // passes here, or it would jump when the clip starts.
    auto clip = std::make_shared<AnimationClip>(name, length, false);
    clip->Vector2("", "RectTransform.anchoredPosition", {{0, out}, {length, vec2(0)}}, Interpolation::Smooth);
    return clip;
}

// ---- the room ---------------------------------------------------------------------------------

// Her corner of the bedroom at night (models/menuroom.glb): a plank floor, plastered walls, the
// moonlit window, the rug, her bed's foot, a lamp, and the little table where the skins are shown.
void BuildRoom(Scene& scene) {
    RenderSystem& render = scene.System<RenderSystem>();
    render.ambientColor = {0.20f, 0.19f, 0.24f};
    SceneObject& room = scene.CreateObject("Room");
    Transform* r = &room.transform();
    InstantiateModel(scene, FindModel("models/menuroom.glb").get(), "MenuRoom", r);

    SceneObject& moon = scene.CreateObject("Moonlight", r);
    moon.transform().SetEulerAngles({38, 150, 0});
    Light& moonLight = moon.AddComponent<Light>(LightType::Directional);
    moonLight.color = {0.55f, 0.62f, 0.88f};
    moonLight.intensity = 0.45f;
    moonLight.shadows = false; // no shadow pass: the menu is on screen a quarter second sooner
    auto lamp = [&](const char* name, vec3 at, vec3 color, float intensity, float range) {
        SceneObject& o = scene.CreateObject(name, r);
        o.transform().SetPosition(at);
        Light& l = o.AddComponent<Light>(LightType::Point);
        l.color = color;
        l.intensity = intensity;
        l.range = range;
    };
    lamp("Lamp", {1.5f, 1.4f, -1.0f}, {1.0f, 0.72f, 0.45f}, 1.6f, 6);
    lamp("FrontLight", {-0.4f, 2.2f, 2.4f}, {1.0f, 0.88f, 0.80f}, 1.1f, 6);
    // This comes to (2.62, 1.0, 0.4), above the table and on the camera's side of it. The range of
    // 2.5 ends about where she stands, 2.47 away in x, so changing this light affects the skins
    // and hardly her.
    lamp("TableLight", kSkinTable + vec3(0.2f, 1.0f, 0.7f), {1.0f, 0.9f, 0.8f}, 0.9f, 2.5f);
}

// Her, standing on the rug: greets and winks; the wardrobe dresses her.
SceneObject& BuildMenuWoman(Scene& scene) {
    SceneObject& woman = scene.Instantiate(BuildWoman, nullptr);
    woman.name = "WomanMain";
    woman.transform().SetPosition({0.15f, 0, 0.3f});
    woman.transform().SetEulerAngles({0, -12, 0});
    // Nothing walks her here.
    if (auto* agent = woman.GetComponent<NavAgent>()) agent->SetEnabled(false);
    // Both components are optional here, hence the null checks. They are switched off rather than
    // removed, so the prefab stays the same one the levels use.
    if (auto* walker = woman.GetComponent<NavMeshAI>()) walker->SetEnabled(false);
    WomanMain& main = woman.AddComponent<WomanMain>();
    main.changingFace = woman.GetComponent<ChangingFace>();
    // The first child is taken as her model. The check matters because Child(0) needs at least one
    // child; without one the list stays empty.
    if (woman.ChildCount() > 0) main.FBX.push_back(woman.Child(0));
    return woman;
}

// The skins on the table, one model each, under a holder that a drag turns.
std::vector<Ref<SceneObject>> BuildSkinDisplay(Scene& scene) {
    // The holder stands at table-top height, 0.76 above the floor, and enlarges by 7, so a body of
    // about 3.5 cm shows as roughly 25 cm. The models hang under it and share its turn and scale,
    // which lets one drag control serve them all.
    SceneObject& holder = scene.CreateObject("SkinDisplay");
    holder.transform().SetPosition(kSkinTable + vec3(0, 0.76f, 0));
    holder.transform().SetEulerAngles({0, 135, 0});
    holder.transform().SetLocalScale(vec3(7));
    std::vector<Ref<SceneObject>> models;
    // The count is read once into a variable because MosquitoModelCount loads and checks the skin
    // file on each call. The loop index is the skin number, so a model's place in the returned
    // list is its number. Unlike BuildMosquito, this leaves all of them active at the same spot;
    // picking the one to show is left to the list's receiver.
    for (int i = 0, count = MosquitoModelCount(); i < count; ++i)
        models.push_back(BuildMosquitoModel(scene, holder.transform(), i));
    FBXTransformController& turner = scene.CreateObject("SkinTurner").AddComponent<FBXTransformController>();
    turner.target = holder;
    turner.xLimet = {-180, 180};
    turner.yLimet = {-30, 30};
    return models;
}

// The camera and its flights to the two shops.
void BuildCamera(Scene& scene) {
    SceneObject& o = scene.CreateObject("MenuCamera");
    o.tag = "MainCamera";
    // The starting pose must equal the first key of both flights below, otherwise the view would
    // jump as a flight begins.
    o.transform().SetPosition(kMenuView);
    o.transform().SetEulerAngles(kMenuLook);
    Camera& camera = o.AddComponent<Camera>();
    camera.fieldOfView = 50;
    camera.nearClipPlane = 0.05f;
    camera.farClipPlane = 30;
    camera.backgroundColor = {0.05f, 0.05f, 0.12f, 1};
    // Both flights start from the menu view, so there is no direct path from one shop to the
    // other; played backward, a flight returns to the menu. Position and angles share the same 0.7
    // seconds and easing, so the camera arrives and finishes turning together.
    auto flight = [](const char* name, vec3 to, vec3 look) {
        auto clip = std::make_shared<AnimationClip>(name, 0.7f, false);
        clip->Position("", {{0, kMenuView}, {0.7f, to}}, Interpolation::Smooth);
        clip->Euler("", {{0, kMenuLook}, {0.7f, look}}, Interpolation::Smooth);
        return clip;
    };
    AddAnimator(o, {flight("CameraShowPlayerShop", kShopView, kShopLook),
                    flight("CameraShowWomanShop", kWardrobeView, kWardrobeLook)});
}

// ---- screens ----------------------------------------------------------------------------------

SceneObject& MainMenuPanel(Scene& scene, SceneObject& canvas) {
    SceneObject& root = FullScreen(scene, "MainMenuUI", canvas);
    MainMenuUI& menu = root.AddComponent<MainMenuUI>();
    // Only the number of levels is needed here. SelectLevelPanel loads the list again for the
    // goals it prints.
    menu.levelCount = LevelList::Load().levelCount();
    TextLabel& title =
        Label(scene, root, "Title", kTopLeft, vec2(110, -70), vec2(900, 150), "夜里的蚊子", 112, kMoon);
    title.alignment = TextAlign::MiddleLeft;
    title.bold = true;
    Haloed(title);
    Haloed(Label(scene, root, "Subtitle", kTopLeft, vec2(118, -205), vec2(900, 60), "别吵醒小姐姐……", 40))
        .alignment = TextAlign::MiddleLeft;

    const vec2 size(460, 108);
    // One column of equal buttons, spaced 130 apart from 190 down to -330. At a height of 108 that
    // leaves a gap of 22, so a taller button needs a wider step.
    auto button = [&](const char* name, float y, const char* caption, vec4 color) -> Button& {
        return TextButton(scene, root, name, kLeft, vec2(110, y), size, caption, color, ButtonShape::Pill);
    };
    menu.startGameButton = {&button("TaskModeButton", 190, "开始游戏", kMoon),
                            &button("BattleModeButton", 60, "对战模式", kRose)};
    menu.selectLevelButton = &button("SelectLevelButton", -70, "选择关卡", kTeal);
    menu.playerShopButton = &button("PlayerShopButton", -200, "皮肤商店", kTeal);
    menu.womanShopButton = &button("WomanShopButton", -330, "小姐姐换装", kTeal);

    // Index 0 is the face for off and index 1 the face for on. Music and sound share the same two
    // pictures.
    menu.soundImg = {menu::SwitchFace(false), menu::SwitchFace(true)};
    menu.musicImg = menu.soundImg;
    // Top right on a wide screen; on a narrower one she stands there, so they make a second column
    // beside the menu's buttons.
    AspectPlacement& placement = root.AddComponent<AspectPlacement>();
    // The wide placement is read from where the element stands now, so call this only after it has
    // its top-right position. The narrow one is measured from the left edge instead, which is why
    // its coordinates look unrelated to the ones used at creation.
    auto place = [&](RectTransform& rect, vec2 narrow) {
        placement.elements.push_back({&rect, {kTopRight, rect.anchoredPosition}, {kLeft, narrow}});
    };
    auto toggle = [&](const char* name, const char* caption, float x, float narrowY) -> Button& {
        TextLabel& label = Haloed(Label(scene, root, std::string(name) + "Label", kTopRight,
                                        vec2(x - 150, -50), vec2(120, 70), caption, 38));
        Button& b = ui::CreateButton(scene, name, root, kTopRight, vec2(x, -50), vec2(140, 70), "", vec4(1));
        // The switch is drawn as on until a saved setting is applied to it.
        b.image()->sprite = menu::SwitchFace(true);
        place(label.rectTransform(), vec2(640, narrowY));
        place(*b.GetComponent<RectTransform>(), vec2(780, narrowY));
        return b;
    };
    menu.musicClickButton = &toggle("MusicButton", "音乐", -380, 190);
    menu.soundClickButton = &toggle("SoundButton", "音效", -60, 80);
    Button& more = TextButton(scene, root, "MoreInfoButton", kTopRight, vec2(-60, -150), vec2(200, 80),
                              "更多", kButton, ButtonShape::Pill);
    more.object().AddComponent<MoreInfo>();
    place(*more.GetComponent<RectTransform>(), vec2(680, -40));
#if !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
    // A desktop game offers its own way out (a phone's is the system's).
    Button& quit = TextButton(scene, root, "QuitButton", kTopRight, vec2(-60, -250), vec2(200, 80),
                              "退出游戏", kButton, ButtonShape::Pill);
    // Set only in desktop builds. On Android and in the browser this button does not exist, so
    // code that uses the reference has to allow for it being unset.
    menu.quitButton = &quit;
    place(*quit.GetComponent<RectTransform>(), vec2(680, -140));
#endif

    // Shown only when the saved settings had to be reset (MainMenuUI decides).
    // Right of the buttons, above the banner strip.
    Image& notice = ui::CreateImage(scene, "StoreNotice", root, kBottom, vec2(270, 150), vec2(1000, 80),
                                    kPanel, FaceFor(vec2(1000, 80), 40));
    notice.raycastTarget = false;
    menu.storeNotice = notice.object();
    // The text is left empty because the message depends on what happened to the settings, and
    // MainMenuUI gets a pointer to fill it in.
    menu.storeNoticeText = &Label(scene, notice.object(), "Text", kCentre, vec2(0), vec2(950, 80), "", 36);
    notice.object().SetActive(false);

    // Its way out, for every sub-screen: played forward it leaves to the left.
    auto out = std::make_shared<AnimationClip>("UIShowWomanShop", 0.5f, false);
    // The shift has to exceed the widest canvas. With a height of 1080, a 21:9 screen is 2520
    // units wide, so 2700 takes the whole panel out of sight.
    out->Vector2("", "RectTransform.anchoredPosition", {{0, vec2(0)}, {0.5f, vec2(-2700, 0)}},
                 Interpolation::Smooth);
    AddAnimator(root, {out});
    return root;
}

// Takes the model list by value and moves it into the shop, so the caller gives up its copy. The
// panel starts one full slide to the right, and the clip added at the end brings it in.
SceneObject& PlayerShopPanel(Scene& scene, SceneObject& canvas, std::vector<Ref<SceneObject>> models) {
    const vec2 out(2700, 0);
    SceneObject& root = FullScreen(scene, "PlayerShopUI", canvas);
    root.GetComponent<RectTransform>()->anchoredPosition = out;
    PlayerShopUI& shop = root.AddComponent<PlayerShopUI>();
    // This list is indexed by skin number, and an attribute entry names its model by id. Match the
    // two through the id, not through the entry's place in the file.
    shop.playerFBX = std::move(models);
    shop.playerAttr = LoadMosquitoSkins();
    shop.maxHp = 200;
    shop.attack = 5;
    shop.speed = 0.02f;
    shop.smokingTime = 2;

    shop.backButton = &TextButton(scene, root, "BackButton", kTopLeft, vec2(60, -50), vec2(200, 90), "返回",
                                  kButton, ButtonShape::Pill);
    auto arrow = [&](const char* name, vec2 anchor, vec2 at, bool left) -> Button& {
        Button& b =
            TextButton(scene, root, name, anchor, at, vec2(120), "", Alpha(kPanel, 0.85f), ButtonShape::Pill);
        Icon(scene, b.object(), "Arrow", kCentre, vec2(0), 80, menu::ArrowIcon(left), kMoon);
        return b;
    };
    shop.befromButton = &arrow("BefromButton", kLeft, vec2(90, 0), true);
    shop.nextButton = &arrow("NextButton", kCentre, vec2(60, 0), false);

    SceneObject& card = Card(scene, root, kRight, vec2(-70, 0), vec2(660, 860), "皮肤商店", kMenuCardTitle);
    shop.userName = &Label(scene, card, "UserName", kTop, vec2(0, -130), vec2(600, 80), "", 52, kText);
    const char* names[] = {"生命", "攻击", "速度", "吸血"};
    const vec4 colors[] = {kRose, kMoon, kTeal, kGood};
    // The bars run in the order life, attack, speed and drawing blood, at y -250, -355, -460 and
    // -565. The shop receives only pointers to the fills, which all carry the same name, so a
    // bar's place in the list is what tells it apart; a new attribute has to keep captions,
    // colours and list in step.
    for (int i = 0; i < 4; ++i) {
        float y = -250 - 105.0f * i;
        Label(scene, card, std::string("AttrLabel") + std::to_string(i), kTop, vec2(-225, y), vec2(140, 60),
              names[i], 38);
        Image& track = ui::CreateImage(scene, "AttrBar" + std::to_string(i), card, kTop, vec2(70, y),
                                       vec2(400, 36), Alpha(kText, 0.18f), FaceFor(vec2(400, 36), 36));
        track.raycastTarget = false;
        Image& fill = ui::CreateImage(scene, "Fill", track.object(), kCentre, vec2(0), vec2(400, 36),
                                      colors[i], FaceFor(vec2(400, 36), 36));
        // The fill has the track's size and is cut off horizontally, so an amount of 1 covers the
        // track exactly and 0.5 covers half of it.
        fill.fillMethod = FillMethod::Horizontal;
        fill.raycastTarget = false;
        shop.playerAttrSlider.push_back(&fill);
    }
    // Three pictures of one shape, told apart by colour; the caption follows the picture.
    auto tinted = [](const std::string& name, vec4 color) {
        // Copies the face before painting it, because the tint is written into the pixels and must
        // not reach other users of the same panel picture.
        auto sprite = std::make_shared<Sprite>(*PanelFace(240, 60, 30));
        sprite->name = name;
        // Four bytes make a pixel: the first three are scaled and the fourth, the alpha, is left
        // alone so the rounded outline survives. With a factor of 0.78 a byte of 255 becomes 198,
        // the fraction being cut off. Factors must stay between 0 and 1, or the result would not
        // fit in a byte.
        for (size_t p = 0; p < sprite->rgba.size(); p += 4)
            for (int c = 0; c < 3; ++c)
                sprite->rgba[p + c] = static_cast<uint8_t>(sprite->rgba[p + c] * color[c]);
        RegisterSprite(sprite);
        return SpriteRef(sprite);
    };
    // A picture already known under this name wins, and the tinted panel is only the fallback. The
    // name given to the fallback has to stay equal to the one looked up, since the caption table
    // further down uses it as well.
    shop.selectImg =
        FindSprite("ui/skinSelect") ? FindSprite("ui/skinSelect") : tinted("ui/skinSelect", kGood);
    shop.unlockImg =
        FindSprite("ui/skinUnlock") ? FindSprite("ui/skinUnlock") : tinted("ui/skinUnlock", kMoon);
    shop.useImg = FindSprite("ui/skinInUse") ? FindSprite("ui/skinInUse")
                                             : tinted("ui/skinInUse", vec4(0.78f, 0.80f, 0.88f, 1));
    Button& select =
        ui::CreateButton(scene, "SelectButton", card, kBottom, vec2(0, 60), vec2(480, 120), "使用", vec4(1));
    select.image()->sprite = shop.selectImg;
    // Relies on the button's text being its first child, as the level buttons do too.
    TextLabel* caption = select.object().Child(0).GetComponent<TextLabel>();
    caption->color = kInk;
    caption->fontSize = 46;
    PictureCaption& follow = select.object().AddComponent<PictureCaption>();
    follow.picture = select.image();
    follow.caption = caption;
    // Keyed by sprite name: the captions say use, watch an advert to unlock, and in use. Renaming
    // a picture above without changing its key here would leave its caption unmatched.
    follow.captions = {
        {"ui/skinSelect", "使用"}, {"ui/skinUnlock", "看广告解锁"}, {"ui/skinInUse", "使用中"}};
    shop.selectButton = &select;
    Label(scene, card, "Hint", kBottom, vec2(0, 200), vec2(600, 50), "拖动画面可以转动蚊子", 30,
          Alpha(kText, 0.75f));

    AddAnimator(root, {SlideIn("UIShowPlayerShop", out, 0.5f)});
    return root;
}

// One garment button: its picture, the selection frame and the lock mark, in that child order.
SceneObject& GarmentButton(Scene& scene, Transform* parent) {
    // Called with a row, it adds to that row; with a null parent it first creates a holder of its
    // own, so the button has somewhere to live in either case.
    SceneObject& row = parent ? parent->object() : scene.CreateObject("Garments");
    // Named by its place in the row, which is its garment's number.
    std::string name = "Garment" + std::to_string(row.ChildCount());
    // The position is left at zero because the row's LayoutGroup places its children.
    Button& button =
        ui::CreateButton(scene, name, row, kTopLeft, vec2(0), vec2(104), "", Alpha(kText, 0.92f));
    button.image()->sprite = PanelFace(52, 52, 12);
    // The picture has no sprite yet; it is set once it is known which garment the button stands
    // for.
    Icon(scene, button.object(), "Picture", kCentre, vec2(0), 88, nullptr);
    // At 112 the frame is wider than the 104 button and shows 4 units on each side. It starts
    // hidden, since a new button is not selected.
    Icon(scene, button.object(), "Selected", kCentre, vec2(0), 112, menu::SelectionFrame())
        .object()
        .SetActive(false);
    // With anchor and pivot both at the top-right corner, the offset of 6 pushes the lock slightly
    // outside the button's corner, where it hides less of the garment.
    Image& lock = Icon(scene, button.object(), "Lock", {1, 1}, vec2(6, 6), 44, menu::LockIcon());
    lock.rectTransform().pivot = vec2(1, 1);
    return button.object();
}

// The wardrobe button's drawing for a garment's picture name in the catalogue (which checked it).
menu::GarmentShape GarmentPicture(const std::string& picture) {
    using Shape = menu::GarmentShape;
    static const std::pair<const char*, Shape> pictures[] = {
        {"tank", Shape::Tank},        {"shortSleeve", Shape::ShortSleeve}, {"longSleeve", Shape::LongSleeve},
        {"towel", Shape::Towel},      {"shorts", Shape::Shorts},           {"skirt", Shape::Skirt},
        {"trousers", Shape::Trousers}};
    for (const auto& [name, shape] : pictures)
        if (picture == name) return shape;
    // A name outside the table still gets a drawing, so a new kind of garment needs its own entry
    // above or it will look like a short-sleeved top.
    return Shape::ShortSleeve;
}

// Takes the colour from the first renderer found under the garment, inactive ones included,
// because clothes she is not wearing may be switched off. A missing garment, renderer or material
// gives a light grey, so the icon can still be drawn.
vec3 GarmentColor(const Ref<SceneObject>& garment) {
    if (garment)
        if (auto* renderer = garment->GetComponentInChildren<MeshRenderer>(true))
            if (Material* m = renderer->sharedMaterial()) return vec3(m->color);
    return vec3(0.8f);
}

SceneObject& WomanShopPanel(Scene& scene, SceneObject& canvas, SceneObject& woman) {
    const vec2 out(0, -1800); // below the screen at any shape, 4:3 included
    SceneObject& root = FullScreen(scene, "WomanShopUI", canvas);
    root.GetComponent<RectTransform>()->anchoredPosition = out;
    WomanShopUI& wardrobe = root.AddComponent<WomanShopUI>();
    wardrobe.woman = woman;
    wardrobe.backButton = &TextButton(scene, root, "BackButton", kTopLeft, vec2(60, -50), vec2(200, 90),
                                      "返回", kButton, ButtonShape::Pill);

    // Clear of the banner advert's strip along the bottom edge.
    SceneObject& card = Card(scene, root, kBottom, vec2(0, 130), vec2(1800, 330), "", kMenuCardTitle);
    Label(scene, card, "UpperTitle", kTopLeft, vec2(40, -30), vec2(120, 104), "上衣", 40, kMoon);
    Label(scene, card, "LowerTitle", kTopLeft, vec2(40, -180), vec2(120, 104), "下装", 40, kMoon);
    auto row = [&](const char* name, float y) -> SceneObject& {
        // A row is 1600 wide. Buttons of 104 with a spacing of 10 let 14 fit (1586), while a
        // fifteenth would need 1700.
        RectTransform& rect = ui::CreateRect(scene, name, card, kTopLeft, vec2(170, y), vec2(1600, 110));
        LayoutGroup& layout = rect.object().AddComponent<LayoutGroup>();
        layout.vertical = false;
        layout.spacing = 10;
        return rect.object();
    };
    wardrobe.upperBody = &row("UpperBody", -30);
    wardrobe.lowerBody = &row("LowerBody", -180);
    // The function itself is handed over, not a finished button, so garment buttons are made on
    // demand and a row is empty at this point.
    wardrobe.selectButtonPre = GarmentButton;

    // Without this component she has no garments to picture, and both image lists stay empty.
    if (auto* clothes = woman.GetComponent<ChangingClothes>()) {
        const WardrobeCatalogue& catalogue = WardrobeCatalogue::Get();
        auto pictures = [](const std::vector<Garment>& garments, const std::vector<Ref<SceneObject>>& worn) {
            std::vector<SpriteRef> out;
            // Entry i of the catalogue and entry i of her garments must be the same piece: the
            // first gives the name and shape, the second the colour. The loop stops at the shorter
            // list, so seven entries against five garments give five icons.
            for (size_t i = 0; i < garments.size() && i < worn.size(); ++i)
                out.push_back(menu::GarmentIcon(garments[i].name, GarmentPicture(garments[i].picture),
                                                GarmentColor(worn[i])));
            return out;
        };
        wardrobe.uppperBodyImage = pictures(catalogue.tops, clothes->clothes);
        wardrobe.lowerBodyImage = pictures(catalogue.bottoms, clothes->trousers);
    }
    auto unlock = [&](const char* name, float y, const char* caption) -> Button& {
        Button& b = TextButton(scene, root, name, kRight, vec2(-60, y), vec2(440, 100), caption, kMoon,
                               ButtonShape::Pill);
        Icon(scene, b.object(), "Play", kLeft, vec2(22, 0), 54, menu::PlayIcon(), kInk);
        return b;
    };
    wardrobe.unlockButton1 = &unlock("UnlockUpperButton", 200, "看广告解锁上衣");
    wardrobe.unlockButton2 = &unlock("UnlockLowerButton", 80, "看广告解锁下装");
    Haloed(Label(scene, root, "Hint", kBottom, vec2(0, 500), vec2(900, 60),
                 "点一下衣服试穿；再点一次穿着的下装可以脱下", 32));

    AddAnimator(root, {SlideIn("UIWomanShop", out, 0.5f)});
    return root;
}

SceneObject& SelectLevelPanel(Scene& scene, SceneObject& canvas) {
    const vec2 out(0, -1800); // below the screen at any shape, 4:3 included
    SceneObject& root = FullScreen(scene, "SelectLevelUI", canvas);
    root.GetComponent<RectTransform>()->anchoredPosition = out;
    Image& shade = ui::CreateImage(scene, "Backdrop", root, kCentre, vec2(0), vec2(0), kBackdrop);
    // The image is created with size zero and takes its real size from stretching over the whole
    // panel.
    shade.rectTransform().Stretch();
    SelectLevelUI& select = root.AddComponent<SelectLevelUI>();
    SceneObject& card = Card(scene, root, kCentre, vec2(0), vec2(1400, 800), "选择关卡", kMenuCardTitle);
    select.backButton = &TextButton(scene, card, "BackButton", kTopLeft, vec2(40, -30), vec2(180, 84), "返回",
                                    kButton, ButtonShape::Pill);
    const LevelList levels = LevelList::Load();
    const vec2 size(400, 250);
    for (int j = 0; j < levels.levelCount(); ++j) {
        // Three columns at x -440, 0 and 440, with rows 290 apart. Level index 4 gives column 0
        // and row 1, so (0, -200), and the button then sits 40 lower at (0, -240). A third row
        // would be centred at -530, past the card's lower edge at -400, so the card has room for
        // six levels.
        vec2 at((j % 3 - 1) * 440.0f, 90 - (j / 3) * 290.0f);
        Button& b = TextButton(scene, card, "Level" + std::to_string(j), kCentre, at - vec2(0, 40), size,
                               "第" + std::to_string(j + 1) + "关", kTeal, ButtonShape::Pill);
        RectTransform* caption = b.object().Child(0).GetComponent<RectTransform>();
        // Lifts the caption's lower edge to 45 percent of the button's height, which keeps the
        // foot free for the goal text.
        caption->anchorMin = {0, 0.45f};
        caption->GetComponent<TextLabel>()->fontSize = 56;
        // Child 1: the lock mark, a muted face over the button with the lock and the level's texts
        // again in moonlight, so a locked level reads as well as an open one.
        Image& veil = ui::CreateImage(scene, "Lock", b.object(), kCentre, vec2(0), size, kLockedLevel,
                                      FaceFor(size, 60));
        veil.raycastTarget = false;
        Image& lock = Icon(scene, veil.object(), "Icon", kTopRight, vec2(-18, -14), 80, menu::LockIcon());
        lock.rectTransform().pivot = vec2(1, 1);
        // The caption is copied as it stands now, so a later change to the button's text would
        // have to be made here as well.
        TextLabel& lockedName = Label(scene, veil.object(), "Text", kCentre, vec2(0, 40), vec2(380, 110),
                                      caption->GetComponent<TextLabel>()->text, 56, kText);
        lockedName.bold = true;
        // The goal is drawn twice, at the same height. The caption's lower edge is 0.45 * 250 =
        // 112.5 above the button's foot, so 30 - 112.5 = -82.5 from there lands 30 above the foot,
        // where the locked copy is. A level with an empty goal gets neither.
        if (const std::string& text = levels.levels[size_t(j)].goal; !text.empty()) {
            // Under the caption, so the lock's face covers it too; at the button's foot.
            Label(scene, caption->object(), "Goal", kBottom, vec2(0, 30 - size.y * 0.45f), vec2(380, 60),
                  text, 34, kInk);
            Label(scene, veil.object(), "Goal", kBottom, vec2(0, 30), vec2(380, 60), text, 34,
                  Alpha(kText, 0.9f));
        }
        // The place in this list is the zero-based level index, one less than the number in the
        // caption.
        select.selectButtons.push_back(&b);
    }
    AddAnimator(root, {SlideIn("UIShowSelectLevel", out, 0.45f)});
    return root;
}

SceneObject& UnlockLevelDialog(Scene& scene, SceneObject& canvas) {
    SceneObject& root = FullScreen(scene, "UnlockLevelUI", canvas);
    // Unlike the decorative images, this one keeps its raycast target on, so it catches presses
    // aimed at the level list behind the dialog.
    Image& shade =
        ui::CreateImage(scene, "Backdrop", root, kCentre, vec2(0), vec2(0), Alpha(kBackdrop, 0.75f));
    shade.rectTransform().Stretch();
    UnlockLevelUI& dialog = root.AddComponent<UnlockLevelUI>();
    SceneObject& card = Card(scene, root, kCentre, vec2(0), vec2(900, 520), "解锁关卡", kMenuCardTitle);
    Icon(scene, card, "Lock", kCentre, vec2(0, 80), 120, menu::LockIcon());
    Label(scene, card, "Text", kCentre, vec2(0, -30), vec2(800, 70), "看一段广告，就能解锁这一关", 40);
    dialog.unlockButton = &TextButton(scene, card, "UnlockButton", kBottom, vec2(-200, 70), vec2(360, 100),
                                      "看广告解锁", kMoon, ButtonShape::Pill);
    dialog.backButton = &TextButton(scene, card, "BackButton", kBottom, vec2(200, 70), vec2(300, 100), "返回",
                                    kButton, ButtonShape::Pill);
    // Hidden only after its children and references are complete, so showing it later takes no
    // more than activating the root.
    root.SetActive(false);
    return root;
}

// Over everything: asked on Esc (or the quit button) before the game closes.
void QuitDialog(Scene& scene, SceneObject& canvas, MainMenuUI& menu) {
    // Returns nothing because MainMenuUI, not the screen manager, owns this dialog: it receives
    // both buttons and the root to show and hide. It is built on platforms without a quit button
    // too, since Esc can ask for it.
    SceneObject& root = FullScreen(scene, "QuitUI", canvas);
    Image& shade =
        ui::CreateImage(scene, "Backdrop", root, kCentre, vec2(0), vec2(0), Alpha(kBackdrop, 0.75f));
    shade.rectTransform().Stretch();
    SceneObject& card = Card(scene, root, kCentre, vec2(0), vec2(800, 420), "退出游戏", kMenuCardTitle);
    Label(scene, card, "Text", kCentre, vec2(0, 10), vec2(700, 70), "小姐姐还在等你，真的要走吗？", 40);
    // 取消 first: a pad's focus starts there, so two presses of A do not quit by chance.
    menu.quitCancelButton = &TextButton(scene, card, "CancelButton", kBottom, vec2(170, 60), vec2(300, 100),
                                        "取消", kButton, ButtonShape::Pill);
    menu.quitConfirmButton = &TextButton(scene, card, "QuitButton", kBottom, vec2(-170, 60), vec2(300, 100),
                                         "退出游戏", kRose, ButtonShape::Pill);
    menu.quitCard = root;
    root.SetActive(false);
}

SceneObject& LoadingPanel(Scene& scene, SceneObject& canvas) {
    SceneObject& root = FullScreen(scene, "LoadSceneUI", canvas);
    // Fully opaque, unlike the dialogs' backdrops, so the menu does not show through while a level
    // loads.
    Image& back =
        ui::CreateImage(scene, "Backdrop", root, kCentre, vec2(0), vec2(0), vec4(0.03f, 0.04f, 0.10f, 1));
    back.rectTransform().Stretch();
    TextLabel& caption =
        Label(scene, root, "Caption", kCentre, vec2(0, 60), vec2(800, 80), "加载中…", 48, kMoon);
    Image& track = ui::CreateImage(scene, "Bar", root, kCentre, vec2(0, -40), vec2(800, 36),
                                   Alpha(kText, 0.2f), FaceFor(vec2(800, 36), 36));
    Image& fill = ui::CreateImage(scene, "Fill", track.object(), kCentre, vec2(0), vec2(800, 36), kTeal,
                                  FaceFor(vec2(800, 36), 36));
    fill.fillMethod = FillMethod::Horizontal;
    // Starts empty, so the first frame of a load does not flash a full bar. LoadingProgress below
    // gets this fill and the caption to keep them up to date.
    fill.fillAmount = 0;
    AsyncLoadScene& loader = root.AddComponent<AsyncLoadScene>();
    loader.autoConfirm = true;
    loader.delayTime = 0.3f;
    LoadingProgress& progress = root.AddComponent<LoadingProgress>();
    progress.fill = &fill;
    progress.caption = &caption;
    // It has to start inactive: its activation is also what BuildMainMenu ties the interstitial
    // advert to.
    root.SetActive(false);
    return root;
}

} // namespace

void BuildMainMenu(Scene& scene) {
    scene.CreateObject("AudioManager").AddComponent<AudioManager>();
    BuildRoom(scene);
    BuildCamera(scene);
    SceneObject& woman = BuildMenuWoman(scene);
    // The models must exist before the shop panel is built. The list is moved into that panel
    // further down, so do not use it afterwards.
    std::vector<Ref<SceneObject>> skins = BuildSkinDisplay(scene);

    Canvas& canvas = ui::CreateCanvas(scene, "MenuUI");
    canvas.referenceResolution = vec2(1920, 1080);
    // Matches the scale to the height, so the layout keeps its 1080 units of height on wide
    // screens and gains width instead.
    canvas.matchWidthOrHeight = 1;
    canvas.expand = true; // the whole layout fits from 4:3 to 21:9, anchors holding at the edges
    SceneObject& ui = canvas.object();
    SceneObject& hub = scene.CreateObject("MainMenu");
    AudioSource& music = hub.AddComponent<AudioSource>();
    music.playOnAwake = false;
    MainMenuUIManager& manager = hub.AddComponent<MainMenuUIManager>();
    // Drawing order is scene order: the dialog and the loading panel cover the rest.
    manager.mainMenuUI = MainMenuPanel(scene, ui);
    manager.playerShopUI = PlayerShopPanel(scene, ui, std::move(skins));
    manager.womanShopUI = WomanShopPanel(scene, ui, woman);
    manager.selectLevelUI = SelectLevelPanel(scene, ui);
    manager.unlockLevelUI = UnlockLevelDialog(scene, ui);
    manager.loadSceneUI = LoadingPanel(scene, ui);
    // Built last so that it draws over the other panels, the loading screen included. It needs the
    // MainMenuUI component, so the main menu's panel must already be stored in the manager.
    QuitDialog(scene, ui, *manager.mainMenuUI->GetComponent<MainMenuUI>());

    // Comes after the panels because its table refers to their roots. Adverts are tied to a panel
    // becoming active, so replacing a root object means updating the table as well.
    AdsManager& ads = scene.CreateObject("AdsManager").AddComponent<AdsManager>();
    // A banner under the menu whenever it is shown, and an interstitial while a level loads.
    ads.showAdOnActivation = {{manager.mainMenuUI, OnActivationAdType::Banner},
                              {manager.loadSceneUI, OnActivationAdType::Interstitial}};
}

} // namespace nb
