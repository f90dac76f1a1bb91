/*
 * Fills two rows with garment buttons and dresses the woman in what the player presses, locked
 * garments included, as a preview. What she has on show is held in currentUpBodySelect and
 * currentDownBodySelect, while the preference store holds the last choice that was allowed; the
 * two differ while a locked garment is previewed. An advert's reward unlocks the previewed garment
 * and stores it, and Back returns her to the stored choice if it is still locked. Garment numbers
 * double as child positions in the rows, so the buttons have to be created in image order.
 */
#include "game/frontend/WomanShopUI.h"

#include <string>

#include "engine/anim/Animator.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Control.h"
#include "game/frontend/AdsManager.h"
#include "game/frontend/MainMenuUIManager.h"
#include "game/shared/Rewards.h"
#include "game/shared/ScreenPictures.h"
#include "game/shared/WardrobeCatalogue.h"
#include "game/woman/ChangingClothes.h"
#include "game/woman/Mosaic.h"

namespace nb {

namespace {

// Child positions inside a garment button; child 0 is the garment's picture.
constexpr int kSelectionMark = 1, kLockMark = 2;

// The prefix and the number make one key: garment 3 of the tops is "UnlockUpBodySkin3".
std::string Key(const char* prefix, int garment) {
    return prefix + std::to_string(garment);
}

// A garment without a stored entry counts as locked.
bool Unlocked(const char* prefix, int garment) {
    return PreferenceStore::Global().GetInt(Key(prefix, garment), 0) == 1;
}

void SetShown(const Ref<Button>& button, bool shown) {
    if (button) button->object().SetActive(shown);
}

} // namespace

void WomanShopUI::OnStart() {
    Rewards::On("UnlockUpBodySkin", *this, [this] { UnlockUpBodySkinCallBack(); });
    Rewards::On("UnlockDownBodySkin", *this, [this] { UnlockDownBodySkinCallBack(); });
    PreferenceStore& prefs = PreferenceStore::Global();
    // What she wears first is hers from the start.
    const WardrobeCatalogue& wardrobe = WardrobeCatalogue::Get();
    prefs.SetInt(Key("UnlockUpBodySkin", wardrobe.firstTop()), 1);
    prefs.SetInt(Key("UnlockDownBodySkin", wardrobe.firstBottom()), 1);
    // A top is required: both a missing entry and a stored -1 are replaced by the first one.
    if (prefs.GetInt("UpBodySkinSet", -1) == -1) prefs.SetInt("UpBodySkinSet", wardrobe.firstTop());
    // Only a first visit gets the starting lower garment; one taken off (-1) stays off.
    if (!prefs.HasKey("DownBodySkinSet")) prefs.SetInt("DownBodySkinSet", wardrobe.firstBottom());
    prefs.Save();
    // Read after the defaults are written, so a first visit starts with the wardrobe's first
    // garments.
    currentUpBodySelect = prefs.GetInt("UpBodySkinSet", 0);
    currentDownBodySelect = prefs.GetInt("DownBodySkinSet", 0);
    if (auto* animator = GetComponent<Animator>()) animator->StartPlayback();
    SetShown(unlockButton1, false);
    SetShown(unlockButton2, false);

    if (backButton) backButton->onClick.AddListener([this] { Back(); });
    if (unlockButton1) unlockButton1->onClick.AddListener([this] { UnlockUpBodySkin(); });
    if (unlockButton2) unlockButton2->onClick.AddListener([this] { UnlockDownBodySkin(); });
    // The listeners above are already connected by now, so the back button works even when the
    // rows cannot be filled.
    if (!upperBody || !lowerBody || !selectButtonPre)
        return WarnOnce("the garment rows or the button template are not set");
    // Button i has to end up as child i of its row, because ShowMark finds it by that position; a
    // row that already held children would shift the marks. The lock mark is set after AddButton,
    // since the child must exist first.
    for (int i = 0; i < static_cast<int>(uppperBodyImage.size()); ++i) {
        Button* button = AddButton(uppperBodyImage[i], *upperBody);
        if (button) button->onClick.AddListener([this, i] { SelectUppperBody(i); });
        ShowMark(upperBody, i, kLockMark, !Unlocked("UnlockUpBodySkin", i));
    }
    for (int i = 0; i < static_cast<int>(lowerBodyImage.size()); ++i) {
        Button* button = AddButton(lowerBodyImage[i], *lowerBody);
        if (button) button->onClick.AddListener([this, i] { SelectLowerBody(i); });
        ShowMark(lowerBody, i, kLockMark, !Unlocked("UnlockDownBodySkin", i));
    }
    // A lower garment of -1 marks nothing: ShowMark ignores numbers outside the row.
    ShowMark(upperBody, currentUpBodySelect, kSelectionMark, true);
    ShowMark(lowerBody, currentDownBodySelect, kSelectionMark, true);
    // She wears her stored choice in the menu, as she will in the level.
    if (auto* clothes = woman ? woman->GetComponent<ChangingClothes>() : nullptr) {
        clothes->SetClothes(currentUpBodySelect);
        clothes->SetTrousers(currentDownBodySelect);
    }
}

// Adds a copy of the template to the row and puts the garment's picture on its child 0. The copy
// takes its place in the row even when it has no Button and null is returned, so later garments
// keep their numbers.
Button* WomanShopUI::AddButton(const SpriteRef& sprite, SceneObject& father) {
    SceneObject& copy = scene().Instantiate(selectButtonPre, &father.transform());
    copy.transform().SetLocalScale(glm::vec3(1));
    if (copy.ChildCount() > 0)
        if (auto* picture = copy.Child(0).GetComponent<Image>()) picture->sprite = sprite;
    return copy.GetComponent<Button>();
}

// Ignores a missing row, a garment outside it and a button without that mark, so callers may pass
// -1 for nothing worn.
void WomanShopUI::ShowMark(const Ref<SceneObject>& row, int garment, int mark, bool shown) {
    if (!row || garment < 0 || garment >= row->ChildCount()) return;
    SceneObject& button = row->Child(garment);
    if (mark < button.ChildCount()) button.Child(mark).SetActive(shown);
}

// Puts the garment on her whether or not it is unlocked, but stores it just when it is. With top 0
// stored and a locked top 3 pressed, currentUpBodySelect becomes 3, the store stays at 0 and the
// unlock button appears.
void WomanShopUI::SelectUppperBody(int n) {
    PreferenceStore& prefs = PreferenceStore::Global();
    if (Unlocked("UnlockUpBodySkin", n)) {
        SetShown(unlockButton1, false);
        prefs.SetInt("UpBodySkinSet", n);
        prefs.Save();
    } else {
        SetShown(unlockButton1, true);
    }
    // The old mark goes off before the new one goes on; in the other order, pressing the garment
    // already selected would leave it without a mark.
    if (currentUpBodySelect >= 0) ShowMark(upperBody, currentUpBodySelect, kSelectionMark, false);
    ShowMark(upperBody, n, kSelectionMark, true);
    if (auto* clothes = woman ? woman->GetComponent<ChangingClothes>() : nullptr) clothes->SetClothes(n);
    currentUpBodySelect = n;
    if (auto* mosaic = woman ? woman->GetComponent<Mosaic>() : nullptr) mosaic->OffMosaic();
}

// Unlike a top, a lower garment can be taken off by pressing it again. The selection then becomes
// -1, so a third press no longer matches it and puts the garment back on.
void WomanShopUI::SelectLowerBody(int n) {
    PreferenceStore& prefs = PreferenceStore::Global();
    auto* clothes = woman ? woman->GetComponent<ChangingClothes>() : nullptr;
    if (n == currentDownBodySelect) { // the one she wears: off it comes
        prefs.SetInt("DownBodySkinSet", -1);
        prefs.Save();
        ShowMark(lowerBody, n, kSelectionMark, false);
        if (clothes) clothes->SetTrousers(-1);
        SetShown(unlockButton2, false);
        currentDownBodySelect = -1;
        return;
    }
    if (Unlocked("UnlockDownBodySkin", n)) {
        SetShown(unlockButton2, false);
        prefs.SetInt("DownBodySkinSet", n);
        prefs.Save();
    } else {
        SetShown(unlockButton2, true);
    }
    // Here n differs from the current selection, so the two marks are on different buttons; -1
    // means there is no old mark to clear.
    if (currentDownBodySelect >= 0) ShowMark(lowerBody, currentDownBodySelect, kSelectionMark, false);
    ShowMark(lowerBody, n, kSelectionMark, true);
    if (clothes) clothes->SetTrousers(n);
    currentDownBodySelect = n;
}

void WomanShopUI::UnlockUpBodySkin() {
    // The reward name has to match the one registered in OnStart; the lower garment uses a name of
    // its own, so each reward reaches its own row.
    if (AdsManager::instance) AdsManager::instance->WatchVideoAdGetProp("UnlockUpBodySkin");
}

void WomanShopUI::UnlockDownBodySkin() {
    if (AdsManager::instance) AdsManager::instance->WatchVideoAdGetProp("UnlockDownBodySkin");
}

// The garment is already on her as a preview, so her clothes are left alone: the unlock and the
// choice are stored, and the lock mark and the unlock button go away.
void WomanShopUI::UnlockUpBodySkinCallBack() {
    if (currentUpBodySelect < 0) return;
    PreferenceStore& prefs = PreferenceStore::Global();
    prefs.SetInt(Key("UnlockUpBodySkin", currentUpBodySelect), 1);
    prefs.SetInt("UpBodySkinSet", currentUpBodySelect);
    prefs.Save();
    ShowMark(upperBody, currentUpBodySelect, kLockMark, false);
    SetShown(unlockButton1, false);
}

void WomanShopUI::UnlockDownBodySkinCallBack() {
    // Nothing on her legs: there is nothing to unlock.
    if (currentDownBodySelect < 0) return;
    PreferenceStore& prefs = PreferenceStore::Global();
    // Unlock and choice are set before one common save, so the stored garment is also an unlocked
    // one.
    prefs.SetInt(Key("UnlockDownBodySkin", currentDownBodySelect), 1);
    prefs.SetInt("DownBodySkinSet", currentDownBodySelect);
    prefs.Save();
    ShowMark(lowerBody, currentDownBodySelect, kLockMark, false);
    SetShown(unlockButton2, false);
}

// Closes the shop first and tidies her clothes afterwards, so the way back works even when there
// is no woman or no ChangingClothes on her.
void WomanShopUI::Back() {
    SetShown(unlockButton1, false);
    SetShown(unlockButton2, false);
    if (MainMenuUIManager::instance) MainMenuUIManager::instance->ShowWomanShop();
    auto* clothes = woman ? woman->GetComponent<ChangingClothes>() : nullptr;
    if (!clothes) return;
    PreferenceStore& prefs = PreferenceStore::Global();
    // A locked garment left on as a preview goes back to the stored choice.
    if (!Unlocked("UnlockUpBodySkin", clothes->clothesIndex)) {
        int stored = prefs.GetInt("UpBodySkinSet", 0);
        clothes->SetClothes(stored);
        if (currentUpBodySelect >= 0) ShowMark(upperBody, currentUpBodySelect, kSelectionMark, false);
        if (stored >= 0) ShowMark(upperBody, stored, kSelectionMark, true);
        currentUpBodySelect = stored;
    }
    if (!Unlocked("UnlockDownBodySkin", clothes->trousersIndex)) {
        // The stored choice may be -1, for a garment taken off earlier: the preview then comes
        // off, no button is marked and the selection is -1 again.
        int stored = prefs.GetInt("DownBodySkinSet", 0);
        clothes->SetTrousers(stored);
        if (currentDownBodySelect >= 0) ShowMark(lowerBody, currentDownBodySelect, kSelectionMark, false);
        if (stored >= 0) ShowMark(lowerBody, stored, kSelectionMark, true);
        currentDownBodySelect = stored;
    }
}

void WomanShopUI::Describe(Fields& f) {
    f("backButton", backButton);
    f("unlockButton1", unlockButton1);
    f("unlockButton2", unlockButton2);
    f("upperBody", upperBody);
    f("lowerBody", lowerBody);
    f("woman", woman);
    DescribePictures(f, "uppperBodyImage", uppperBodyImage);
    DescribePictures(f, "lowerBodyImage", lowerBodyImage);
    f("currentUpBodySelect", currentUpBodySelect);
    f("currentDownBodySelect", currentDownBodySelect);
    // Makes the reward callable by name, so its effect can be had without going through an advert.
    f.Method("UnlockUpBodySkinCallBack", [this](const Json&) {
        UnlockUpBodySkinCallBack();
        return Json();
    });
    f.Method("UnlockDownBodySkinCallBack", [this](const Json&) {
        UnlockDownBodySkinCallBack();
        return Json();
    });
}

} // namespace nb
