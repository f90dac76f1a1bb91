#pragma once
#include <set>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Signal.h"

namespace nb {

class Animator;
class AudioSource;

// The level scene's screens: heads-up display, task panel, pause, win and loss screens, the
// recommendation panel and the loading panel. Pauses through the time scale and leaves the level.
class GamePlayUIManager final : public Component {
public:
    static inline Ref<GamePlayUIManager> instance;

    Ref<SceneObject> gamePlayUI;  // carries GamePlayUI
    Ref<SceneObject> gamePauseUI; // carries GamePauseUI and an Animator with "UIPauseUI"
    Ref<SceneObject> gameWinUI;   // carries GameWinUI; inactive at start
    Ref<SceneObject> gameLoseUI;  // carries GameLoseUI and an Animator opening in its first state
    Ref<SceneObject> loadSceneUI; // carries AsyncLoadScene
    Ref<SceneObject> gameTaskUI;  // carries an Animator with "UIShowTaskUI"
    Ref<SceneObject> recommendUI; // inactive at start
    Ref<AudioSource> audioSource; // taken from this object when waking

    void OnWake() override;
    void OnStart() override;
    void Describe(Fields& f) override;
    std::vector<std::string> ConfigurationWarnings() const override;

    void ShowTaskUI();
    void GamePause();
    void GamePlay();
    void Music();
    void Sound();
    void SetCameraSpeed(float value);
    void RestartGame() { LoadLevel(); }
    void NextLevel() { LoadLevel(); }
    void MainMenu();
    void GoPlayerShop();
    void Recommend();
    void GameWin();
    void GameLose();
    void GameWinContinue();
    void GameLoseContinue();

private:
    void PlayTune(const std::string& name);
    void LoadLevel();
    void LoadScene(const std::string& sceneName);
    Routine WaitPauseUIAnimaPlay(Ref<Animator> animators);
    void Listen();
    std::vector<Connection> heard;
    // Logs a reference the content left empty, once per name.
    bool Missing(const char* what);
};

} // namespace nb
