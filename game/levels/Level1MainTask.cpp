/*
 * Watches the stove and the fan every frame and sends her to the fan the first time the flame is
 * found on. _disable keeps her from being sent again, and _ok follows the fan's switch.
 */
#include "game/levels/Level1MainTask.h"

#include "engine/anim/InteractionSystem.h"
#include "game/tasks/Switches.h"

namespace nb {

NB_MAIN_TASK(Level1MainTask);

void Level1MainTask::OnFrame() {
    _toOk = fireSwitch && fireSwitch->open;
    _ok = fanSwitch && fanSwitch->open;
    MainTask();
}

void Level1MainTask::MainTask() {
    if (!_toOk || _disable || !fanSwitch) return;
    _disable = true;
    SendToSwitch("toOpenFanPath", fanSwitch->interactionObject, true);
}

void Level1MainTask::Describe(Fields& f) {
    LevelMainTask::Describe(f);
    f("fireSwitch", fireSwitch);
    f("fanSwitch", fanSwitch);
}

} // namespace nb
