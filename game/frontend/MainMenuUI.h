#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "engine/ui/Sprite.h"

namespace nb {

class Button;
class TextLabel;

// The main menu panel: start in task or battle mode, the sound and music switches, and the ways
// into the skin shop, the wardrobe and level select.
class MainMenuUI final : public Component {
public:
    std::vector<Ref<Button>> startGameButton; // [0] task mode, [1] battle mode
    Ref<Button> soundClickButton;
    Ref<Button> musicClickButton;
    Ref<Button> playerShopButton;
    Ref<Button> womanShopButton;
    Ref<Button> selectLevelButton;
    std::vector<SpriteRef> soundImg; // [0] off, [1] on
    std::vector<SpriteRef> musicImg; // [0] off, [1] on
    // One line that tells the player the saved settings had to be reset, shown on the first menu
    // after it happened; hidden otherwise.
    Ref<SceneObject> storeNotice;
    Ref<TextLabel> storeNoticeText;
    // The way out of the game: Esc (or the pad's B) on the menu, or quitButton, shows quitCard, whose
    // quitConfirmButton quits and quitCancelButton (or Esc again) puts it away. Esc in a sub-screen
    // goes back to the menu. quitButton is only there where a game quits itself (the desktop).
    Ref<Button> quitButton;
    Ref<SceneObject> quitCard;
    Ref<Button> quitConfirmButton;
    Ref<Button> quitCancelButton;
    int levelCount = 0; // the game's task levels, as the scene read them

    void OnStart() override;
    void Describe(Fields& f) override;

    // The reward "UnlockBattleMode": stores its flag.
    void UnlockBattleMode();
    // Plays the last level of the unbroken run of unlocked levels from level 0.
    void StartTaskMode();
    void StartBattleMode();
    // Puts each switch's picture to its value (0 off, anything else than 1 counts as off).
    void ShowSwitches(int sound, int music);
    // Shows the store notice when opening the store had to reset something, once.
    void ShowStoreNotice();
    void ShowQuitCard(bool shown);
    // Esc (Android's back, the pad's B), once a frame from the menu's manager: closes the quit
    // card, or goes back from a sub-screen, or asks whether to quit.
    void HandleBackKey();

private:
    std::vector<Connection> heard;
};

} // namespace nb
