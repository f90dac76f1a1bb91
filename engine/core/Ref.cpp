/*
 * Hands out the numbered slots behind Ref, reusing released ones before growing the table by
 * chunks. A slot's generation tells its present object from earlier ones.
 */
#include "engine/core/Ref.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace nb::detail {

namespace {
struct SlotTable {
    uint32_t size = 0;
    std::vector<uint32_t> free;
};
// Never freed: objects still alive at program exit (a scene not shut down) release into it.
SlotTable& Table() {
    static SlotTable* table = new SlotTable;
    return *table;
}
} // namespace

uint32_t AcquireSlot(Object* object) {
    SlotTable& t = Table();
    if (!t.free.empty()) {
        uint32_t index = t.free.back();
        t.free.pop_back();
        // The generation stays as ReleaseSlot left it, so handles to the former object still read
        // null.
        Slot(index).object = object;
        return index;
    }
    uint32_t index = t.size;
    // Index 5000 falls in chunk 1, entry 904.
    uint32_t chunk = index >> kSlotChunkBits;
    if (chunk >= kSlotChunkCount) {
        std::fprintf(stderr, "more than %u objects alive at once\n", kSlotChunkCount << kSlotChunkBits);
        std::abort();
    }
    if (!slotChunks[chunk]) slotChunks[chunk] = new HandleSlot[size_t{1} << kSlotChunkBits];
    ++t.size;
    Slot(index) = HandleSlot{object, 1};
    return index;
}

void ReleaseSlot(uint32_t index) {
    SlotTable& t = Table();
    HandleSlot& slot = Slot(index);
    slot.object = nullptr;
    // Makes every Ref taken on the dying object mismatch.
    ++slot.generation;
    t.free.push_back(index);
}

} // namespace nb::detail
