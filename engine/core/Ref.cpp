#include "engine/core/Ref.h"

#include <deque>
#include <vector>

namespace nb::detail {

namespace {
struct SlotTable {
    std::deque<HandleSlot> slots; // deque: growing never moves existing slots
    std::vector<uint32_t> free;
};
// Never freed: objects still alive at program exit (a scene not shut down) release into it.
SlotTable& Table() {
    static SlotTable* table = new SlotTable;
    return *table;
}
} // namespace

HandleSlot& Slot(uint32_t index) {
    return Table().slots[index];
}

uint32_t AcquireSlot(Object* object) {
    SlotTable& t = Table();
    if (!t.free.empty()) {
        uint32_t index = t.free.back();
        t.free.pop_back();
        t.slots[index].object = object;
        return index;
    }
    t.slots.push_back(HandleSlot{object, 1});
    return static_cast<uint32_t>(t.slots.size() - 1);
}

void ReleaseSlot(uint32_t index) {
    SlotTable& t = Table();
    t.slots[index].object = nullptr;
    ++t.slots[index].generation;
    t.free.push_back(index);
}

} // namespace nb::detail
