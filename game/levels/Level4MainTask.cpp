#include "game/levels/Level4MainTask.h"

#include "engine/render/Light.h"
#include "game/tasks/CheckTargetInArea.h"
#include "game/tasks/Switches.h"
#include "game/woman/Human.h"
#include "game/woman/Insecticide.h"
#include "game/woman/Woman.h"

namespace nb {

NB_MAIN_TASK(Level4MainTask);

void Level4MainTask::OnEnable() {
    ShowArea(shampooBottleInArea, true);
    ShowArea(womanInShowerArea, true);
}

void Level4MainTask::OnDisable() {
    ShowArea(shampooBottleInArea, false);
    ShowArea(womanInShowerArea, false);
}

void Level4MainTask::OnStart() {
    LevelMainTask::OnStart();
    if (bathRoomLight) bathRoomLight->SetEnabled(false);
    if (showerEffect) showerEffect->SetActive(false);
    sprayBottle = shampooBottle ? shampooBottle->GetComponent<SprayBottle>() : nullptr;
    if (womanInShowerArea) womanInShowerArea->Watch(HerBody());
    if (shampooBottleInArea) shampooBottleInArea->Watch(shampooBottle.get());
    // Where she and the mosquito start, her first state and her towel are the level's entry.
}

void Level4MainTask::OnFrame() {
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
    if (inArea) sprayIsOver = true;
    // Once at the shower she stays and scrubs: sent there again every frame, she would be walking
    // on the spot, the state her arrival sets overwritten before she could ever play it.
    if (woman->isShowering()) {
        UpdateShower();
        return;
    }
    if (inArea) woman->WipeFace();
    if (bathubSwitch && bathubSwitch->open && sprayIsOver) {
        // Her walk to the tub still runs the first time; it ends so that she heads for the shower.
        woman->GoToShower(!sentToShower);
        sentToShower = true;
    }
    UpdateShower();
}

void Level4MainTask::UpdateShower() {
    bool showering = womanInShowerArea && womanInShowerArea->inArea;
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

} // namespace nb
