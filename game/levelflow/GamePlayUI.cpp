/*
 * Keeps the playing screen in step with the mosquito and passes button presses back to it. Hit
 * points, the next action and the drawing of blood arrive through signals connected at start; the
 * main task's progress is connected later, on the first frame that finds a task. The aim, the
 * warnings, the tips and the remaining bars are polled each frame. Without a player manager
 * OnFrame stops at once, so the update steps use it unchecked. Battle mode adds the woman's bar
 * and leaves out the hold-to-draw handling and the escape countdown.
 */
#include "game/levelflow/GamePlayUI.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/Control.h"
#include "engine/ui/TextLabel.h"
#include "game/levelflow/GameManager.h"
#include "game/levelflow/GamePlayUIManager.h"
#include "game/levelflow/OnButtonPressed.h"
#include "game/player/MobileVisionInput.h"
#include "game/player/PlayerManager.h"
#include "game/shared/GameEvent.h"
#include "game/tasks/TaskManager.h"

namespace nb {

namespace {

Image* FirstChildImage(const Ref<SceneObject>& object) {
    if (!object || object->ChildCount() == 0) return nullptr;
    return object->Child(0).GetComponent<Image>();
}

// A bar's fill: the share of the whole, kept within 0..1 whatever the values.
float Share(float part, float whole) {
    return whole != 0 ? std::clamp(part / whole, 0.0f, 1.0f) : 0;
}

GameMode Mode() {
    return GameManager::instance ? GameManager::instance->gameMode : GameMode::Task;
}

} // namespace

// Returns true whatever it is given, so a caller can warn and leave in one condition: if (!x &&
// Missing("x")) return.
bool GamePlayUI::Missing(const char* what) {
    WarnOnce(std::string(what) + " is not set");
    return true;
}

// The caption is the button's first child; without a button, a child or a label on it the call
// does nothing.
void GamePlayUI::ShowAction(MosquitoAction action) {
    TextLabel* label = smokingButton && smokingButton->object().transform().childCount() > 0
                           ? smokingButton->object().Child(0).GetComponent<TextLabel>()
                           : nullptr;
    if (!label) return;
    switch (action) {
    case MosquitoAction::Draw:
        label->text = "吸血";
        break;
    case MosquitoAction::Sting:
        label->text = "叮";
        break;
    case MosquitoAction::Switch:
        label->text = "打开";
        break;
    case MosquitoAction::PickUp:
        label->text = "拿起";
        break;
    case MosquitoAction::Drop:
        label->text = "放下";
        break;
    }
}

const char* GamePlayUI::PartName(BloodType part) {
    switch (part) {
    case BloodType::Arm:
        return "手臂";
    case BloodType::Leg:
        return "腿";
    case BloodType::Chest:
        return "胸口";
    case BloodType::Butt:
        return "屁股";
    case BloodType::Belly:
        return "肚子";
    case BloodType::Back:
        return "背";
    case BloodType::Face:
        return "脸";
    case BloodType::Normal:
        break;
    }
    return "";
}

void GamePlayUI::OnStart() {
    playerManager = PlayerManager::instance;
    if (pauseButton)
        pauseButton->onClick.AddListener([] {
            if (GamePlayUIManager::instance) GamePlayUIManager::instance->GamePause();
        });
    if (taskButton)
        taskButton->onClick.AddListener([] {
            if (GamePlayUIManager::instance) GamePlayUIManager::instance->ShowTaskUI();
        });
    // A click asks for the other operations; drawing blood goes by whether the button is held
    // down, which UpdateButton reads each frame.
    if (smokingButton)
        smokingButton->onClick.AddListener([self = Ref<GamePlayUI>(this)] {
            if (self && self->playerManager) self->playerManager->OtherOperation();
        });
    // Hidden until UpdateTips takes the first event from the queue.
    if (tipsAnima) tipsAnima->object().SetActive(false);
    if (playerManager) {
        // The present values are shown directly, here and for the action below, because the
        // signals tell only of changes after connecting.
        ShowHp(playerManager->hp());
        heard.push_back(playerManager->hpChanged.Connect(*this, [this](int hp) { ShowHp(hp); }));
        heard.push_back(playerManager->attacked.Connect(*this, [this](int) {
            if (hpAnima) hpAnima->Play("UIHpBeAttack", 0, 0);
        }));
        ShowAction(playerManager->NextAction());
        heard.push_back(
            playerManager->actionChanged.Connect(*this, [this](MosquitoAction a) { ShowAction(a); }));
        heard.push_back(playerManager->drawStarted.Connect(*this, [this](BloodType part) {
            if (smokingText) smokingText->text = std::string("吸血中…") + PartName(part);
        }));
        heard.push_back(playerManager->drawCompleted.Connect(*this, [this](BloodType) {
            if (smokingOkAnima) smokingOkAnima->Play("UISmokingOk", 0, 0);
            if (hpAnima) hpAnima->Play("UIHpAdd", 0, 0);
        }));
    }
    if (mobileVisionInput) {
        lastMobileXSpeed = mobileVisionInput->xSpeed;
        lastMobildYSpeed = mobileVisionInput->ySpeed;
    }
}

void GamePlayUI::OnFrame() {
    if (!playerManager && Missing("PlayerManager.instance")) return;
    // Tried again each frame until there is a task, as none may have been picked when this screen
    // starts.
    if (!heardMainTask) HearMainTask();
    UpdateButton();
    UpdateFoundWarning();
    UpdateTips();
    UpdateSmokingSlider();
    UpdateUpCameraRaw();
    if (Mode() == GameMode::Battle) UpdateWomanHp();
    // The back key (Esc on a desktop) pauses, as the pause button does.
    if (Input::TakeKeyDown(Key::Escape) && GamePlayUIManager::instance)
        GamePlayUIManager::instance->GamePause();
}

// The task button carries the main task's progress from when the task system has picked the level.
void GamePlayUI::HearMainTask() {
    IMainTask* task = TaskManager::instance ? TaskManager::instance->currentMainTask() : nullptr;
    if (!task) return;
    // Set even when the label turns out to be missing, so the search ends with the first task
    // found.
    heardMainTask = true;
    TextLabel* label = taskButton && taskButton->object().transform().childCount() > 0
                           ? taskButton->object().Child(0).GetComponent<TextLabel>()
                           : nullptr;
    if (!label) return;
    // One function serves the first showing and the later changes. A progress of "2/5" reads "任务
    // 2/5"; an empty one leaves the bare word.
    auto show = [label = Ref<TextLabel>(label)](const std::string& progress) {
        if (label) label->text = progress.empty() ? "任务" : "任务 " + progress;
    };
    show(task->progress());
    heard.push_back(task->progressChanged.Connect(*this, show));
}

void GamePlayUI::UpdateButton() {
    if (Mode() != GameMode::Task) return;
    if (!aimAnima && Missing("aimAnima")) return;
    // Aiming counts only once the flag is up and the animator's current state has played to its
    // end, normalized time 1. UpdateTips sets the flag later in the same frame, so the value read
    // here is from the frame before.
    bool aimShown = aimAnima->GetBool("Aim") && aimAnima->GetCurrentStateInfo(0).normalizedTime >= 1;
    if (aimShown) {
        // Held means Smoking() every frame and released means StopSmoking() every frame. A button
        // without OnButtonPressed counts as released.
        OnButtonPressed* pressed = smokingButton ? smokingButton->GetComponent<OnButtonPressed>() : nullptr;
        if (pressed && pressed->isDown)
            playerManager->Smoking();
        else
            playerManager->StopSmoking();
    } else {
        // Losing the aim ends whatever was going on, even with the button still held, so all three
        // are stopped.
        playerManager->StopSmoking();
        playerManager->StopHolding();
        playerManager->StopSwitch();
    }
}

void GamePlayUI::ShowHp(int hp) {
    // Uses playerManager unchecked; OnStart calls this and connects it only when there is one.
    if (hpImg) hpImg->fillAmount = Share(static_cast<float>(hp), static_cast<float>(playerManager->maxHp));
    // The text is rebuilt only when the number differs from the last one shown, while the bar is
    // set on every call.
    if (hpText && hp != shownHp) {
        shownHp = hp;
        hpText->text = "生命 ";
        hpText->text.append(std::to_string(hp));
    }
}

void GamePlayUI::UpdateFoundWarning() {
    if (playerManager->beFind && hpAnima) {
        AnimatorStateInfo info = hpAnima->GetCurrentStateInfo(0);
        // Starting the warning on every frame would hold it at its beginning or cut off the hit
        // animation, so it waits until neither is the current state.
        if (!info.IsName("UIHpBeFind") && !info.IsName("UIHpBeAttack")) hpAnima->Play("UIHpBeFind", 0);
    }
}

void GamePlayUI::UpdateTips() {
    if (aimAnima) aimAnima->SetBool("Aim", playerManager->aim);
    if (!tipsAnima && Missing("tipsAnima")) return;
    // One tip at a time: while one plays, further events stay in the queue. When its animation
    // passes the end the flag falls and the object is hidden in the same frame, and the next event
    // is taken on a later frame at the earliest.
    if (showTips) {
        if (tipsAnima->GetCurrentStateInfo(0).normalizedTime > 1) showTips = false;
    } else if (GameEvent::count >= 1) {
        // The pop may still yield nothing, in which case the tip is left as it was.
        if (GameEvent::EventPtr e = GameEvent::PopEvent()) {
            showTips = true;
            tipsAnima->object().SetActive(true);
            tipsAnima->Play("UIShowTips", 0, 0);
            if (tipsText) tipsText->text = e->context;
        }
    }
    if (tipsAnima->GetCurrentStateInfo(0).normalizedTime > 1) tipsAnima->object().SetActive(false);
    if (!timer) return;
    // The escape countdown is the task mode's: in the battle the mosquito attacks, it does not flee.
    if (playerManager->beFind && Mode() == GameMode::Task) {
        // The fill is the share of time left: with a fleeTime of 10 and a fleeTimer of 4 it stands
        // at 0.6, and it stays at 0 once the timer runs past the limit.
        timer->SetActive(true);
        if (Animator* anim = timer->GetComponent<Animator>()) anim->Play("UITimer", 0);
        if (Image* fill = FirstChildImage(timer))
            fill->fillAmount =
                Share(playerManager->fleeTime - playerManager->fleeTimer, playerManager->fleeTime);
    } else {
        timer->SetActive(false);
    }
}

void GamePlayUI::UpdateSmokingSlider() {
    if (!smoking) return;
    // The bar exists only while blood is being drawn. It fills upwards, unlike the countdown: 1.5
    // of 3 gives 0.5.
    if (!playerManager->inSmoking) {
        smoking->SetActive(false);
        return;
    }
    smoking->SetActive(true);
    if (Image* fill = FirstChildImage(smoking))
        fill->fillAmount = Share(playerManager->staSmokingTime, playerManager->smokingTime);
}

void GamePlayUI::UpdateUpCameraRaw() {
    if (upCameraRaw) upCameraRaw->SetActive(playerManager->inSmoking);
}

void GamePlayUI::UpdateWomanHp() {
    if (!womanHp || !GameManager::instance || !GameManager::instance->woman) return;
    SceneObject& woman = *GameManager::instance->woman;
    // The first component with hit points decides. If it describes no maxHp the search still ends
    // there, and the bar keeps its last fill.
    for (const auto& c : woman.components()) {
        auto* body = dynamic_cast<IDestructibleObjects*>(c.get());
        if (!body) continue;
        // The woman's full hit points are a described field of her component.
        FieldAccess maxHp("maxHp");
        // Describe offers its fields one by one and the accessor picks out the one of this name,
        // so renaming that field in the woman's component would silently freeze the bar.
        c->Describe(maxHp);
        if (!maxHp.found()) return;
        womanHp->fillAmount = Share(static_cast<float>(body->hp()), maxHp.Get().get<float>());
        return;
    }
}

std::vector<std::string> GamePlayUI::ConfigurationWarnings() const {
    std::vector<std::string> w;
    // One entry covers both a missing button and a button without the component UpdateButton
    // reads.
    ExpectSet(w, smokingButton && smokingButton->GetComponent<OnButtonPressed>(),
              "smokingButton (with OnButtonPressed)");
    ExpectSet(w, bool(pauseButton), "pauseButton");
    ExpectSet(w, bool(taskButton), "taskButton");
    ExpectSet(w, bool(hpImg), "hpImg");
    // These lists repeat the state and parameter names used in the calls above; a name changed in
    // one place must be changed in the other, or the check no longer covers what is played.
    ExpectAnimator(w, hpAnima.get(), "hpAnima", {"UIHpBeAttack", "UIHpBeFind", "UIHpAdd"});
    ExpectAnimator(w, smokingOkAnima.get(), "smokingOkAnima", {"UISmokingOk"});
    ExpectAnimator(w, aimAnima.get(), "aimAnima", {}, {"Aim"});
    ExpectAnimator(w, tipsAnima.get(), "tipsAnima", {"UIShowTips"});
    ExpectSet(w, bool(tipsText), "tipsText");
    ExpectAnimator(w, timer ? timer->GetComponent<Animator>() : nullptr, "timer", {"UITimer"});
    return w;
}

void GamePlayUI::Describe(Fields& f) {
    f("smokingButton", smokingButton);
    f("pauseButton", pauseButton);
    f("taskButton", taskButton);
    f("hpImg", hpImg);
    f("hpText", hpText);
    f("hpAnima", hpAnima);
    f("smoking", smoking);
    f("smokingText", smokingText);
    f("smokingOkAnima", smokingOkAnima);
    f("aimAnima", aimAnima);
    f("tipsAnima", tipsAnima);
    f("tipsText", tipsText);
    f("timer", timer);
    f("upCameraRaw", upCameraRaw);
    f("mobileVisionInput", mobileVisionInput);
    f("lastMobileXSpeed", lastMobileXSpeed);
    f("lastMobildYSpeed", lastMobildYSpeed);
    f("womanHp", womanHp);
    f("showTips", showTips);
    f("playerManager", playerManager);
}

} // namespace nb
