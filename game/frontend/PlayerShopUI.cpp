/*
 * Shows one skin at a time and lets the player page through them, put one in use or ask for an
 * advert to unlock it. The index is the shared state: paging changes it, and the model, the button
 * and the attribute bars are then redrawn from it. Which skins are unlocked and which is in use
 * live in the preference store, and UpdateButton reads them afresh on each call. An unlock runs
 * from the button to the advert manager and comes back through the reward registered in OnStart,
 * which also puts the skin in use.
 */
#include "game/frontend/PlayerShopUI.h"

#include <algorithm>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Control.h"
#include "engine/ui/TextLabel.h"
#include "game/frontend/AdsManager.h"
#include "game/frontend/MainMenuUIManager.h"
#include "game/shared/Rewards.h"

namespace nb {

namespace {

// Skin 2 has the key "UnlockPlayerSkin2"; the value 1 means unlocked, and a missing entry reads as
// locked.
std::string UnlockKey(int skin) {
    return "UnlockPlayerSkin" + std::to_string(skin);
}

// A bar the scene does not supply is skipped, and a value above its scale shows as a full bar.
void SetFill(const std::vector<Ref<Image>>& bars, size_t bar, float fill) {
    if (bar < bars.size() && bars[bar]) bars[bar]->fillAmount = std::clamp(fill, 0.0f, 1.0f);
}

// 150 hit points on a scale of 200 give 0.75; a scale of zero or less gives an empty bar instead
// of a division by zero.
float Ratio(float value, float scale) {
    return scale > 0 ? value / scale : 0;
}

} // namespace

void PlayerShopUI::OnStart() {
    if (backButton)
        backButton->onClick.AddListener([] {
            // ShowPlayerShop flips the screen, so calling it from the open shop closes it.
            if (MainMenuUIManager::instance) MainMenuUIManager::instance->ShowPlayerShop();
        });
    if (befromButton) befromButton->onClick.AddListener([this] { Beform(); });
    if (nextButton) nextButton->onClick.AddListener([this] { Next(); });
    Rewards::On("UnlockPlayerSkin", *this, [this] { UnlockCallBack(); });
    animator = GetComponent<Animator>();
    if (animator) animator->StartPlayback();
    PreferenceStore& prefs = PreferenceStore::Global();
    // The first skin is marked as unlocked before the button is drawn, so a new player does not
    // find it locked.
    prefs.SetInt(UnlockKey(0), 1);
    prefs.Save();
    index = prefs.GetInt("PlayerSkinSet", 0);
    // A stored skin that this shop does not hold shows the first one.
    if (index < 0 || index >= SkinCount()) index = 0;
    UpdateSkin(index);
    UpdateButton();
    UpdateAttr();
}

// Hides all the models before showing one, so it need not know which was active. A skin out of
// range leaves none on show.
void PlayerShopUI::UpdateSkin(int skin) {
    for (const Ref<SceneObject>& model : playerFBX)
        if (model) model->SetActive(false);
    if (skin >= 0 && skin < SkinCount() && playerFBX[skin]) playerFBX[skin]->SetActive(true);
}

void PlayerShopUI::UpdateButton() {
    if (!selectButton) return;
    PreferenceStore& prefs = PreferenceStore::Global();
    Image* picture = selectButton->image();
    bool unlocked = prefs.GetInt(UnlockKey(index), 0) == 1;
    if (picture) picture->sprite = unlocked ? selectImg : unlockImg;
    // The old listener goes before a new one is added; otherwise paging would pile them up and one
    // press would run several actions, for skins that may no longer be on show.
    selectButton->onClick.RemoveAllListeners();
    if (unlocked)
        selectButton->onClick.AddListener([this] { Use(); });
    else
        selectButton->onClick.AddListener([this] { Unlock(); });
    // In use wins over both: nothing to do.
    if (index == prefs.GetInt("PlayerSkinSet", 0)) {
        if (picture) picture->sprite = useImg;
        selectButton->onClick.RemoveAllListeners();
    }
}

// With a scale of 2, a draw time of 4 or less gives 1, 6 gives 2 / (6 - 2) = 0.5 and 10 gives
// 0.25. The curve meets the full bar without a jump at twice the scale, and the early returns keep
// the divisor above zero.
float PlayerShopUI::DrawTimeFill(float drawTime, float scale) {
    if (scale <= 0) return 0;
    if (drawTime <= 2 * scale) return 1;
    return std::clamp(scale / (drawTime - scale), 0.0f, 1.0f);
}

void PlayerShopUI::UpdateAttr() {
    // A skin without an attribute entry leaves the bars and the name as they were.
    if (index < 0 || index >= static_cast<int>(playerAttr.size())) return;
    const PlayerAttr& p = playerAttr[index];
    SetFill(playerAttrSlider, 0, Ratio(static_cast<float>(p.maxHp), maxHp));
    SetFill(playerAttrSlider, 1, Ratio(static_cast<float>(p.attack), attack));
    SetFill(playerAttrSlider, 2, Ratio(p.speed, speed));
    SetFill(playerAttrSlider, 3, DrawTimeFill(p.smokingTime, smokingTime));
    if (userName) userName->text = p.name;
}

// Wraps round: with three skins, index 2 goes to 0. The early return matters for an empty shop,
// where index 0 would have no model behind it.
void PlayerShopUI::Next() {
    if (SkinCount() == 0) return;
    index = index + 1 >= SkinCount() ? 0 : index + 1;
    UpdateButton();
    UpdateAttr();
    UpdateSkin(index);
}

void PlayerShopUI::Beform() {
    if (SkinCount() == 0) return;
    // Wraps the other way: with three skins, index 0 goes to 2.
    index = index <= 0 ? SkinCount() - 1 : index - 1;
    UpdateButton();
    UpdateAttr();
    UpdateSkin(index);
}

void PlayerShopUI::Use() {
    PreferenceStore& prefs = PreferenceStore::Global();
    prefs.SetInt("PlayerSkinSet", index);
    prefs.Save();
    // Redrawn after the store is written, because UpdateButton compares index with the stored skin
    // to show it as in use.
    UpdateButton();
}

void PlayerShopUI::Unlock() {
    // Must be the same reward name that OnStart registers, or the unlock would not come back here.
    if (AdsManager::instance) AdsManager::instance->WatchVideoAdGetProp("UnlockPlayerSkin");
}

void PlayerShopUI::UnlockCallBack() {
    // Not saved here: Use saves right after, which writes the unlock and the choice together.
    PreferenceStore::Global().SetInt(UnlockKey(index), 1);
    Use();
}

void PlayerShopUI::Describe(Fields& f) {
    f("backButton", backButton);
    f("befromButton", befromButton);
    f("nextButton", nextButton);
    f("selectButton", selectButton);
    auto picture = [&f](const char* name, SpriteRef& sprite) {
        f.Property(
            name, [&sprite] { return sprite ? sprite->name : std::string(); },
            [&sprite](const std::string& named) {
                // An empty name clears the picture. An unknown one throws before the assignment,
                // so the old picture stays.
                SpriteRef found = named.empty() ? nullptr : FindSprite(named);
                if (!named.empty() && !found) throw FieldError("no picture named \"" + named + "\"");
                sprite = found;
            });
    };
    picture("selectImg", selectImg);
    picture("unlockImg", unlockImg);
    picture("useImg", useImg);
    f("playerFBX", playerFBX);
    f("index", index);
    f("animator", animator);
    f("maxHp", maxHp);
    f("attack", attack);
    f("speed", speed);
    f("smokingTime", smokingTime);
    f("userName", userName);
    f("playerAttrSlider", playerAttrSlider);
    f("playerAttr", playerAttr);
    // Derived from the picture on the button rather than from the store, so it tells what the
    // player sees. It is empty when there is no button or its picture is none of the three.
    f.Property(
        "buttonState",
        [this]() -> std::string {
            Image* picture = selectButton ? selectButton->image() : nullptr;
            SpriteRef shown = picture ? picture->sprite : nullptr;
            if (shown && shown == useImg) return "in use";
            if (shown && shown == selectImg) return "unlocked";
            if (shown && shown == unlockImg) return "locked";
            return "";
        },
        [](const std::string&) { throw FieldError("buttonState is read only"); });
    f.Method("UnlockCallBack", [this](const Json&) {
        UnlockCallBack();
        return Json();
    });
}

} // namespace nb
