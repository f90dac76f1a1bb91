/*
 * Decides from per-frame checks of switches, areas and the woman's state whether the main goal of
 * a level or battle is met, and steers her towards it. LevelMainTask::OnStart finds her through
 * the playing level, so the overriding OnStart methods call it first. In the levels that use them,
 * _toOk tells that the trigger has come and _disable that the one-time reaction to it has been
 * given; _ok is the goal itself. SendToSwitch gives her state, path and hand target together.
 */
#include "game/levels/LevelMainTasks.h"

#include "engine/anim/Animator.h"
#include "engine/anim/InteractionSystem.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Light.h"
#include "game/player/PlayerManager.h"
#include "game/tasks/CheckTargetInArea.h"
#include "game/tasks/Switches.h"
#include "game/tasks/TaskManager.h"
#include "game/woman/ChangingClothes.h"
#include "game/woman/Insecticide.h"
#include "game/woman/MainTaskInteractive.h"
#include "game/woman/NavMeshAI.h"
#include "game/woman/Woman.h"

namespace nb {

namespace {

void SetActive(const Ref<CheckTargetInArea>& area, bool active) {
    if (area) area->object().SetActive(active);
}

// Looks at layer 0 only. Without an animator the answer is false, so a goal waiting for a state
// stays open.
bool AnimationIs(const Woman& woman, const char* state) {
    Animator* animator = woman.human()->animator.get();
    return animator && animator->GetCurrentStateInfo(0).IsName(state);
}

} // namespace

// ---- shared steps ----------------------------------------------------------------------------

void LevelMainTask::OnStart() {
    ILevel* level = PlayingLevel();
    SceneObject* her = level ? level->womanObject() : nullptr;
    woman = her ? her->GetComponent<Woman>() : nullptr;
}

Transform* LevelMainTask::Marker(const char* name) const {
    ILevel* level = PlayingLevel();
    return level ? level->RouteMarker(name) : nullptr;
}

bool LevelMainTask::HandBusy() const {
    auto* hands = woman ? woman->GetComponent<InteractionSystem>() : nullptr;
    return hands && hands->IsInInteraction();
}

// Without the woman or the marker nothing changes, not even her state. Otherwise the hand target
// is replaced as well, and an empty target clears the previous one. With halt, run is cleared
// after the path is set, so that false is the value that stays.
void LevelMainTask::SendToSwitch(const char* marker, const Ref<Component>& target, bool halt) {
    Transform* point = Marker(marker);
    if (!woman || !point) return;
    woman->state = Woman::State::Interactive;
    Human& body = *woman->human();
    body.SetMeshAIPath({point});
    if (halt && body.meshAI) body.meshAI->run = false;
    if (auto* reach = woman->GetComponent<MainTaskInteractive>())
        reach->target = target ? target->GetComponent<InteractionObject>() : nullptr;
}

void LevelMainTask::Describe(Fields& f) {
    f.Property(
        "ok", [this] { return _ok; }, [this](bool v) { _ok = v; });
    f.Property(
        "toOk", [this] { return _toOk; }, [this](bool v) { _toOk = v; });
    f.Property(
        "disable", [this] { return _disable; }, [this](bool v) { _disable = v; });
    f("_taskTips", _taskTips);
    f("woman", woman);
}

// ---- level 0: the television gets her up, she switches the light on --------------------------

void Level0MainTask::OnFrame() {
    // Both flags follow the switches every frame, so turning the light off again takes the goal
    // back.
    _toOk = tvSwitch && tvSwitch->open;
    _ok = lightSwitch && lightSwitch->open;
    MainTask();
}

void Level0MainTask::MainTask() {
    if (!tvSwitch || !lightSwitch) return;
    // The first order is given once, when the television comes on. With the light on too, she is
    // sent to the television; with the television off and the light still on, back to the light.
    // These later orders repeat every frame while their condition holds, and HandBusy keeps them
    // from redirecting her during an interaction.
    if (_toOk && !_disable) {
        _disable = true;
        SendToSwitch("toOpenLightPath", lightSwitch->interactionObject, true);
    } else if (lightSwitch->open && tvSwitch->open && !HandBusy()) {
        SendToSwitch("toCloseTVPath", tvSwitch->interactionObject, false);
    } else if (lightSwitch->open && !tvSwitch->open && !HandBusy()) {
        SendToSwitch("toOpenLightPath", lightSwitch->interactionObject, false);
    }
}

void Level0MainTask::Describe(Fields& f) {
    LevelMainTask::Describe(f);
    f("tvSwitch", tvSwitch);
    f("lightSwitch", lightSwitch);
}

// ---- level 1: the stove's flame makes it warm, she switches the fan on -------------------------

void Level1MainTask::OnFrame() {
    _toOk = fireSwitch && fireSwitch->open;
    _ok = fanSwitch && fanSwitch->open;
    MainTask();
}

void Level1MainTask::MainTask() {
    // The missing fan is checked before _disable is set, so it does not use up the single order.
    // Once given, relighting the flame does not send her again.
    if (!_toOk || _disable || !fanSwitch) return;
    _disable = true;
    SendToSwitch("toOpenFanPath", fanSwitch->interactionObject, true);
}

void Level1MainTask::Describe(Fields& f) {
    LevelMainTask::Describe(f);
    f("fireSwitch", fireSwitch);
    f("fanSwitch", fanSwitch);
}

// ---- level 2: get her out of bed again and again ---------------------------------------------

void Level2MainTask::OnStart() {
    LevelMainTask::OnStart();
    // Starting from her real state keeps a woman who is already up from counting as having just
    // got out of bed.
    if (woman) lastState = woman->human()->sleep;
}

void Level2MainTask::MainTask() {
    if (_ok || !woman) return;
    // At least the target: one more time out of bed before she is seen walking still counts.
    if (outBedCount >= taskTargetOutBedCount && AnimationIs(*woman, "Move")) {
        _ok = true;
        return;
    }
    bool sleep = woman->human()->sleep;
    // Counts the change from asleep to awake, not the time awake: asleep, awake, awake, asleep,
    // awake over five frames adds 2.
    if (!sleep && lastState) ++outBedCount;
    lastState = sleep;
}

void Level2MainTask::Describe(Fields& f) {
    LevelMainTask::Describe(f);
    f("outBedCount", outBedCount);
    f("taskTargetOutBedCount", taskTargetOutBedCount);
    f("lastState", lastState);
}

// ---- level 3: lead her about, then to the bathroom -------------------------------------------

void Level3MainTask::OnEnable() {
    SetActive(checkPlayerInArea, true);
    SetActive(checkWomanInArea, true);
}

void Level3MainTask::OnDisable() {
    SetActive(checkPlayerInArea, false);
    SetActive(checkWomanInArea, false);
}

void Level3MainTask::OnStart() {
    LevelMainTask::OnStart();
    taskManager = TaskManager::instance;
}

void Level3MainTask::MainTask() {
    if (!woman) return;
    // Stays true with no task manager or an empty list; a single unfinished side task makes it
    // false.
    bool sideTasksDone = true;
    if (taskManager)
        for (const TaskManager::Tasking& t : taskManager->taskings) sideTasksDone = sideTasksDone && t.ok;
    glm::vec3 position = woman->transform().position();
    // Only steps taken in the GoPlayer state count, but lastPos moves on in every state. A step of
    // 2 while following adds 2; the same step in another state adds nothing now and is not added
    // later either.
    if (woman->state == Woman::State::GoPlayer) currentWalkDistance += glm::distance(lastPos, position);
    lastPos = position;
    if (currentWalkDistance >= taskTargetWalkDistance && sideTasksDone) _toOk = true;

    if (_toOk && !_disable) {
        _disable = true;
        if (doorSwitch) SendToSwitch("toOpenShowerDoorPath", doorSwitch->interactionObject, true);
    } else if (doorSwitch && doorSwitch->open && !toBath && !HandBusy()) {
        toBath = true;
        woman->state = Woman::State::GoBathRoom;
        if (Transform* bath = Marker("toBathPath")) woman->human()->SetMeshAIPath({bath});
    } else if (checkWomanInArea && checkWomanInArea->inArea) {
        woman->state = Woman::State::Interactive;
        woman->human()->StopMove();
    }
    _ok = checkPlayerInArea && checkPlayerInArea->inArea;
}

void Level3MainTask::Describe(Fields& f) {
    LevelMainTask::Describe(f);
    f("doorSwitch", doorSwitch);
    f("currentWalkDistance", currentWalkDistance);
    f("taskTargetWalkDistance", taskTargetWalkDistance);
    f("checkPlayerInArea", checkPlayerInArea);
    f("checkWomanInArea", checkWomanInArea);
    f("lastPos", lastPos);
    f("toBath", toBath);
    f("taskManager", taskManager);
}

// ---- level 4: from the bath to the shower ------------------------------------------------------

void Level4MainTask::OnEnable() {
    SetActive(shampooBottleInArea, true);
}

void Level4MainTask::OnDisable() {
    SetActive(shampooBottleInArea, false);
}

void Level4MainTask::OnStart() {
    LevelMainTask::OnStart();
    if (bathRoomLight) bathRoomLight->SetEnabled(false);
    if (showerEffect) showerEffect->SetActive(false);
    sprayBottle = shampooBottle ? shampooBottle->GetComponent<SprayBottle>() : nullptr;
    // Where she and the mosquito start, her first state and her towel are the level's entry.
}

void Level4MainTask::OnFrame() {
    // Used up once: the light that OnStart switched off comes on in the first frame that finds
    // start set.
    if (start) {
        start = false;
        if (bathRoomLight) bathRoomLight->SetEnabled(true);
    }
    MainTask();
}

void Level4MainTask::MainTask() {
    if (!woman) return;
    bool inArea = shampooBottleInArea && shampooBottleInArea->inArea;
    if (sprayBottle) sprayBottle->SetUse(inArea);
    // Remembered for good, so the bottle may leave the area before the tub switch is opened.
    if (inArea) sprayIsOver = true;
    // Once at the shower she stays and scrubs: sent there again every frame, she would be walking
    // on the spot, the state her arrival sets overwritten before she could ever play it.
    if (woman->state == Woman::State::InShowerRoom) {
        UpdateShower();
        return;
    }
    // Must come before the tub check: when both apply, GoShowerRoom replaces WipeFace in the same
    // frame.
    if (inArea) woman->state = Woman::State::WipeFace;
    if (bathubSwitch && bathubSwitch->open && sprayIsOver) {
        // Her walk to the tub still runs; it ends here so that she heads for the shower.
        if (!sentToShower) woman->human()->StopMove();
        sentToShower = true;
        woman->state = Woman::State::GoShowerRoom;
    }
    UpdateShower();
}

void Level4MainTask::UpdateShower() {
    bool showering = womanInShowerArea && womanInShowerArea->inArea;
    // Compared first so that the effect is switched only when she enters or leaves the area, not
    // every frame.
    if (showerEffect && showerEffect->activeSelf() != showering) showerEffect->SetActive(showering);
    _ok = showering;
}

void Level4MainTask::Describe(Fields& f) {
    LevelMainTask::Describe(f);
    f("shampooBottleInArea", shampooBottleInArea);
    f("womanInShowerArea", womanInShowerArea);
    f("bathubSwitch", bathubSwitch);
    f("shampooBottle", shampooBottle);
    f("sprayBottle", sprayBottle);
    f("bathRoomLight", bathRoomLight);
    f("showerEffect", showerEffect);
    f("sprayIsOver", sprayIsOver);
    f("sentToShower", sentToShower);
    f("start", start);
}

// ---- level 5: keep her in the bathroom ---------------------------------------------------------

void Level5MainTask::OnStart() {
    LevelMainTask::OnStart();
    if (soap) soap->SetActive(false);
    // Where she and the mosquito start, her first state and her towel are the level's entry.
}

void Level5MainTask::OnFrame() {
    if (start) {
        start = false;
        if (bathRoomLight) bathRoomLight->SetEnabled(true);
        if (woman) woman->human()->StopMove();
    }
    MainTask();
}

void Level5MainTask::MainTask() {
    if (!woman) return;
    // An area that is unset counts as not filled: with three areas and two in water the result is
    // false. An empty list leaves it true, and the soap appears at once.
    bool allInWater = true;
    for (const Ref<CheckTargetInArea>& area : clothesInWaterArea)
        allInWater = allInWater && area && area->inArea;
    if (allInWater && !_disable) {
        _disable = true;
        if (soap) soap->SetActive(true);
        woman->state = Woman::State::ToDigOut;
    }
    if (soapInHeadArea && soapInHeadArea->inArea) {
        woman->state = Woman::State::Dead;
        // This runs each frame the soap is in the area, so the check keeps it from getting a
        // second Rigidbody.
        if (soap && !soap->GetComponent<Rigidbody>()) soap->AddComponent<Rigidbody>().useGravity = true;
    }
    // Waits for the animation and not for the state set above, so the goal is met only once her
    // death is playing; it then stays met.
    if (AnimationIs(*woman, "Dead")) _ok = true;
}

void Level5MainTask::Describe(Fields& f) {
    LevelMainTask::Describe(f);
    f("clothesInWaterArea", clothesInWaterArea);
    f("soapInHeadArea", soapInHeadArea);
    f("soap", soap);
    f("bathRoomLight", bathRoomLight);
    f("start", start);
}

// ---- battle: defeat her ----------------------------------------------------------------------

void BattleMainTask::OnStart() {
    LevelMainTask::OnStart();
    ILevel* level = PlayingLevel();
    SceneObject* mosquito = level ? level->playerObject() : nullptr;
    playerManager = mosquito ? mosquito->GetComponent<PlayerManager>() : nullptr;
}

void BattleMainTask::MainTask() {
    // Goes by her state alone, so unlike level 5 it does not wait for an animation.
    _ok = woman && woman->state == Woman::State::Dead;
    // In battle she hunts until one of them is down: the mosquito never gets away.
    if (playerManager) playerManager->fleeTimer = 0;
}

void BattleMainTask::Describe(Fields& f) {
    LevelMainTask::Describe(f);
    f("playerManager", playerManager);
}

} // namespace nb
