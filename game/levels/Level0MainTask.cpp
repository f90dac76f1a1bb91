/*
 * Reads the television and light switches every frame and, from their states, sends her along at
 * most one path per call. _ok follows the light switch.
 */
#include "game/levels/Level0MainTask.h"

#include "engine/anim/InteractionSystem.h"
#include "game/tasks/Switches.h"

namespace nb {

NB_MAIN_TASK(Level0MainTask);

void Level0MainTask::OnFrame() {
    _toOk = tvSwitch && tvSwitch->open;
    _ok = lightSwitch && lightSwitch->open;
    MainTask();
}

void Level0MainTask::MainTask() {
    if (!tvSwitch || !lightSwitch) return;
    // _disable lets this happen once; otherwise the lit television would send her again every
    // frame and the branches below would not be reached.
    if (_toOk && !_disable) {
        _disable = true;
        SendToSwitch("toOpenLightPath", lightSwitch->interactionObject, true);
    } else if (lightSwitch->open && tvSwitch->open && !HandBusy()) {
        SendToSwitch("toCloseTVPath", tvSwitch->interactionObject, false);
    } else if (lightSwitch->open && !tvSwitch->open && !HandBusy()) {
        // The television is off by now and the light is still on, so the path to the light is used
        // again.
        SendToSwitch("toOpenLightPath", lightSwitch->interactionObject, false);
    }
}

void Level0MainTask::Describe(Fields& f) {
    LevelMainTask::Describe(f);
    f("tvSwitch", tvSwitch);
    f("lightSwitch", lightSwitch);
}

} // namespace nb
