/*
 * Runs the level buttons and the dialog that offers to unlock a locked level. A press records its
 * level in selectLevelIndex and then either starts the game or opens the dialog through
 * MainMenuUIManager. The dialog's own component just asks for the advert; the reward comes back to
 * SelectLevelUI, which unlocks the recorded level and takes off its lock mark.
 */
#include "game/frontend/SelectLevelUI.h"

#include <string>

#include "engine/anim/Animator.h"
#include "engine/ui/Control.h"
#include "game/frontend/AdsManager.h"
#include "game/frontend/MainMenuUIManager.h"
#include "game/shared/LevelProgress.h"
#include "game/shared/Rewards.h"

namespace nb {

void SelectLevelUI::OnStart() {
    Rewards::On("UnlockLevel", *this, [this] { UnlockLevelCallBack(); });
    // Done before the loop below reads the locks, so the first level is drawn without its mark.
    LevelProgress::Unlock(0);
    if (auto* animator = GetComponent<Animator>()) animator->StartPlayback();
    if (backButton)
        backButton->onClick.AddListener([] {
            if (MainMenuUIManager::instance) MainMenuUIManager::instance->SelectLevel();
        });
    for (int j = 0; j < static_cast<int>(selectButtons.size()); ++j) {
        ShowLock(j, !LevelProgress::IsUnlocked(j));
        // The level is captured by value, so each button keeps its own number after the loop has
        // moved on.
        if (selectButtons[j]) selectButtons[j]->onClick.AddListener([this, j] { PressLevel(j); });
    }
}

void SelectLevelUI::ShowLock(int level, bool shown) {
    if (level < 0 || level >= static_cast<int>(selectButtons.size())) return;
    Button* button = selectButtons[level].get();
    // The lock mark is child 1, so a button with fewer than two children simply has none to show.
    if (button && button->object().ChildCount() > 1) button->object().Child(1).SetActive(shown);
}

void SelectLevelUI::PressLevel(int level) {
    // Recorded before the branch: both ways on read it, and so does a reward that arrives later.
    selectLevelIndex = level;
    if (LevelProgress::IsUnlocked(level))
        SelectLevel();
    else
        UnlockLevel();
}

void SelectLevelUI::SelectLevel() {
    // The choice is stored before the scene is asked for, since StartGame passes on just the
    // scene's name and not the level.
    LevelProgress::Choose(selectLevelIndex);
    if (MainMenuUIManager::instance) MainMenuUIManager::instance->StartGame("TaskMode");
}

void SelectLevelUI::UnlockLevel() {
    if (MainMenuUIManager::instance) MainMenuUIManager::instance->UnlockLevel();
}

void SelectLevelUI::UnlockLevelCallBack() {
    // Closes the dialog rather than flipping it: one closed before the reward came stays closed.
    if (MainMenuUIManager* menu = MainMenuUIManager::instance.get(); menu && menu->unlockLevelUI)
        menu->unlockLevelUI->SetActive(false);
    LevelProgress::Unlock(selectLevelIndex);
    ShowLock(selectLevelIndex, false);
}

void SelectLevelUI::Describe(Fields& f) {
    f("backButton", backButton);
    f("selectButtons", selectButtons);
    f("selectLevelIndex", selectLevelIndex);
    f.Method("UnlockLevelCallBack", [this](const Json&) {
        UnlockLevelCallBack();
        return Json();
    });
}

void UnlockLevelUI::OnStart() {
    if (backButton)
        backButton->onClick.AddListener([] {
            // UnlockLevel on the manager flips the dialog, so from the open dialog it closes it.
            if (MainMenuUIManager::instance) MainMenuUIManager::instance->UnlockLevel();
        });
    if (unlockButton) unlockButton->onClick.AddListener([this] { UnlockLevel(); });
}

void UnlockLevelUI::UnlockLevel() {
    // The reward name is the link to SelectLevelUI, which registered for it; this dialog does not
    // know which level is meant.
    if (AdsManager::instance) AdsManager::instance->WatchVideoAdGetProp("UnlockLevel");
}

void UnlockLevelUI::Describe(Fields& f) {
    f("backButton", backButton);
    f("unlockButton", unlockButton);
}

} // namespace nb
