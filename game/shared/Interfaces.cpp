/*
 * Finds the current level by casting the slot's occupant to ILevel, which gives null for another
 * type.
 */
#include "game/shared/Interfaces.h"

#include "engine/core/Component.h"
#include "engine/core/InstanceSlots.h"

namespace nb {

ILevel* PlayingLevel() {
    return dynamic_cast<ILevel*>(ReadInstanceSlot("GameManager"));
}

} // namespace nb
