/*
 * Wires the main menu's buttons, keeps its switch pictures in step with the audio settings and
 * handles the back key. Shops, level select and starting a game belong to MainMenuUIManager, which
 * is looked up whenever it is needed; this component itself shows only the quit card and the
 * saved-data notice. The level to play must be chosen through LevelProgress before the manager is
 * told to start.
 */
#include "game/frontend/MainMenuUI.h"

#include <functional>
#include <string>

#include "engine/core/Application.h"
#include "engine/input/Input.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Control.h"
#include "engine/ui/TextLabel.h"
#include "game/frontend/MainMenuUIManager.h"
#include "game/shared/AudioManager.h"
#include "game/shared/LevelProgress.h"
#include "game/shared/Rewards.h"
#include "game/shared/ScreenPictures.h"

namespace nb {

namespace {

// An empty reference is skipped, so a scene may leave out any of these buttons.
void Bind(const Ref<Button>& button, std::function<void()> action) {
    if (button) button->onClick.AddListener(std::move(action));
}

// Finds the manager at the click, not when binding, so it need not exist yet when OnStart runs. If
// there is none at the click, nothing happens.
void BindManager(const Ref<Button>& button, void (MainMenuUIManager::*action)()) {
    Bind(button, [action] {
        if (MainMenuUIManager* m = MainMenuUIManager::instance.get()) (m->*action)();
    });
}

// A missing button or image, or an index outside the list, leaves the present picture alone.
void SetPicture(const Ref<Button>& button, const std::vector<SpriteRef>& pictures, int index) {
    Image* image = button ? button->image() : nullptr;
    if (image && index >= 0 && index < static_cast<int>(pictures.size())) image->sprite = pictures[index];
}

} // namespace

void MainMenuUI::OnStart() {
    Rewards::On("UnlockBattleMode", *this, [this] { UnlockBattleMode(); });
    // The position in the list decides the mode: the first button starts the task mode, the second
    // the battle mode.
    if (startGameButton.size() > 0) Bind(startGameButton[0], [this] { StartTaskMode(); });
    if (startGameButton.size() > 1) Bind(startGameButton[1], [this] { StartBattleMode(); });
    BindManager(soundClickButton, &MainMenuUIManager::Sound);
    BindManager(musicClickButton, &MainMenuUIManager::Music);
    BindManager(playerShopButton, &MainMenuUIManager::ShowPlayerShop);
    BindManager(womanShopButton, &MainMenuUIManager::ShowWomanShop);
    BindManager(selectLevelButton, &MainMenuUIManager::SelectLevel);
    Bind(quitButton, [this] { ShowQuitCard(true); });
    Bind(quitCancelButton, [this] { ShowQuitCard(false); });
    Bind(quitConfirmButton, [] { Application::RequestQuit(); });
    ShowQuitCard(false);
    // The switches show what is stored, not whatever picture the scene drew them with.
    if (AudioManager* audio = AudioManager::instance.get()) {
        ShowSwitches(audio->sound, audio->music);
        // The handler reads both values afresh from the audio manager, so it serves a change of
        // either switch.
        heard.push_back(
            audio->switched.Connect(*this, [this, audio] { ShowSwitches(audio->sound, audio->music); }));
    }
    ShowStoreNotice();
}

// Closes one thing per press, frontmost first: the quit card, then an open shop or level select.
// With none of them open, it brings the quit card up.
void MainMenuUI::HandleBackKey() {
    MainMenuUIManager* manager = MainMenuUIManager::instance.get();
    if (!manager) return;
    auto shown = [](const Ref<SceneObject>& o) { return o && o->activeInHierarchy(); };
    if (shown(quitCard)) {
        if (Input::TakeKeyDown(Key::Escape)) ShowQuitCard(false);
        // Returns even when the key was not pressed, so nothing under the quit card reacts while
        // it shows.
        return;
    }
    // The key is asked for last, so it is not taken while the loading or unlock panel is up.
    if (shown(manager->loadSceneUI) || shown(manager->unlockLevelUI) || !Input::TakeKeyDown(Key::Escape))
        return;
    // Calls the same manager methods as the menu's buttons, so back from an open screen does what
    // its button would do.
    if (manager->playerShopOpen())
        manager->ShowPlayerShop();
    else if (manager->womanShopOpen())
        manager->ShowWomanShop();
    else if (manager->selectLevelOpen())
        manager->SelectLevel();
    else
        ShowQuitCard(true);
}

void MainMenuUI::ShowQuitCard(bool shown) {
    if (quitCard) quitCard->SetActive(shown);
}

void MainMenuUI::ShowStoreNotice() {
    // Leaves before TakeRecovery, so the result is not taken when there is nowhere to show it.
    if (!storeNotice) return;
    using Recovery = PreferenceStore::Recovery;
    Recovery recovery = PreferenceStore::Global().TakeRecovery();
    const char* line = recovery == Recovery::FileSetAside ? "存档读不出来了，只好从头开始，旧存档另存了一份。"
                       : recovery == Recovery::RowsDropped ? "有几项设置读不出来，已经恢复成默认的了。"
                       : recovery == Recovery::OnDefaults ? "存档暂时打不开，先用默认设置，原存档不会被覆盖。"
                                                          : "";
    if (storeNoticeText) storeNoticeText->text = line;
    // Also hides the notice when there was no recovery, however the scene left it.
    storeNotice->SetActive(recovery != Recovery::None);
}

// Only the value 1 picks the second picture; any other value picks the first.
void MainMenuUI::ShowSwitches(int sound, int music) {
    SetPicture(soundClickButton, soundImg, sound == 1 ? 1 : 0);
    SetPicture(musicClickButton, musicImg, music == 1 ? 1 : 0);
}

// Chooses the level just before the first locked one: with 1 and 2 unlocked and 3 locked, it
// chooses 2. If no level is locked, the loop chooses nothing and the earlier choice stands.
void MainMenuUI::StartTaskMode() {
    MainMenuUIManager* manager = MainMenuUIManager::instance.get();
    if (!manager) return;
    // Level 0 is always playable, so the scan never stores -1, even before level select wrote it.
    for (int k = 1; k < levelCount; ++k)
        if (!LevelProgress::IsUnlocked(k)) {
            LevelProgress::Choose(k - 1);
            break;
        }
    manager->StartGame("TaskMode");
}

// Battle mode starts with level 0 chosen, replacing any earlier choice of level.
void MainMenuUI::StartBattleMode() {
    LevelProgress::Choose(0);
    if (MainMenuUIManager* manager = MainMenuUIManager::instance.get()) manager->StartGame("BattleMode");
}

void MainMenuUI::UnlockBattleMode() {
    PreferenceStore& prefs = PreferenceStore::Global();
    prefs.SetInt("UnlockBattleMode", 1);
    // Saved at once; otherwise the unlock would depend on some later save.
    prefs.Save();
}

void MainMenuUI::Describe(Fields& f) {
    f("startGameButton", startGameButton);
    f("levelCount", levelCount);
    f("soundClickButton", soundClickButton);
    f("musicClickButton", musicClickButton);
    f("playerShopButton", playerShopButton);
    f("womanShopButton", womanShopButton);
    f("selectLevelButton", selectLevelButton);
    DescribePictures(f, "soundImg", soundImg);
    DescribePictures(f, "musicImg", musicImg);
    f("storeNotice", storeNotice);
    f("storeNoticeText", storeNoticeText);
    f("quitButton", quitButton);
    f("quitCard", quitCard);
    f("quitConfirmButton", quitConfirmButton);
    f("quitCancelButton", quitCancelButton);
    // Wraps an action that takes no arguments and gives no result; whatever arguments arrive are
    // ignored. The action is copied into the inner lambda, so it does not depend on this call's
    // locals.
    auto method = [&f](const char* name, auto action) {
        f.Method(name, [action](const Json&) {
            action();
            return Json();
        });
    };
    method("UnlockBattleMode", [this] { UnlockBattleMode(); });
    method("StartTaskMode", [this] { StartTaskMode(); });
    method("StartBattleMode", [this] { StartBattleMode(); });
}

} // namespace nb
