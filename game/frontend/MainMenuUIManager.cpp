/*
 * Moves the menu between its main panel and three sub-screens by running animation clips forward
 * to open and backward to close, with one flag per sub-screen telling which way the next call
 * goes. Buttons on the panels reach these methods through the static instance; the sub-screen
 * methods look up their animators and hand them to Transition, which does the turning. Starting a
 * level takes another path: the panels are switched off and the loading panel's AsyncLoadScene
 * takes over. OnStart has to find the camera's animator before a shop can open, since a missing
 * one cancels the transition.
 */
#include "game/frontend/MainMenuUIManager.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/InstanceSlots.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/frontend/AsyncLoadScene.h"
#include "game/frontend/MainMenuUI.h"
#include "game/frontend/RecommendState.h"
#include "game/shared/AudioManager.h"

namespace nb {

NB_INSTANCE_SLOT(MainMenuUIManager);

void MainMenuUIManager::OnWake() {
    instance = this;
}

void MainMenuUIManager::OnStart() {
    audioSource = GetComponent<AudioSource>();
    if (audioSource) {
        audioSource->loop = true;
        if (AudioManager::instance) AudioManager::instance->PlayMusic(*audioSource, "BGM");
    }
    if (SceneObject* camera = scene().FindWithTag("MainCamera"))
        cameraAnimator = camera->GetComponent<Animator>();
    // The camera and the menu panel keep the pose the scene gives them until their first transition.
    if (cameraAnimator) cameraAnimator->StartPlayback();
    if (Animator* menu = mainMenuUI ? mainMenuUI->GetComponent<Animator>() : nullptr) menu->StartPlayback();
}

void MainMenuUIManager::OnFrame() {
    // A level's go-to-shop button asks for the skin shop once, on the next menu.
    if (RecommendState::goPlayerShop) {
        // Cleared before the shop is opened: ShowPlayerShop flips its screen, so a request left
        // standing would open and close the shop on alternate frames.
        RecommendState::goPlayerShop = false;
        ShowPlayerShop();
    }
    if (MainMenuUI* menu = mainMenuUI ? mainMenuUI->GetComponent<MainMenuUI>() : nullptr)
        menu->HandleBackKey();
}

// Gives null after one warning that names the panel; Transition takes a null animator as a reason
// to do nothing.
Animator* MainMenuUIManager::AnimatorOf(const Ref<SceneObject>& panel, const char* what) {
    Animator* animator = panel ? panel->GetComponent<Animator>() : nullptr;
    if (!animator) WarnOnce(std::string(what) + " (with an Animator) is not set");
    return animator;
}

// Flips one sub-screen. The null check runs over all steps before anything is touched, so a
// missing animator leaves the flag and the other controllers as they were instead of half a screen
// moved.
void MainMenuUIManager::Transition(bool& open, const std::vector<Step>& steps) {
    for (const Step& step : steps)
        if (!step.first) return;
    bool opening = !open;
    // Every controller turns round where it stands: an opening cut short closes from that point.
    std::vector<float> from;
    // Picks the normalized time each clip starts from. A controller already in the state goes on
    // from where it is: reversed 0.4 of the way in, it plays back from 0.4; a time of 3.2 is
    // clamped to 1. One in another state, or still held by StartPlayback, starts at the clip's
    // beginning for an opening and at its end for a closing.
    for (const auto& [animator, state] : steps) {
        AnimatorStateInfo info = animator->GetCurrentStateInfo(0);
        bool here = info.IsName(state) && !animator->inPlayback();
        from.push_back(here ? std::clamp(info.normalizedTime, 0.0f, 1.0f) : (opening ? 0.0f : 1.0f));
    }
    for (const Step& step : steps) step.first->speed = opening ? 1.0f : -1.0f;
    for (size_t i = 0; i < steps.size(); ++i) steps[i].first->Play(steps[i].second, 0, from[i]);
    open = opening;
}

// The menu panel plays "UIShowWomanShop" for all three sub-screens; what differs is the camera's
// clip and the sub-screen's own.
void MainMenuUIManager::ShowPlayerShop() {
    Transition(playerShopIsOpen, {{AnimatorOf(mainMenuUI, "mainMenuUI"), "UIShowWomanShop"},
                                  {cameraAnimator.get(), "CameraShowPlayerShop"},
                                  {AnimatorOf(playerShopUI, "playerShopUI"), "UIShowPlayerShop"}});
}

void MainMenuUIManager::ShowWomanShop() {
    Transition(womanShopIsOpen, {{AnimatorOf(mainMenuUI, "mainMenuUI"), "UIShowWomanShop"},
                                 {cameraAnimator.get(), "CameraShowWomanShop"},
                                 {AnimatorOf(womanShopUI, "womanShopUI"), "UIWomanShop"}});
}

void MainMenuUIManager::SelectLevel() {
    Transition(selectLevelIsOpen, {{AnimatorOf(mainMenuUI, "mainMenuUI"), "UIShowWomanShop"},
                                   {AnimatorOf(selectLevelUI, "selectLevelUI"), "UIShowSelectLevel"}});
}

// Goes by the dialog's own active state and keeps no flag, so the dialog may also be closed
// directly with SetActive, as the level reward does, without the next flip going the wrong way.
void MainMenuUIManager::UnlockLevel() {
    if (!unlockLevelUI) return WarnOnce("unlockLevelUI is not set");
    unlockLevelUI->SetActive(!unlockLevelUI->activeSelf());
}

// The list holds pointers to the references, so a panel that is not set is skipped. The loading
// panel and the unlock dialog are not in it and keep their state.
void MainMenuUIManager::ShowPanels(bool shown) {
    for (const Ref<SceneObject>* panel : {&mainMenuUI, &playerShopUI, &womanShopUI, &selectLevelUI})
        if (SceneObject* o = panel->get()) o->SetActive(shown);
}

void MainMenuUIManager::StartGame(const std::string& sceneName) {
    // The loader is looked up before the panels are hidden, so a missing one leaves the menu on
    // screen and usable.
    AsyncLoadScene* loader = loadSceneUI ? loadSceneUI->GetComponent<AsyncLoadScene>() : nullptr;
    if (!loader) return WarnOnce("loadSceneUI (with AsyncLoadScene) is not set");
    ShowPanels(false);
    loadSceneUI->SetActive(true);
    // A scene that does not exist: the loader has hidden its panel; give the menu back.
    if (!loader->Load(sceneName)) ShowPanels(true);
}

void MainMenuUIManager::Music() {
    AudioManager* audio = AudioManager::instance.get();
    if (!audio) return WarnOnce("there is no AudioManager");
    // Flipped first: the test below reads the new value, where 1 is on. Without an audioSource the
    // setting still changes.
    audio->FlipMusic();
    if (audioSource) {
        if (audio->music != 1)
            audioSource->Pause();
        else if (audioSource->isPaused())
            audioSource->UnPause();
        else // the menu started silent: its tune was never begun
            audio->PlayMusic(*audioSource, "BGM");
    }
}

void MainMenuUIManager::Sound() {
    AudioManager* audio = AudioManager::instance.get();
    if (!audio) return WarnOnce("there is no AudioManager");
    audio->FlipSound();
}

void MainMenuUIManager::Describe(Fields& f) {
    f("mainMenuUI", mainMenuUI);
    f("womanShopUI", womanShopUI);
    f("playerShopUI", playerShopUI);
    f("loadSceneUI", loadSceneUI);
    f("selectLevelUI", selectLevelUI);
    f("unlockLevelUI", unlockLevelUI);
    f("audioSource", audioSource);
    f("cameraAnimator", cameraAnimator);
    f("playerShopIsOpen", playerShopIsOpen);
    f("womanShopIsOpen", womanShopIsOpen);
    f("selectLevelIsOpen", selectLevelIsOpen);
    // Wraps an action without arguments or result as a callable method. The action is copied into
    // the inner lambda because the outer one's parameter is gone by the time the method is called.
    auto method = [&f](const char* name, auto action) {
        f.Method(name, [action](const Json&) {
            action();
            return Json();
        });
    };
    method("ShowPlayerShop", [this] { ShowPlayerShop(); });
    method("ShowWomanShop", [this] { ShowWomanShop(); });
    method("SelectLevel", [this] { SelectLevel(); });
    method("UnlockLevel", [this] { UnlockLevel(); });
    method("Music", [this] { Music(); });
    method("Sound", [this] { Sound(); });
    f.Method("StartGame", [this](const Json& args) {
        // The size test comes first, so args[0] is not read from an empty list.
        if (args.size() != 1 || !args[0].is_string()) throw FieldError("StartGame takes a scene name");
        StartGame(args[0].get<std::string>());
        return Json();
    });
}

} // namespace nb
