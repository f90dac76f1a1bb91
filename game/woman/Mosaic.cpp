/*
 * Shows or hides a list of cover objects together, from code or through the methods Describe
 * registers; null entries are skipped, so one unset reference does not stop the rest.
 */
#include "game/woman/Mosaic.h"

#include "engine/core/SceneObject.h"

namespace nb {

void Mosaic::OpenMosaic() {
    for (auto& cover : mosaic)
        if (cover) cover->SetActive(true);
}

void Mosaic::OffMosaic() {
    for (auto& cover : mosaic)
        if (cover) cover->SetActive(false);
}

void Mosaic::Describe(Fields& f) {
    f("mosaic", mosaic);
    f.Method("OpenMosaic", [this](const Json&) {
        OpenMosaic();
        return Json();
    });
    f.Method("OffMosaic", [this](const Json&) {
        OffMosaic();
        return Json();
    });
}

} // namespace nb
