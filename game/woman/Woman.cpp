/*
 * Runs the woman's routine as a state machine stepped once per frame. Main tasks put her in a
 * state, and Frame carries it out through the Human record, the animator's parameters and her
 * face. States without a case of their own share one loop: asleep, she endures smoke until she
 * gets up; awake, she walks, and chases and strikes once the mosquito is found, or goes back to
 * bed when it is lost. The player's beFind flag and the record's sleep flag steer that loop.
 * OnStart must bind the record before anything else touches it.
 */
#include "game/woman/Woman.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/anim/InteractionSystem.h"
#include "engine/anim/LookAtIK.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Collider.h"
#include "game/player/PlayerManager.h"
#include "game/shared/AudioManager.h"
#include "game/shared/LevelList.h"
#include "game/woman/Bag.h"
#include "game/woman/ChangingFace.h"
#include "game/woman/HandSwat.h"
#include "game/woman/HumanWeapon.h"
#include "game/woman/Insecticide.h"
#include "game/woman/LookTarget.h"
#include "game/woman/MainTaskInteractive.h"
#include "game/woman/NavMeshAI.h"
#include "game/woman/WomanParameters.h"

namespace nb {

namespace {

// Animator layers above base layer 0, which carries walking, sleeping and the other whole-body
// states. Their weights are raised for a fight and put back to 0 when it ends.
constexpr int kHandLayer = 1, kGuardLayer = 2, kSprayLayer = 3;

bool IsAny(const AnimatorStateInfo& info, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (info.IsName(name)) return true;
    return false;
}

} // namespace

// ---- helpers ------------------------------------------------------------------------------------

PlayerManager* Woman::Player() const {
    // Null when there is no level, no player object or no PlayerManager on it, so callers have to
    // check.
    ILevel* game = PlayingLevel();
    SceneObject* player = game ? game->playerObject() : nullptr;
    return player ? player->GetComponent<PlayerManager>() : nullptr;
}

Animator* Woman::Model() const {
    return _human.animator.get();
}

// Replaces the whole route with this one marker and starts on it. On failure the former route
// stays as it was and the caller gets false.
bool Woman::GoAlong(const Ref<Transform>& path, const char* name) {
    if (!path || !_human.meshAI) {
        WarnOnce(std::string("no route marker ") + name + " or no path follower");
        return false;
    }
    _human.SetMeshAIPath({path});
    _human.meshAI->ExecutionPath(0);
    return true;
}

// An agent that has been stopped also counts as arrived. After StopMove, then, this alone does not
// prove that she reached anything.
bool Woman::Arrived() const {
    return _human.meshAgent && NavMeshAI::Arrived(*_human.meshAgent);
}

void Woman::ResetRotation() {
    // No rotation: the bed and bathtub poses are laid out for her standing at the marker facing +Z.
    transform().SetRotation(glm::quat(1, 0, 0, 0));
}

void Woman::PlayFace(const char* name, int index) {
    if (changingFace) changingFace->Play(name, index);
}

void Woman::SetBool(const char* name, bool value) {
    if (Animator* animator = Model()) animator->SetBool(name, value);
}

// A model with fewer layers is accepted: a weight for a layer it lacks is dropped.
void Woman::SetLayerWeight(int layer, float weight) {
    if (Animator* animator = Model(); animator && layer < animator->layerCount())
        animator->SetLayerWeight(layer, weight);
}

void Woman::SetWeaponUse(bool on) {
    if (!weapon) return;
    if (auto* tool = weapon->GetComponent<IHumanWeapon>()) tool->SetUse(on);
}

// Hands out an item from the bag ready for use, or null if there is none. It may be called every
// frame with the same item, as SleepFindPlayer does, so the item is moved only when it is not yet
// in that hand.
SceneObject* Woman::TakeItem(int index, Transform* hand) {
    SceneObject* item = bag ? bag->GetItem(index) : nullptr;
    if (!item) return nullptr;
    if (hand && item->transform().parent() != hand) {
        item->transform().SetParent(hand);
        item->transform().SetPosition(hand->position());
    }
    auto* can = item->GetComponent<Insecticide>();
    // The level's spray damage replaces the can's own only when above 0.
    if (can && sprayAttack > 0) can->puffAttack = sprayAttack;
    LookTarget* aim = can && can->spoutPos ? can->spoutPos->object().GetComponent<LookTarget>() : nullptr;
    PlayerManager* player = Player();
    // Points the spout at the mosquito; LookTarget then keeps it turned that way every frame.
    if (aim && player) aim->target = player->transform();
    return item;
}

void Woman::PutWeaponAway() {
    if (!weapon) return;
    // Switched off first, while weapon still refers to it. A can put back in the bag with use on
    // would go on firing if its component kept running.
    SetWeaponUse(false);
    // The bare hand is part of her body, so it never goes into the bag; its collider just stops
    // being a trigger.
    if (weapon == handWeapon) {
        if (auto* collider = weapon->GetComponent<Collider>()) collider->isTrigger = false;
    } else if (bag) {
        bag->SetItem(*weapon);
    }
    weapon = nullptr;
}

void Woman::ArmHand() {
    // Overwrites the reach read from the data file. FindPlayer sets 2 and 1 instead when she
    // fights with an item from the bag.
    _human.settings.attackDis = 1;
    _human.settings.targetDis = 0.9f;
    SetLayerWeight(kGuardLayer, 1);
}

// "WomanAttack" once per swing: when the hand layer's swing starts or loops, not every frame.
void Woman::HandSwing() {
    Animator* animator = Model();
    // The whole part of normalizedTime counts completed loops: 0.4 gives 0, 1.1 gives 1.
    // FindPlayer sets lastSwing to -1 whenever she is not striking, so the first swing, number 0,
    // is heard as well.
    int swing = animator && animator->layerCount() > kHandLayer
                    ? static_cast<int>(animator->GetCurrentStateInfo(kHandLayer).normalizedTime)
                    : 0;
    if (swing == lastSwing) return;
    lastSwing = swing;
    ++swingSounds;
    if (_human.audioSource && AudioManager::instance)
        AudioManager::instance->PlaySound(*_human.audioSource, "WomanAttack");
}

// Without a HandSwat the distance test in AttackPlayer decides alone.
bool Woman::HandReaches(const Transform& target) {
    auto* swat = GetComponent<HandSwat>();
    return !swat || swat->Reaches(target.position());
}

// ---- start-up and frame -------------------------------------------------------------------------

void Woman::OnStart() {
    // Has to come first: it finds the animator and path follower used below and hands out the
    // starting hit points that maxHp copies at the end.
    _human.Init(object());
    bag = GetComponent<Bag>();
    changingFace = GetComponent<ChangingFace>();
    enduranceCount = Random::Range(enduranceMinCount, enduranceMaxCount);
    enduranceTime = Random::Range(enduraceMinTime, enduraceMaxTime);
    ILevel* game = PlayingLevel();
    const LevelEntry* level = game ? game->currentLevel() : nullptr;
    // The level's values are taken before the hand receives its damage; the other way round the
    // hand would keep the default.
    if (level && level->woman.handAttack) handAttack = *level->woman.handAttack;
    if (level && level->woman.sprayAttack) sprayAttack = *level->woman.sprayAttack;
    if (auto* hand = handWeapon ? handWeapon->GetComponent<HumanWeapon>() : nullptr)
        hand->attack = handAttack;
    if (!game) {
        WarnOnce("no level controller");
        return;
    }
    if (game->mode() == GameMode::Task && level && !level->woman.state.empty()) {
        // A level that names a state decides where she begins; any other task level sends her to
        // bed.
        StartIn(level->woman.state);
    } else if (game->mode() == GameMode::Task) {
        GoAlong(game->RouteMarker("sleepPath"), "sleepPath");
    } else if (game->mode() == GameMode::Battle) {
        // A battle opens with the mosquito already found, so the first FindPlayer sees a change
        // and arms her.
        state = State::GoPlayer;
        if (PlayerManager* player = Player()) {
            player->flee = false;
            player->beFind = true;
            player->fleeTimer = 0;
        }
        maxHp = _hp;
    }
}

// A level that starts her elsewhere (in the bath, under the shower) starts her awake, in its state.
void Woman::StartIn(const std::string& stateName) {
    std::optional<State> start = EnumFromName<State>(stateName);
    // An unknown name leaves her in the state she had.
    if (!start) {
        WarnOnce("the level starts her in \"" + stateName + "\", which is no state of hers");
        return;
    }
    state = *start;
    SetBool(WomanParameters::InBed, false);
    // Played directly, so she does not pass through the animation of getting out of bed.
    if (Animator* animator = Model()) animator->Play("Move", 0, 0);
    PlayFace("Idel", 0);
}

void Woman::OnFrame() {
    // Once her hit points are gone no state runs any more; the Dead animation was started by
    // Human::BeAttack.
    if (_hp <= 0) return;
    Frame();
}

void Woman::Frame() {
    ILevel* game = PlayingLevel();
    NavMeshAI* ai = _human.meshAI.get();
    NavAgent* agent = _human.meshAgent.get();
    Animator* animator = Model();
    switch (state) {
    // Reached through Faint, which leaves her hit points alone. A death by damage stops in OnFrame
    // before it gets here.
    case State::Dead:
        SetBool(WomanParameters::Dead, true);
        PlayFace("Faint");
        return;
    case State::GoBathRoom:
        if (!ai) return;
        // With run on she follows the route from GoToBathroom. When it is off, one frame turns it
        // back on and sends her towards the shower, and walking resumes on the next.
        if (ai->run) {
            _human.Move();
        } else {
            ai->run = true;
            if (game) GoAlong(game->RouteMarker("toShowerPath"), "toShowerPath");
        }
        return;
    case State::GoShowerRoom:
        PlayFace("Faint");
        SetBool(WomanParameters::WipeFace, false);
        SetBool(WomanParameters::ToBathtub, false);
        _human.Move();
        // Waits until the base layer is back in Move, so she does not slide off while still in the
        // pose of her last task.
        if (ai && !ai->run && animator && animator->GetCurrentStateInfo(0).IsName("Move") && game)
            GoAlong(game->RouteMarker("toShowerPath"), "toShowerPath");
        // Only once on her way: stopped where she was sent from, she would count as arrived at once.
        if (ai && ai->run && Arrived()) state = State::InShowerRoom;
        return;
    case State::InShowerRoom:
        PlayFace("Scrub");
        // Repeated every frame to hold her in place for as long as the state lasts.
        SetBool(WomanParameters::Scrub, true);
        if (agent) agent->isStopped = true;
        if (ai) ai->run = false;
        return;
    case State::WipeFace:
        SetBool(WomanParameters::WipeFace, true);
        PlayFace("Faint");
        return;
    case State::GoBathtub:
        if (!game || !GoAlong(game->RouteMarker("toBathPath"), "toBathPath")) return;
        if (Arrived()) {
            // Turned before the parameter starts the pose, which expects her to face +Z.
            ResetRotation();
            SetBool(WomanParameters::ToBathtub, true);
            state = State::InBathtub;
        }
        return;
    case State::InBathtub:
        return;
    case State::ToDigOut:
        PlayFace("OpenEye");
        SetBool(WomanParameters::Scrub, false);
        if (!game || !GoAlong(game->RouteMarker("toBathPath"), "toBathPath")) return;
        if (agent) agent->SetEnabled(true);
        _human.Move();
        if (Arrived()) {
            ResetRotation();
            // The state does not change here: she stays in ToDigOut until another call moves her
            // on.
            SetBool(WomanParameters::DigOut, true);
        }
        return;
    case State::Interactive:
        InteractiveFrame();
        return;
    case State::Triumph:
        TriumphFrame();
        return;
    default:
        // GoPlayer, ToSleep, GoBed and InBed all end up here. The sleep flag, not the state,
        // chooses between lying and walking.
        if (_human.sleep) {
            SleepFindPlayer();
            Sleeping();
        } else {
            // Walking comes first, so a stop ordered by FindPlayer in the same frame has the last
            // word.
            _human.Move();
            FindPlayer();
        }
        return;
    }
}

// ---- what the main tasks ask of her -------------------------------------------------------------

void Woman::GoAndReach(Transform& point, InteractionObject* target, bool wait) {
    state = State::Interactive;
    _human.SetMeshAIPath({&point});
    // SetMeshAIPath has just switched run on, so a wait must be applied after it.
    if (wait && _human.meshAI) _human.meshAI->run = false;
    if (auto* reach = GetComponent<MainTaskInteractive>()) reach->target = target;
}

void Woman::GoToBathroom(Transform* bath) {
    state = State::GoBathRoom;
    if (bath) _human.SetMeshAIPath({bath});
}

void Woman::StopHere() {
    state = State::Interactive;
    _human.StopMove();
}

void Woman::WipeFace() {
    state = State::WipeFace;
}

void Woman::GoToShower(bool endWalk) {
    // StopMove clears run, and that is what the GoShowerRoom case looks for before it sends her to
    // the shower.
    if (endWalk) _human.StopMove();
    state = State::GoShowerRoom;
}

void Woman::DigOut() {
    state = State::ToDigOut;
}

void Woman::Faint() {
    state = State::Dead;
}

void Woman::Triumph(Transform* onlooker) {
    // Death outranks triumph, and a second call must not restart the gesture.
    if (state == State::Dead || state == State::Triumph) return;
    state = State::Triumph;
    _human.StopMove();
    // Clears away the fight first: weapon, upper layers and any busy pose would otherwise blend
    // into the gesture.
    PutWeaponAway();
    for (int layer : {kHandLayer, kGuardLayer, kSprayLayer}) SetLayerWeight(layer, 0);
    for (const char* busy : {WomanParameters::WipeFace, WomanParameters::Scrub, WomanParameters::SleepAttack})
        SetBool(busy, false);
    Animator* animator = Model();
    bool lying = animator && animator->GetBool(WomanParameters::InBed);
    // In bed she waves, anywhere else she cheers.
    SetBool(lying ? WomanParameters::ToWave : WomanParameters::Cheer, true);
    PlayFace("Gloat", 0);
    if (LookAtIK* look = _human.lookAtIK.get(); look && onlooker) {
        look->target = onlooker;
        look->SetEnabled(true);
    }
}

glm::vec3 Woman::faceFront() const {
    Animator* animator = Model();
    // The bathtub counts as lying here too, unlike in Triumph.
    bool lying = animator &&
                 (animator->GetBool(WomanParameters::InBed) || animator->GetBool(WomanParameters::ToBathtub));
    if (!lying || !_eye) return transform().forward();
    // Lying, her face looks up past the blanket's edge: seen from over it, not along the mattress.
    return glm::normalize(_eye->transform().forward() * 0.5f + glm::vec3(0, 1, 0));
}

// She keeps still while she gloats: one swat from the bed, not one after another.
void Woman::TriumphFrame() {
    Animator* animator = Model();
    if (!animator) return;
    animator->SetFloat(WomanParameters::Forward, glm::mix(animator->GetFloat(WomanParameters::Forward), 0.0f,
                                                          std::min(1.0f, 4 * Time::deltaTime)));
    // Cleared as soon as a wave is playing, so that the animator does not begin another.
    if (IsAny(animator->GetCurrentStateInfo(0), {"SleepUpWave", "SleepRightWave"}))
        SetBool(WomanParameters::ToWave, false);
}

// Works in three phases: get out of bed, walk to the point, wait for the hand to finish. The sleep
// flag marks the first, and whether the agent is enabled tells the other two apart, so switching
// the agent elsewhere would change the phase.
void Woman::InteractiveFrame() {
    NavMeshAI* ai = _human.meshAI.get();
    NavAgent* agent = _human.meshAgent.get();
    Animator* animator = Model();
    if (!ai || !agent || !animator) {
        WarnOnce("no path follower, navigation agent or animator for an interaction");
        return;
    }
    if (_human.sleep) {
        // The next line clears InBed, so this test passes once and the face is not restarted every
        // frame.
        if (animator->GetBool(WomanParameters::InBed)) PlayFace("OpenEye");
        animator->SetBool(WomanParameters::InBed, false);
        // Getting up is over only when Move is current; until then she must not set off.
        if (animator->GetCurrentStateInfo(0).IsName("Move")) {
            _human.sleep = false;
            if (ai->GetFixedLength() > 0) ai->ExecutionPath(0);
        }
    } else if (agent->enabled()) {
        // Issued again every frame, so a point that moves is still reached.
        if (ai->GetFixedLength() > 0) ai->ExecutionPath(0);
        _human.Move();
        if (Arrived()) {
            ai->run = false;
            // The agent goes off before the reach begins, which keeps navigation from shifting her
            // while the hand works.
            agent->SetEnabled(false);
            if (auto* task = GetComponent<MainTaskInteractive>()) task->InteractionTarget();
        }
    } else {
        animator->SetFloat(WomanParameters::Forward,
                           glm::mix(animator->GetFloat(WomanParameters::Forward), 0.0f, Time::deltaTime));
        auto* task = GetComponent<MainTaskInteractive>();
        InteractionSystem* hands = task ? task->interactionSystem.get() : nullptr;
        // Done, or never started: either way movement is restored. ToSleep then lets FindPlayer
        // send her to bed if the mosquito is not found.
        if (!hands || !hands->IsInInteraction()) {
            ai->run = true;
            agent->SetEnabled(true);
            state = State::ToSleep;
        }
    }
}

// ---- perception and defence ---------------------------------------------------------------------

void Woman::FindPlayer() {
    PlayerManager* player = Player();
    Animator* animator = Model();
    if (!player || !animator) {
        WarnOnce("no mosquito (the level controller's player) or no animator on her model");
        return;
    }
    // The order matters: LookPlayer copies the old found flag to lastFindPlayer, then
    // SetFindPlayer overwrites it. Swapped, the two would always agree and she would never arm or
    // disarm.
    _human.LookPlayer();
    _human.SetFindPlayer(player->beFind);
    bool found = _human.findPlayer();

    // Runs only on the frame when found changes, both ways: it arms her when the mosquito is found
    // and disarms her when it is lost.
    if (found != _human.lastFindPlayer()) {
        PlayFace("Attack");
        attackTimer = 0;
        // -1 stands for her hand, 0 and up for an index in the bag. While she still holds
        // something the index is kept, so that the weapon is put away by the rules it was taken
        // under.
        if (useHand)
            useWeaponIndex = -1;
        else if (!weapon)
            useWeaponIndex = Random::Range(-1, 1);
        bool armed = false;
        if (useWeaponIndex >= 0) {
            // An item from the bag reaches farther than the hand: she turns within 2 and strikes
            // within 1.
            _human.settings.attackDis = 2;
            _human.settings.targetDis = 1;
            if (found && !weapon) {
                weapon = TakeItem(useWeaponIndex, rightHand.get());
                // A bag with nothing at that index: she fights with her hand.
                if (!weapon) useWeaponIndex = -1;
            } else if (!found && weapon) {
                PutWeaponAway();
            }
            // False again if the bag was empty, which sends her through the hand branch below in
            // the same frame.
            armed = useWeaponIndex >= 0;
        }
        if (!armed) {
            ArmHand();
            if (found && !weapon) {
                // HumanWeapon acts on trigger contacts, so the hand is a trigger only during a
                // fight; PutWeaponAway turns it back.
                if (auto* collider = handWeapon ? handWeapon->GetComponent<Collider>() : nullptr)
                    collider->isTrigger = true;
                weapon = handWeapon;
            } else if (!found && weapon) {
                PutWeaponAway();
            }
        }
    }

    if (LookAtIK* look = _human.lookAtIK.get()) {
        // Her head follows only a mosquito that is both found and in plain view. Losing either
        // lets go of the gaze on that frame.
        bool sees = _human.lookPlayer() && found;
        if (sees) look->target = player->transform();
        look->SetEnabled(sees);
    }

    if (found) {
        if (changingFace) {
            // Boxing plays through once before Attack returns. Otherwise a hit weight of 0.5 or
            // more brings Boxing on.
            if (changingFace->IsPlaying("Boxing") && changingFace->GetCurrentAnimaNormalTime() > 1)
                PlayFace("Attack");
            else if (animator->GetFloat(WomanParameters::HitWeight) >= 0.5f)
                PlayFace("Boxing", 0);
        }
        // Her hand swings only at what it can reach: from 0.9 m off at any height it met only air.
        bool inReach = _human.AttackPlayer();
        // AttackPlayer measures level distance only, so height is settled here, and only for the
        // hand. It is still called first because it also turns her.
        if (inReach && useWeaponIndex == -1 && !HandReaches(player->transform())) inReach = false;
        if (inReach) {
            if (useWeaponIndex == 0) {
                SetLayerWeight(kSprayLayer, 1);
                // Two timers share the spray: attackTimer starts a burst every attackTime seconds,
                // and attackDuration, counted on the frames in between, switches the can off
                // again.
                attackTimer += Time::deltaTime;
                if (attackTimer >= attackTime) {
                    attackTimer = 0;
                    animator->Play("StandAttack", kSprayLayer, 0);
                    // The can opens only once the guard layer's animation has played to its end;
                    // until then the strike is shown without spray.
                    if (animator->GetCurrentStateInfo(kGuardLayer).normalizedTime >= 1) SetWeaponUse(true);
                } else {
                    attackDuration += Time::deltaTime;
                    if (attackDuration >= attackDurationTime) {
                        attackDuration = 0;
                        SetWeaponUse(false);
                    }
                }
            } else if (useWeaponIndex == -1) {
                SetLayerWeight(kHandLayer, 1);
                SetWeaponUse(true);
                HandSwing();
            }
            // She strikes standing still. The stop is repeated every frame because the follower
            // would otherwise carry on with the chase.
            _human.StopMove();
            return;
        }
        // Found but out of reach: the weapon goes off and its layer is lowered before she follows.
        SetWeaponUse(false);
        if (useWeaponIndex >= 0)
            SetLayerWeight(kSprayLayer, 0);
        else
            SetLayerWeight(kHandLayer, 0);
        lastSwing = -1;
        moveDelayTimer += Time::deltaTime;
        // A new chase order goes out only every moveDelay seconds, and Move carries her along
        // between orders.
        if (moveDelayTimer >= moveDelay) {
            _human.GoPlayer();
            moveDelayTimer = 0;
        }
        return;
    }

    lastSwing = -1;
    // Lost sight of after a chase or task: she is sent to bed once, since the state becomes GoBed.
    // The gaze and the three upper layers are released so that she walks normally.
    if (state == State::ToSleep || state == State::GoPlayer) {
        _human.SetLastFindPlayer(false);
        if (ILevel* game = PlayingLevel()) GoAlong(game->RouteMarker("sleepPath"), "sleepPath");
        state = State::GoBed;
        if (_human.lookAtIK) _human.lookAtIK->SetEnabled(false);
        for (int layer : {kHandLayer, kGuardLayer, kSprayLayer}) SetLayerWeight(layer, 0);
    }
    GoSleep();
}

void Woman::GoSleep() {
    // Called on every frame without a mosquito, but does nothing until she has come to the bed on
    // the way there.
    if (state != State::GoBed || !Arrived()) return;
    state = State::InBed;
    // Turned before InBed starts the lying pose, which is laid out for that facing.
    ResetRotation();
    if (_human.meshAI) _human.meshAI->run = false;
    if (_human.meshAgent) _human.meshAgent->isStopped = true;
    SetBool(WomanParameters::InBed, true);
    // From the next frame on Frame takes the sleeping branch, and FindPlayer no longer runs.
    _human.sleep = true;
}

// Handles the mosquito while she lies down. Smoke wears out her endurance step by step, each step
// sets off a wave or a spray, and the last one gets her up. Both animator states are read once at
// the top, so changes to parameters made below show up in a later frame.
void Woman::SleepFindPlayer() {
    PlayerManager* player = Player();
    Animator* animator = Model();
    if (!player || !animator) {
        WarnOnce("no mosquito (the level controller's player) or no animator on her model");
        return;
    }
    AnimatorStateInfo next = animator->GetNextStateInfo(0);
    AnimatorStateInfo current = animator->GetCurrentStateInfo(0);

    // Blending back into a lying pose or out of bed means the reaction is over, so its flag is
    // dropped. With both flags set, ToWave goes first and SleepAttack on a later frame.
    if (IsAny(next, {"SleepUp", "SleepRight", "SleepClimb", "OutBed"})) {
        if (animator->GetBool(WomanParameters::ToWave))
            animator->SetBool(WomanParameters::ToWave, false);
        else if (animator->GetBool(WomanParameters::SleepAttack))
            animator->SetBool(WomanParameters::SleepAttack, false);
    }

    // The first half of the wave is the wind-up. After that BeWave is called on every frame until
    // the animation leaves this state.
    if (IsAny(current, {"SleepRightWave", "SleepUpWave"}) && current.normalizedTime > 0.5f) player->BeWave();

    if (player->inSmoking) {
        // Counts only time spent in smoke and keeps its value between bouts, so several short ones
        // add up.
        enduranceTimer += Time::deltaTime;
        if (enduranceTimer >= enduranceTime) {
            // Her cry is a sound effect: the sound switch gates it; it waits for her source to be free.
            if (_human.audioSource && AudioManager::instance)
                AudioManager::instance->PlaySoundUnlessPlaying(
                    *_human.audioSource, "WomanBeAttack" + std::to_string(Random::Range(0, 2)));
            enduranceTime = Random::Range(enduraceMinTime, enduraceMaxTime);
            enduranceTimer = 0;
            --enduranceCount;
            // About three times in ten she reaches for the spray, otherwise she waves.
            if (Random::Range(0, 1001) >= 701)
                animator->SetBool(WomanParameters::SleepAttack, true);
            else
                animator->SetBool(WomanParameters::ToWave, true);
        }
    }

    // The can is out only while an attack animation is current. The first frame after it puts the
    // can back in the bag.
    if (IsAny(current, {"SleepRightAttack", "SleepUpAttack"})) {
        useWeaponIndex = 0;
        if (SceneObject* can = TakeItem(0, leftHand.get())) {
            weapon = can;
            SetWeaponUse(true);
        }
    } else if (weapon) {
        PutWeaponAway();
    }

    // With a count of 3 she gets up at the third cry. The count stays used up until Move begins,
    // but the face plays only while InBed is still set.
    if (enduranceCount == 0) {
        if (animator->GetBool(WomanParameters::InBed)) PlayFace("OpenEye");
        animator->SetBool(WomanParameters::InBed, false);
    }

    // On the way into Move she is awake: the mosquito is marked as found, endurance is drawn anew
    // for the next night, and FindPlayer takes over from the following frame.
    if (next.IsName("Move")) {
        player->flee = false;
        player->beFind = true;
        player->fleeTimer = 0;
        _human.sleep = false;
        enduranceCount = Random::Range(enduranceMinCount, enduranceMaxCount);
        enduranceTime = Random::Range(enduraceMinTime, enduraceMaxTime);
        state = State::GoPlayer;
    }
}

void Woman::Sleeping() {
    Animator* animator = Model();
    if (!animator) return;
    AnimatorStateInfo next = animator->GetNextStateInfo(0);
    AnimatorStateInfo current = animator->GetCurrentStateInfo(0);
    // The eyes close as she settles from GoBed into SleepUp; after one full run of CloseEye the
    // sleeping face follows.
    if (next.IsName("SleepUp") && current.IsName("GoBed"))
        PlayFace("CloseEye");
    else if (changingFace && changingFace->IsPlaying("CloseEye") &&
             changingFace->GetCurrentAnimaNormalTime() > 1)
        PlayFace("Sleeping");

    // A turn asked for earlier has not been reached yet, so no other is drawn meanwhile.
    if (animator->GetBool(WomanParameters::ToRightSleep) && !current.IsName("SleepRight")) return;
    if (animator->GetBool(WomanParameters::ToClimbSleep) && !current.IsName("SleepClimb")) return;
    // Passes for about 1.5 in 1000 frames, so at 60 frames a second she turns roughly every 11
    // seconds. The chance is per frame and shifts with the frame rate.
    if (Random::Range(0.0f, 1000.0f) <= 998.5f) return;
    if (animator->GetBool(WomanParameters::SleepAttack) || animator->GetBool(WomanParameters::ToWave)) return;
    // Each case writes both flags, so the two poses are never requested together.
    switch (Random::Range(0, 3)) {
    case 0:
        animator->SetBool(WomanParameters::ToRightSleep, false);
        animator->SetBool(WomanParameters::ToClimbSleep, false);
        break;
    case 1:
        animator->SetBool(WomanParameters::ToRightSleep, true);
        animator->SetBool(WomanParameters::ToClimbSleep, false);
        break;
    default:
        animator->SetBool(WomanParameters::ToRightSleep, false);
        animator->SetBool(WomanParameters::ToClimbSleep, true);
        break;
    }
}

void Woman::BeAttack(int attack) {
    // Hits after death are ignored, so the Dead animation and the sound do not start again.
    if (state == State::Dead) return;
    _human.BeAttack(attack);
    if (_human.audioSource && AudioManager::instance)
        AudioManager::instance->PlaySound(*_human.audioSource, "Attack");
    // Read after Human::BeAttack, which has lowered the hit points through SetHp by then.
    if (_hp <= 0) state = State::Dead;
}

// ---- description --------------------------------------------------------------------------------

// The states, parameters and faces that her routine names must exist on her model and face.
std::vector<std::string> Woman::ConfigurationWarnings() const {
    std::vector<std::string> w;
    Transform* model = transform().childCount() > 0 ? transform().GetChild(0) : nullptr;
    ExpectAnimator(
        w, model ? model->object().GetComponent<Animator>() : nullptr, "her model's Animator",
        {"Move", "Dead", "BeAttack", "StandAttack", "GoBed", "SleepClimb", "SleepRight", "SleepUp"},
        {WomanParameters::Forward, WomanParameters::InBed, WomanParameters::Dead, WomanParameters::WipeFace,
         WomanParameters::ToBathtub, WomanParameters::Scrub, WomanParameters::DigOut,
         WomanParameters::SleepAttack, WomanParameters::ToWave, WomanParameters::ToRightSleep,
         WomanParameters::ToClimbSleep});
    auto* face = GetComponent<ChangingFace>();
    ExpectSet(w, face != nullptr, "ChangingFace");
    // Has to match the names passed to PlayFace in this class; a new face there needs an entry
    // here.
    if (face)
        for (const char* name :
             {"Attack", "Boxing", "CloseEye", "Faint", "Gloat", "Idel", "OpenEye", "Scrub", "Sleeping"})
            if (std::none_of(face->faceAnimas.begin(), face->faceAnimas.end(),
                             [name](const ChangingFace::FaceAnima& a) { return a.name == name; }))
                w.push_back(std::string("ChangingFace has no face animation \"") + name + "\"");
    return w;
}

void Woman::Describe(Fields& f) {
    f.Property(
        "state", [this] { return static_cast<int>(state); },
        [this](int v) {
            constexpr int count = static_cast<int>(std::size(EnumNames<State>::names));
            // Checked before the cast, since a number outside the enum would select no real state.
            // The bound follows the name table, so added states are accepted by themselves.
            if (v < 0 || v >= count)
                throw FieldError("no such state: " + std::to_string(v) + " (0 to " +
                                 std::to_string(count - 1) + ")");
            state = static_cast<State>(v);
        });
    f.Property(
        "stateName", [this] { return std::string(EnumName(state)); },
        [this](const std::string& name) {
            auto value = EnumFromName<State>(name);
            if (!value) throw FieldError("no such state: \"" + name + "\"");
            state = *value;
        });
    f("_hp", _hp);
    // Goes through SetHp, while _hp above writes the field directly.
    f.Property(
        "hp", [this] { return _hp; }, [this](int v) { SetHp(v); });
    f("maxHp", maxHp);
    f("_human", _human);
    f("_eye", _eye);
    f("weapon", weapon);
    f("handWeapon", handWeapon);
    f("handAttack", handAttack);
    f("sprayAttack", sprayAttack);
    f("leftHand", leftHand);
    f("rightHand", rightHand);
    f("useHand", useHand);
    f("bag", bag);
    f("useWeaponIndex", useWeaponIndex);
    f("attackTime", attackTime);
    f("attackTimer", attackTimer);
    f("attackDuration", attackDuration);
    f("attackDurationTime", attackDurationTime);
    f("moveDelay", moveDelay);
    f("moveDelayTimer", moveDelayTimer);
    f("enduranceMinCount", enduranceMinCount);
    f("enduranceMaxCount", enduranceMaxCount);
    f("enduraceMinTime", enduraceMinTime);
    f("enduraceMaxTime", enduraceMaxTime);
    f("enduranceCount", enduranceCount);
    f("enduranceTime", enduranceTime);
    f("enduranceTimer", enduranceTimer);
    f("changingFace", changingFace);
    f("swingSounds", swingSounds);
    f.Method("BeAttack", [this](const Json& args) -> Json {
        // Takes [3] or a bare 3; a value such as 2.5 is refused, not rounded.
        const Json& value = args.is_array() && !args.empty() ? args[0] : args;
        if (!value.is_number_integer())
            throw FieldError("BeAttack takes a whole number, got " + Excerpt(value));
        BeAttack(value.get<int>());
        return nullptr;
    });
    // Lets a single step be run by name outside the frame loop. The capture step = step makes a
    // copy, since C++17 does not allow a structured binding to be captured directly.
    for (auto [name, step] :
         {std::pair{"FindPlayer", &Woman::FindPlayer}, std::pair{"GoSleep", &Woman::GoSleep},
          std::pair{"SleepFindPlayer", &Woman::SleepFindPlayer}, std::pair{"Sleeping", &Woman::Sleeping}})
        f.Method(name, [this, step = step](const Json&) -> Json {
            (this->*step)();
            return nullptr;
        });
}

} // namespace nb
