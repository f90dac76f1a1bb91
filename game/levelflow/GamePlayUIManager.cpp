/*
 * Switches between the level's screens and carries out what their buttons ask for. Listen connects
 * the news from the game, the tasks, the recommendation panel and the window focus once at start,
 * and the handlers work on the same screen references as the buttons' methods. A pause goes
 * through the global time scale: GamePause opens its screen and a routine then stops time, while
 * GamePlay and LoadScene set it running again. Restart, next level, main menu and shop all leave
 * through LoadScene. The one audio source carries both the task chime and the end tunes, so
 * PlayTune has to settle which of them is heard.
 */
#include "game/levelflow/GamePlayUIManager.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/InstanceSlots.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Control.h"
#include "game/frontend/AsyncLoadScene.h"
#include "game/frontend/RecommendState.h"
#include "game/frontend/RecommendUI.h"
#include "game/levelflow/GameManager.h"
#include "game/levelflow/GamePlayUI.h"
#include "game/player/MobileVisionInput.h"
#include "game/shared/AudioManager.h"
#include "game/tasks/TaskManager.h"
#include "game/tasks/TaskUI.h"

namespace nb {

NB_INSTANCE_SLOT(GamePlayUIManager);

namespace {

// An empty reference is passed over in silence, so a screen that is not set does not keep the
// others from being switched.
void SetShown(const Ref<SceneObject>& object, bool shown) {
    if (SceneObject* o = object.get()) o->SetActive(shown);
}

} // namespace

bool GamePlayUIManager::Missing(const char* what) {
    WarnOnce(std::string(what) + " is not set");
    return true;
}

void GamePlayUIManager::OnWake() {
    instance = this;
    audioSource = GetComponent<AudioSource>();
}

void GamePlayUIManager::OnStart() {
    // The task panel's close button toggles it through here, like the heads-up task button.
    TaskUI* panel = gameTaskUI ? gameTaskUI->GetComponent<TaskUI>() : nullptr;
    if (panel && panel->closeButton) panel->closeButton->onClick.AddListener([this] { ShowTaskUI(); });
    Listen();
}

// The level's news that these screens show: its end, a task done, and the
// recommendation panel's buttons.
void GamePlayUIManager::Listen() {
    // An instance that is not there yet is skipped and not looked for again, since OnStart calls
    // this once. GameManager and TaskManager must therefore have set theirs before then.
    if (GameManager* game = GameManager::instance.get()) {
        heard.push_back(game->levelWon.Connect(*this, [this] { GameWin(); }));
        heard.push_back(game->levelLost.Connect(*this, [this] { GameLose(); }));
    }
    if (TaskManager* tasks = TaskManager::instance.get())
        heard.push_back(tasks->taskDone.Connect(*this, [this](const std::string&) {
            if (AudioManager::instance && audioSource)
                AudioManager::instance->PlayMusic(*audioSource, "TaskOk");
        }));
    // A player who turns away finds the game paused, as after Esc; the end screens stay as they are.
    heard.push_back(Application::focusLost().Connect(*this, [this] {
        // An open task panel or pause screen has already hidden the heads-up display, so losing
        // the focus there does not start a second pause.
        if (gamePlayUI && gamePlayUI->activeInHierarchy()) GamePause();
    }));
    if (RecommendUI* panel = recommendUI ? recommendUI->GetComponent<RecommendUI>() : nullptr) {
        heard.push_back(panel->backPressed.Connect(*this, [this] { Recommend(); }));
        heard.push_back(panel->goPlayerShopPressed.Connect(*this, [this] { GoPlayerShop(); }));
    }
}

// One clip serves both directions: played forward from 0 it opens the panel, played backward from
// 1 it closes it. No flag is kept for whether the panel is open; the animator's own state answers
// that.
void GamePlayUIManager::ShowTaskUI() {
    Animator* anim = gameTaskUI ? gameTaskUI->GetComponent<Animator>() : nullptr;
    if (!anim) {
        Missing("gameTaskUI (with an Animator)");
        return;
    }
    AnimatorStateInfo info = anim->GetCurrentStateInfo(0);
    // Normalized time passes 1 when the clip has ended. At 1.2 the panel is fully open and this
    // press closes it; at 0.4 it is still opening and the press starts the opening again from 0.
    // Playing backward brings the time below 1, so the press after a close opens the panel.
    if (info.IsName("UIShowTaskUI") && info.normalizedTime > 1) {
        SetShown(gamePlayUI, true);
        anim->speed = -1;
        anim->Play("UIShowTaskUI", 0, 1);
    } else {
        SetShown(gamePlayUI, false);
        anim->speed = 1;
        anim->Play("UIShowTaskUI", 0, 0);
    }
}

// Time is not stopped here, as the opening clip has yet to play; the routine started at the end
// does that once the clip is over.
void GamePlayUIManager::GamePause() {
    Animator* anim = gamePauseUI ? gamePauseUI->GetComponent<Animator>() : nullptr;
    if (!anim) {
        Missing("gamePauseUI (with an Animator)");
        return;
    }
    gamePauseUI->SetActive(true);
    SetShown(gamePlayUI, false);
    // From the start each time: the controller keeps its place while the screen is hidden.
    anim->Play("UIPauseUI", 0, 0);
    StartRoutine(WaitPauseUIAnimaPlay(Ref<Animator>(anim)));
}

// Looks at the clip once a frame: at 0.98 it waits for the next frame, at 1.01 it goes on to stop
// time. The animator comes in as a Ref so that its disappearance between two frames can be
// noticed.
Routine GamePlayUIManager::WaitPauseUIAnimaPlay(Ref<Animator> animators) {
    for (;;) {
        // Tested again after each wait. If the animator is gone, the routine ends and leaves the
        // time scale alone.
        if (!animators) co_return;
        AnimatorStateInfo info = animators->GetCurrentStateInfo(0);
        if (info.IsName("UIPauseUI") && info.normalizedTime > 1) break;
        co_await NextFrame{};
    }
    // Lets one more frame pass after the clip was seen to be over, then stops time.
    co_await NextFrame{};
    Time::timeScale = 0;
}

void GamePlayUIManager::GamePlay() {
    Time::timeScale = 1;
    SetShown(gamePauseUI, false);
    SetShown(gamePlayUI, true);
}

void GamePlayUIManager::Music() {
    AudioManager* audio = AudioManager::instance.get();
    if (!audio) {
        Missing("AudioManager.instance");
        return;
    }
    audio->FlipMusic();
    // The music switch has been flipped by now, so a missing source only means there is nothing
    // here to pause or resume. The test below reads the new value of the switch.
    if (!audioSource) return;
    if (audio->music == 1)
        audioSource->UnPause();
    else
        audioSource->Pause();
}

void GamePlayUIManager::Sound() {
    AudioManager* audio = AudioManager::instance.get();
    if (!audio) {
        Missing("AudioManager.instance");
        return;
    }
    audio->FlipSound();
}

// The speeds are worked out afresh from the base values kept in the heads-up display, so repeated
// calls do not add up. With a value of 0.5 and a base of 3 the speed becomes 2 * 0.5 + 3 = 4, and
// a second call with 0.5 gives 4 again.
void GamePlayUIManager::SetCameraSpeed(float value) {
    GamePlayUI* hud = gamePlayUI ? gamePlayUI->GetComponent<GamePlayUI>() : nullptr;
    if (!hud || !hud->mobileVisionInput) {
        Missing("gamePlayUI (with GamePlayUI and its mobileVisionInput)");
        return;
    }
    hud->mobileVisionInput->xSpeed = 2 * value + hud->lastMobileXSpeed;
    hud->mobileVisionInput->ySpeed = 2 * value + hud->lastMobildYSpeed;
}

void GamePlayUIManager::LoadScene(const std::string& sceneName) {
    // Kept for a load that is refused. Asked for from the pause screen, the scale goes from 0 to 1
    // for the attempt and back to 0 when Load returns false, so the game stays paused.
    float timeScale = Time::timeScale;
    Time::timeScale = 1;
    // A pause routine still waiting for its screen's opening would stop time again under the
    // loading panel, and the load (which waits in game time) would never finish.
    StopAllRoutines();
    AsyncLoadScene* loader = loadSceneUI ? loadSceneUI->GetComponent<AsyncLoadScene>() : nullptr;
    if (!loader) {
        Missing("loadSceneUI (with AsyncLoadScene)");
        return;
    }
    loadSceneUI->SetActive(true);
    // No such scene: the loader hid its panel; the screen that asked stays as it was.
    if (!loader->Load(sceneName)) Time::timeScale = timeScale;
}

// Both RestartGame and NextLevel end here. No level number is passed on; only the mode picks the
// scene, and without a GameManager the task scene is taken.
void GamePlayUIManager::LoadLevel() {
    bool battle = GameManager::instance && GameManager::instance->gameMode == GameMode::Battle;
    LoadScene(battle ? "BattleMode" : "TaskMode");
}

void GamePlayUIManager::MainMenu() {
    LoadScene("MainMenu");
}

// Loads the same scene as MainMenu and differs only in the flag it raises in RecommendState.
void GamePlayUIManager::GoPlayerShop() {
    MainMenu();
    RecommendState::goPlayerShop = true;
}

// Opens and closes alike: the panel's back button is connected here too, and pressing it while the
// panel shows hides it.
void GamePlayUIManager::Recommend() {
    if (!recommendUI) {
        Missing("recommendUI");
        return;
    }
    recommendUI->SetActive(!recommendUI->activeInHierarchy());
}

// Hiding the heads-up display also keeps a lost focus from opening the pause screen over this one,
// because that handler tests whether the display is active. The time scale is left as it is.
void GamePlayUIManager::GameWin() {
    SetShown(gamePlayUI, false);
    SetShown(gameWinUI, true);
    PlayTune("GameWin");
}

void GamePlayUIManager::GameLose() {
    SetShown(gamePlayUI, false);
    SetShown(gameLoseUI, true);
    PlayTune("GameLose");
}

void GamePlayUIManager::PlayTune(const std::string& name) {
    if (!AudioManager::instance || !audioSource) return;
    // The last task's short "TaskOk" chime plays on this source a frame before the win; the tune
    // would not start over a playing source, so the chime (never the tune itself) gives way.
    if (audioSource->isPlaying() && audioSource->clip && audioSource->clip->name == "TaskOk")
        audioSource->Stop();
    AudioManager::instance->PlayMusic(*audioSource, name);
}

void GamePlayUIManager::GameWinContinue() {
    SetShown(gameWinUI, false);
    MainMenu();
}

void GamePlayUIManager::GameLoseContinue() {
    SetShown(gameLoseUI, false);
    MainMenu();
}

// Objects are checked together with the component the methods look up on them, since an object
// without it serves no better than an empty reference. audioSource is not listed, as OnWake
// fetches it.
std::vector<std::string> GamePlayUIManager::ConfigurationWarnings() const {
    auto animatorOn = [](const Ref<SceneObject>& o) { return o ? o->GetComponent<Animator>() : nullptr; };
    std::vector<std::string> w;
    ExpectSet(w, gamePlayUI && gamePlayUI->GetComponent<GamePlayUI>(), "gamePlayUI (with GamePlayUI)");
    ExpectAnimator(w, animatorOn(gamePauseUI), "gamePauseUI", {"UIPauseUI"});
    ExpectSet(w, bool(gameWinUI), "gameWinUI");
    ExpectSet(w, bool(gameLoseUI), "gameLoseUI");
    ExpectSet(w, loadSceneUI && loadSceneUI->GetComponent<AsyncLoadScene>(),
              "loadSceneUI (with AsyncLoadScene)");
    ExpectAnimator(w, animatorOn(gameTaskUI), "gameTaskUI", {"UIShowTaskUI"});
    ExpectSet(w, bool(recommendUI), "recommendUI");
    return w;
}

void GamePlayUIManager::Describe(Fields& f) {
    f("gamePlayUI", gamePlayUI);
    f("gamePauseUI", gamePauseUI);
    f("gameWinUI", gameWinUI);
    f("gameLoseUI", gameLoseUI);
    f("loadSceneUI", loadSceneUI);
    f("gameTaskUI", gameTaskUI);
    f("recommendUI", recommendUI);
    f("audioSource", audioSource);
    // Wraps a method without parameters: arguments passed by the caller are ignored and an empty
    // Json comes back. The action is captured by value because it must outlive this call, while f
    // is only used during it.
    auto method = [&f](const char* name, auto action) {
        f.Method(name, [action](const Json&) {
            action();
            return Json();
        });
    };
    method("ShowTaskUI", [this] { ShowTaskUI(); });
    method("GamePause", [this] { GamePause(); });
    method("GamePlay", [this] { GamePlay(); });
    method("Music", [this] { Music(); });
    method("Sound", [this] { Sound(); });
    method("RestartGame", [this] { RestartGame(); });
    method("NextLevel", [this] { NextLevel(); });
    method("MainMenu", [this] { MainMenu(); });
    method("GoPlayerShop", [this] { GoPlayerShop(); });
    method("Recommend", [this] { Recommend(); });
    method("GameWin", [this] { GameWin(); });
    method("GameLose", [this] { GameLose(); });
    method("GameWinContinue", [this] { GameWinContinue(); });
    method("GameLoseContinue", [this] { GameLoseContinue(); });
    f.Method("SetCameraSpeed", [this](const Json& args) {
        // No argument, two arguments or a string end here with an error, before a speed has been
        // changed.
        if (args.size() != 1 || !args[0].is_number()) throw FieldError("SetCameraSpeed takes a number");
        SetCameraSpeed(args[0].get<float>());
        return Json();
    });
}

} // namespace nb
