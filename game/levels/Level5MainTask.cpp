/*
 * Runs in two stages: when every garment lies in its water area the soap appears and she digs out,
 * and when the soap reaches the area at her head she faints. The task counts as done once her
 * "Dead" animation is seen. Garments and areas are shown and hidden together with the task.
 */
#include "game/levels/Level5MainTask.h"

#include "engine/physics/Rigidbody.h"
#include "engine/render/Light.h"
#include "game/tasks/CheckTargetInArea.h"
#include "game/woman/Human.h"
#include "game/woman/Woman.h"

namespace nb {

NB_MAIN_TASK(Level5MainTask);

void Level5MainTask::OnEnable() {
    for (const Ref<SceneObject>& garment : clothes)
        if (garment) garment->SetActive(true);
    for (const Ref<CheckTargetInArea>& area : clothesInWaterArea) ShowArea(area, true);
    ShowArea(soapInHeadArea, true);
}

void Level5MainTask::OnDisable() {
    for (const Ref<SceneObject>& garment : clothes)
        if (garment) garment->SetActive(false);
    for (const Ref<CheckTargetInArea>& area : clothesInWaterArea) ShowArea(area, false);
    ShowArea(soapInHeadArea, false);
}

void Level5MainTask::OnStart() {
    LevelMainTask::OnStart();
    // Garment and area belong together by index, and the shorter list sets the end: with three
    // garments and two areas, the third garment is not watched.
    for (size_t i = 0; i < clothes.size() && i < clothesInWaterArea.size(); ++i)
        if (clothesInWaterArea[i]) clothesInWaterArea[i]->Watch(clothes[i].get());
    if (soapInHeadArea) soapInHeadArea->Watch(soap.get());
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
    // An empty entry in the list counts as not in the water and holds the stage back, while an
    // empty list passes at once.
    bool allInWater = true;
    for (const Ref<CheckTargetInArea>& area : clothesInWaterArea)
        allInWater = allInWater && area && area->inArea;
    // Happens once, so a garment taken out of the water later does not undo it.
    if (allInWater && !_disable) {
        _disable = true;
        if (soap) soap->SetActive(true);
        woman->DigOut();
    }
    if (soapInHeadArea && soapInHeadArea->inArea) {
        woman->Faint();
        // This branch runs on every call while the soap is in the area, so the test keeps a second
        // Rigidbody from being added. With gravity on, the soap can fall.
        if (soap && !soap->GetComponent<Rigidbody>()) soap->AddComponent<Rigidbody>().useGravity = true;
    }
    if (HerAnimationIs("Dead")) _ok = true;
}

void Level5MainTask::Describe(Fields& f) {
    LevelMainTask::Describe(f);
    f("clothes", clothes);
    f("clothesInWaterArea", clothesInWaterArea);
    f("soapInHeadArea", soapInHeadArea);
    f("soap", soap);
    f("bathRoomLight", bathRoomLight);
    f("start", start);
}

} // namespace nb
