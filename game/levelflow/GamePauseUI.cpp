/*
 * Connects the pause screen to the managers that do the work. Button clicks go to
 * GamePlayUIManager, the switch pictures follow AudioManager, and each frame hands the slider's
 * value on as the camera speed. The pictures are not changed by the clicks themselves but redrawn
 * when AudioManager signals a switch.
 */
#include "game/levelflow/GamePauseUI.h"

#include "engine/input/Input.h"

#include "engine/ui/Control.h"
#include "game/levelflow/GamePlayUIManager.h"
#include "game/shared/AudioManager.h"
#include "game/shared/ScreenPictures.h"

namespace nb {

namespace {

// The manager is looked up at each click, not when binding, so it may appear later or be replaced;
// while there is none, a click does nothing.
void Bind(const Ref<Button>& button, void (GamePlayUIManager::*action)()) {
    if (!button) return;
    button->onClick.AddListener([action] {
        if (GamePlayUIManager* m = GamePlayUIManager::instance.get()) (m->*action)();
    });
}

} // namespace

void GamePauseUI::OnStart() {
    Bind(mainMenuButton, &GamePlayUIManager::MainMenu);
    Bind(restartButton, &GamePlayUIManager::RestartGame);
    Bind(musicClickButton, &GamePlayUIManager::Music);
    Bind(soundClickButton, &GamePlayUIManager::Sound);
    Bind(closeButton, &GamePlayUIManager::GamePlay);
    // Drawn once by hand, as the signal connected below only reports later changes.
    ShowSwitches();
    if (AudioManager* audio = AudioManager::instance.get())
        heard.push_back(audio->switched.Connect(*this, [this] { ShowSwitches(); }));
}

void GamePauseUI::ShowSwitches() {
    AudioManager* audio = AudioManager::instance.get();
    if (!audio) return;
    auto show = [](const Ref<Button>& button, const std::vector<SpriteRef>& pictures, int value) {
        Image* image = button ? button->image() : nullptr;
        // Only the value 1 picks picture 1; anything else counts as off. A list too short for the
        // index leaves the present picture.
        size_t index = value == 1 ? 1 : 0;
        if (image && index < pictures.size()) image->sprite = pictures[index];
    };
    show(musicClickButton, musicImg, audio->music);
    show(soundClickButton, soundImg, audio->sound);
}

void GamePauseUI::OnFrame() {
    if (!GamePlayUIManager::instance) return;
    // The back key closes the pause screen again, as its close button does.
    if (Input::TakeKeyDown(Key::Escape)) {
        GamePlayUIManager::instance->GamePlay();
        return;
    }
    // Sent every frame while this runs, so a speed set elsewhere is overwritten by the slider's.
    if (cameraSpeedSlider) GamePlayUIManager::instance->SetCameraSpeed(cameraSpeedSlider->value());
}

void GamePauseUI::Describe(Fields& f) {
    f("mainMenuButton", mainMenuButton);
    f("restartButton", restartButton);
    f("musicClickButton", musicClickButton);
    f("soundClickButton", soundClickButton);
    f("cameraSpeedSlider", cameraSpeedSlider);
    f("closeButton", closeButton);
    DescribePictures(f, "musicImg", musicImg);
    DescribePictures(f, "soundImg", soundImg);
}

} // namespace nb
