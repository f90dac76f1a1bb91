#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "game/shared/GameMode.h"

namespace nb {

class Scene;
class RenderTexture;
class SceneObject;
class MobileVisionInput;
class GamePlayUIManager;

// What the level scene hands to its screens.
struct LevelScreensSetup {
    GameMode gameMode = GameMode::Task;             // battle adds the woman's hit-point bar
    Ref<MobileVisionInput> mobileVisionInput;       // the look control the pause slider tunes
    std::shared_ptr<RenderTexture> upCameraTexture; // the close-up camera's picture
    float loadingDelay = 0.3f;                      // seconds the loading panel shows at least
    Ref<SceneObject> edgeFrom, edgeTo;              // the edge marker points from one to the other
    std::vector<std::string> hints;                 // the task panel's hint for each level, then the battle
    float lossTurnSeconds = 1;                      // the loss card waits while the view turns to her
};

// Builds the level's screens on one landscape canvas: heads-up display (joystick, action button,
// hit points, aim mark, draw ring, close-up picture, escape countdown, banner, task and pause
// buttons), task panel frame, pause, win and loss screens, recommendation and loading panels, all
// wired to a GamePlayUIManager (with its AudioSource) on the canvas object.
GamePlayUIManager& BuildLevelScreens(Scene& scene, const LevelScreensSetup& setup);

} // namespace nb
