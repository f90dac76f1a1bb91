/*
 * Holds the mosquito's hit points and decides what its mouth can act on. Each frame a ray from the
 * mouth sets the aim flags, InSmoking() advances or ends the draw from them, and then the button's
 * next action is worked out; that order matters, since each step reads what the one before wrote.
 * Outside calls start and stop the draw, press the action button or deal damage, and they share
 * inSmoking, findHumanSkin and the find flags with the frame pass. Changes to hit points go
 * through ChangeHp(), which tells the listeners.
 */
#include "game/player/PlayerManager.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/InstanceSlots.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Saturating.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "game/player/PlayerController.h"
#include "game/shared/HumanSkin.h"
#include "game/tasks/HoldItme.h"
#include "game/tasks/TaskManager.h"

namespace nb {

NB_INSTANCE_SLOT(PlayerManager);

namespace {
// Without a level controller (tests, the menu) the mosquito behaves as in a task level.
GameMode CurrentMode() {
    ILevel* level = PlayingLevel();
    return level ? level->mode() : GameMode::Task;
}
} // namespace

void PlayerManager::OnWake() {
    instance = this;
    playerCollider = GetComponent<CapsuleCollider>();
    // The camera's resting place and the full back-off amount are saved here, before a draw
    // changes either; ending a draw puts them back.
    lastChangeBackCameraPos = changeBackCameraPos;
    if (backCamera) lastBackCameraPos = backCamera->transform().localPosition();
}

void PlayerManager::OnStart() {
    // Counting from now makes the first sting wait out attackTime as well.
    staAttackTime = Time::time;
    playerController = GetComponent<PlayerController>();
    staSmokingTime = 0;
    inSmoking = false;
}

void PlayerManager::OnFrame() {
    // With no hit points left, aiming, drawing and the flee timer all stand still and the frame
    // goes to the death animation alone.
    if (_hp <= 0) {
        if (playerController) playerController->Dead();
        return;
    }
    CheckMonthInSkin();
    InSmoking();
    if (MosquitoAction next = NextAction(); next != action) {
        action = next;
        actionChanged.Emit(action);
    }
    if (upCamera) upCamera->object().SetActive(inSmoking);
    // After Found() the mosquito counts as found for fleeTime seconds. Each time that runs out,
    // the next wait grows by a random amount, up to maxFleeTime.
    if (!flee) {
        fleeTimer += Time::deltaTime;
        if (fleeTimer >= fleeTime) {
            fleeTime = std::min(fleeTime + static_cast<float>(Random::Range(1, 11)), maxFleeTime);
            fleeTimer = 0;
            flee = true;
            beFind = false;
        }
    }
}

void PlayerManager::CheckMonthInSkin() {
    // A ray that hits nothing clears aim alone. The last skin and find flags stay, so a draw under
    // way isn't cut off by a frame in which the ray meets nothing.
    aim = false;
    RaycastHit hit;
    if (!scene().System<PhysicsWorld>().Raycast(transform().position(), transform().forward(), kMouthRay,
                                                hit))
        return;
    SceneObject& target = *hit.object;
    if (target.CompareTag("Human") && target.GetComponent<HumanSkin>()) {
        aim = true;
        findHuman = true;
        findHoldItme = false;
        findSwitchItem = false;
        findHumanSkin = target;
    } else {
        // Meeting something other than her skin does end a draw: InSmoking() finds no skin this
        // same frame and stops it.
        findHumanSkin = nullptr;
    }
    if (target.CompareTag("Hold")) {
        holdItme = target.GetComponent<HoldItme>();
        aim = true;
        findHuman = false;
        findHoldItme = true;
        findSwitchItem = false;
    } else if (target.CompareTag("Switch")) {
        switchItem = target.GetComponent<ISwitch>();
        // The same object is kept as an interface to call and as a component, which gives Describe
        // its path. If the object has no ISwitch both are null, and Switch() does nothing.
        switchComponent = dynamic_cast<Component*>(switchItem);
        aim = true;
        findHuman = false;
        findHoldItme = false;
        findSwitchItem = true;
    }
}

void PlayerManager::InSmoking() {
    if (findHumanSkin) {
        if (!inSmoking) {
            // Aiming without drawing lets the skin go again in the same frame. Smoking() therefore
            // goes by findHuman, which stays set, and OnCollisionExit finds a skin to break off
            // from just during a draw.
            findHumanSkin = nullptr;
            staSmokingTime = 0;
            drawing = false;
            return;
        }
        auto* skin = findHumanSkin->GetComponent<HumanSkin>();
        if (!skin) return;
        // A draw counts for the part it is drawn from: the mouth slipping onto another part starts
        // it over there.
        if (!drawing || skin->bloodType != drawingPart) {
            drawing = true;
            drawingPart = skin->bloodType;
            staSmokingTime = 0;
            drawStarted.Emit(drawingPart);
        }
        staSmokingTime += Time::deltaTime;
        if (staSmokingTime <= smokingTime) return;
        // The timer starts over while the mouth stays on, so one long hold completes draw after
        // draw.
        staSmokingTime = 0;
        if (CurrentMode() == GameMode::Task && TaskManager::instance)
            TaskManager::instance->SetTasking(skin->bloodType, 1);
        drawCompleted.Emit(skin->bloodType);
        ChangeHp(std::max(0, std::min(SaturatingAdd(_hp, kHealPerDraw), maxHp)));
        return;
    }
    if (inSmoking) {
        if (playerController) playerController->StopSmoking();
        inSmoking = false;
        RestoreBackCamera();
    }
    findHumanSkin = nullptr;
    staSmokingTime = 0;
    drawing = false;
}

void PlayerManager::RestoreBackCamera() {
    if (backCamera) backCamera->transform().SetLocalPosition(lastBackCameraPos);
}

void PlayerManager::Smoking() {
    // The ray must have met her skin first; StopSmoking() and BeWave() clear the flag, so a new
    // draw needs a new hit.
    if (!findHuman) return;
    if (playerController) playerController->Smoking();
    inSmoking = true;
    if (changeBackCameraPos > .01f) {
        float t = std::clamp(Time::deltaTime, 0.0f, 1.0f);
        // Each call moves the camera by the share t of what is left. From 0.25 at a frame of 0.02
        // s, the first call leaves 0.245 and moves 0.0049; the steps shrink and together stay
        // below the starting 0.25.
        changeBackCameraPos = changeBackCameraPos * (1 - t);
        // The step is taken per second: stepping it per frame would back the camera some 15 m away,
        // through the walls; this way it eases back about a quarter metre.
        if (backCamera)
            backCamera->transform().Translate(-transform().forward() * changeBackCameraPos * t, true);
    }
}

void PlayerManager::StopSmoking() {
    if (inSmoking) RestoreBackCamera();
    inSmoking = false;
    findHuman = false;
    if (playerController) playerController->StopSmoking();
    changeBackCameraPos = lastChangeBackCameraPos;
}

void PlayerManager::BeWave() {
    findHumanSkin = nullptr;
    aim = false;
    findHuman = false;
    if (inSmoking) RestoreBackCamera();
    inSmoking = false;
    if (playerController) playerController->StopSmoking();
    changeBackCameraPos = lastChangeBackCameraPos;
}

// Losing contact with her body during a draw breaks it off.
void PlayerManager::OnCollisionExit(Collision& collision) {
    if (collision.object && collision.object->CompareTag("Human") && findHumanSkin) BeWave();
}

void PlayerManager::OtherOperation() {
    if (CurrentMode() == GameMode::Battle) {
        Attack();
        return;
    }
    // Carrying, the button lets go: the item hangs at the edge of the mouth's reach, so the aim can
    // miss it, and the player must still be able to drop it.
    if (HoldItme* carried = hold ? hold->GetComponentInChildren<HoldItme>() : nullptr;
        carried && carried->hold) {
        carried->Hold(*hold);
        return;
    }
    if (!aim) return;
    if (findHoldItme)
        Holding();
    else if (findSwitchItem)
        Switch();
}

// Follows the same order as OtherOperation(), so the action announced is the one the button
// performs; change the two together. Draw is what remains when the button has nothing to act on,
// and it is started through Smoking() instead.
MosquitoAction PlayerManager::NextAction() const {
    if (CurrentMode() == GameMode::Battle) return MosquitoAction::Sting;
    if (HoldItme* carried = hold ? hold->GetComponentInChildren<HoldItme>() : nullptr;
        carried && carried->hold)
        return MosquitoAction::Drop;
    if (aim && findHoldItme) return MosquitoAction::PickUp;
    if (aim && findSwitchItem) return MosquitoAction::Switch;
    return MosquitoAction::Draw;
}

void PlayerManager::Holding() {
    if (!holdItme || !hold) {
        WarnOnce("no item or no attachment point `hold` to carry it on");
        return;
    }
    holdItme->Hold(*hold);
}

void PlayerManager::Switch() {
    if (switchItem && switchComponent) switchItem->Switch();
}

void PlayerManager::Attack() {
    if (Time::time - staAttackTime < attackTime) return;
    // The wait starts before the ray is cast, so a sting that misses costs as much time as one
    // that lands.
    staAttackTime = Time::time;
    RaycastHit hit;
    if (!scene().System<PhysicsWorld>().Raycast(transform().position(), transform().forward(), kStingRay,
                                                hit))
        return;
    SceneObject& target = *hit.object;
    if (!target.CompareTag("Human") || !target.GetComponent<HumanSkin>()) return;
    aim = true;
    // The ray hits one part of her body, while the component that takes damage is looked up on the
    // root of that hierarchy.
    if (auto* victim = target.transform().root().object().GetComponent<IDestructibleObjects>())
        victim->BeAttack(attack);
    if (attackEffectAnima) attackEffectAnima->Play("AttackEffect", 0, 0);
}

// Listeners hear of the hit before the hit points change, and a dead mosquito takes no more. With
// maxHp 100, damage 30 at 20 points leaves 0, and damage −30 at 90 leaves 100. Points already
// above maxHp aren't cut down by a hit: 120 less 10 is 110.
void PlayerManager::BeAttack(int damage) {
    if (die) return;
    attacked.Emit(damage);
    if (playerController) playerController->BeAttack();
    if (CurrentMode() == GameMode::Task && inSmoking) {
        if (playerController) playerController->StopSmoking();
        inSmoking = false;
    }
    // Hit points stay within 0 and maxHp, whatever the hit: a negative one heals.
    ChangeHp(std::clamp(SaturatingSub(_hp, damage), 0, std::max({_hp, maxHp, 0})));
}

// The value is taken as given, with no bound at maxHp.
void PlayerManager::SetHp(int value) {
    ChangeHp(value);
}

void PlayerManager::ChangeHp(int value) {
    _hp = value;
    hpChanged.Emit(_hp);
    // die is set once and not cleared here, so died is sent a single time even if hit points rise
    // and fall to 0 again; hpChanged goes out before it.
    if (_hp <= 0 && !die) {
        die = true;
        died.Emit();
    }
}

void PlayerManager::ChangeFBX(int fbxIndex) {
    // One index picks both the entry in FBX and the child whose animator is used, so the list and
    // the children must be in the same order, and an index outside either falls back to 0.
    if (fbxIndex < 0 || fbxIndex >= static_cast<int>(FBX.size()) || fbxIndex >= object().ChildCount()) {
        Log("PlayerManager: no mosquito model " + std::to_string(fbxIndex) + "; showing model 0");
        fbxIndex = 0;
        if (FBX.empty() || object().ChildCount() == 0) return;
    }
    for (const Ref<SceneObject>& model : FBX)
        if (model) model->SetActive(false);
    if (FBX[static_cast<size_t>(fbxIndex)]) FBX[static_cast<size_t>(fbxIndex)]->SetActive(true);
    if (auto* controller = GetComponent<PlayerController>())
        controller->animator = object().Child(fbxIndex).GetComponent<Animator>();
}

// Being found again during the wait starts it over from zero.
void PlayerManager::Found() {
    flee = false;
    beFind = true;
    fleeTimer = 0;
}

// Ends the found state at once, without lengthening the next wait as running out the timer does.
void PlayerManager::Fill() {
    beFind = false;
    flee = true;
}

// Forgets the item aimed at but doesn't drop one being carried, since that is looked up under
// `hold`.
void PlayerManager::StopHolding() {
    findHoldItme = false;
    holdItme = nullptr;
}

void PlayerManager::StopSwitch() {
    findSwitchItem = false;
    switchItem = nullptr;
    switchComponent = nullptr;
}

void PlayerManager::AdsorbentSkin() {
    if (findHumanSkin) inSmoking = true;
}

void PlayerManager::StopAdsorbentSkin() {
    inSmoking = false;
}

void PlayerManager::Restry() {
    // An all-zero quaternion is not a rotation; our transforms would turn it into NaNs.
    transform().SetRotation(glm::quat(1, 0, 0, 0));
}

void PlayerManager::Describe(Fields& f) {
    f("changeBackCameraPos", changeBackCameraPos);
    f("lastChangeBackCameraPos", lastChangeBackCameraPos);
    f("lastBackCameraPos", lastBackCameraPos);
    f("backCamera", backCamera);
    f("upCamera", upCamera);
    f("maxHp", maxHp);
    // Both names reach the same value, and writing either goes through SetHp(), so listeners are
    // told and a value of 0 kills.
    for (const char* name : {"_hp", "hp"})
        f.Property(
            name, [this] { return _hp; }, [this](int value) { SetHp(value); });
    f("attack", attack);
    f("attackTime", attackTime);
    f("staAttackTime", staAttackTime);
    f("smokingTime", smokingTime);
    f("playerCollider", playerCollider);
    f("playerController", playerController);
    f("beFind", beFind);
    f("fleeTime", fleeTime);
    f("maxFleeTime", maxFleeTime);
    f("fleeTimer", fleeTimer);
    f("flee", flee);
    f("attackEffectAnima", attackEffectAnima);
    f("hold", hold);
    f("FBX", FBX);
    f("staSmokingTime", staSmokingTime);
    f("drawing", drawing);
    f("action", action);
    f("drawingPart", drawingPart);
    f("findHumanSkin", findHumanSkin);
    f("holdItme", holdItme);
    // Shown as the object's path for reading; writing it has no effect.
    f.Property(
        "switchItem",
        [this] { return switchComponent ? PathOfObject(&switchComponent->object()) : std::string(); },
        [](const std::string&) {});
    f("inSmoking", inSmoking);
    f("die", die);
    f("aim", aim);
    f("findHuman", findHuman);
    f("findHoldItme", findHoldItme);
    f("findSwitchItem", findSwitchItem);
    auto call = [&f](const char* name, auto action) {
        // The action is captured by value because the parameter is gone once `call` returns, while
        // the method is run later.
        f.Method(name, [action](const Json&) -> Json {
            action();
            return nullptr;
        });
    };
    call("OtherOperation", [this] { OtherOperation(); });
    call("Smoking", [this] { Smoking(); });
    call("StopSmoking", [this] { StopSmoking(); });
    call("StopHolding", [this] { StopHolding(); });
    call("StopSwitch", [this] { StopSwitch(); });
    call("Attack", [this] { Attack(); });
    call("Found", [this] { Found(); });
    call("BeWave", [this] { BeWave(); });
    call("Fill", [this] { Fill(); });
    call("Restry", [this] { Restry(); });
    call("AdsorbentSkin", [this] { AdsorbentSkin(); });
    call("StopAdsorbentSkin", [this] { StopAdsorbentSkin(); });
    f.Method("BeAttack", [this](const Json& args) -> Json {
        BeAttack(MethodArgument(args, 0, 1));
        return nullptr;
    });
    f.Method("ChangeFBX", [this](const Json& args) -> Json {
        ChangeFBX(MethodArgument(args, 0, 0));
        return nullptr;
    });
}

} // namespace nb
