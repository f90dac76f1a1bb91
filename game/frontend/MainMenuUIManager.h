#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"

namespace nb {

class Animator;
class AudioSource;

// The menu scene's manager: opens and closes the three sub-screens by animations played forward and
// backward (the camera flying along to the two shops), shows the unlock-level dialog, switches sound
// and music, and leaves the menu for a level through the loading panel.
class MainMenuUIManager final : public Component {
public:
    static inline Ref<MainMenuUIManager> instance;

    Ref<SceneObject> mainMenuUI;    // carries MainMenuUI and an Animator with "UIShowWomanShop"
    Ref<SceneObject> womanShopUI;   // carries WomanShopUI and an Animator with "UIWomanShop"
    Ref<SceneObject> playerShopUI;  // carries PlayerShopUI and an Animator with "UIShowPlayerShop"
    Ref<SceneObject> loadSceneUI;   // carries AsyncLoadScene; inactive until a level starts
    Ref<SceneObject> selectLevelUI; // carries SelectLevelUI and an Animator with "UIShowSelectLevel"
    Ref<SceneObject> unlockLevelUI; // carries UnlockLevelUI; shown and hidden by activation
    Ref<AudioSource> audioSource;   // the menu music, taken from this object when the scene starts
    Ref<Animator> cameraAnimator;   // the main camera's own controller, found by its tag at start

    void OnWake() override;
    void OnStart() override;
    void OnFrame() override;
    void Describe(Fields& f) override;

    void StartGame(const std::string& sceneName);
    // Each opens its sub-screen when it is closed and closes it when it is open (or opening).
    void ShowPlayerShop();
    void ShowWomanShop();
    void SelectLevel();
    void UnlockLevel();
    void Music();
    void Sound();

    bool playerShopOpen() const { return playerShopIsOpen; }
    bool womanShopOpen() const { return womanShopIsOpen; }
    bool selectLevelOpen() const { return selectLevelIsOpen; }

private:
    using Step = std::pair<Animator*, const char*>;
    void Transition(bool& open, const std::vector<Step>& steps);
    Animator* AnimatorOf(const Ref<SceneObject>& panel, const char* what);
    void ShowPanels(bool shown);

    // Whether each sub-screen is open or on its way in; a reversal starts from where it is.
    bool playerShopIsOpen = false;
    bool womanShopIsOpen = false;
    bool selectLevelIsOpen = false;
};

} // namespace nb
