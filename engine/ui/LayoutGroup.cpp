/*
 * Walks the children in order with a cursor that starts at the padded top left corner, pins each
 * active child's rectangle there and advances by its scaled size plus spacing. Inactive children
 * and those without a rectangle take no room.
 */
#include "engine/ui/LayoutGroup.h"

namespace nb {

void LayoutGroup::Arrange() {
    auto* rect = GetComponent<RectTransform>();
    Arrange(rect ? rect->ComputeFrame() : RectTransform::ScreenFrame());
}

void LayoutGroup::Arrange(const RectTransform::Frame& own) {
    glm::vec2 cursor(padding.x, -padding.z);
    for (int i = 0, n = object().ChildCount(); i < n; ++i) {
        SceneObject& child = object().Child(i);
        auto* rect = child.GetComponent<RectTransform>();
        if (!rect || !child.activeSelf()) continue;
        rect->anchorMin = rect->anchorMax = glm::vec2(0, 1);
        glm::vec2 size = rect->sizeDelta * glm::vec2(child.transform().localScale());
        // Offsets from the child's corner to its pivot; y points up, so down is negative. A 100 by
        // 40 child with a centred pivot and the cursor at (0, 0) gets (50, -20).
        rect->anchoredPosition = cursor + glm::vec2(rect->pivot.x * size.x, -(1 - rect->pivot.y) * size.y);
        rect->SyncTransform(own); // so a later local-position write is not mistaken for a move
        if (vertical)
            cursor.y -= size.y + spacing;
        else
            cursor.x += size.x + spacing;
    }
}

void LayoutGroup::Describe(Fields& f) {
    f("vertical", vertical);
    f("spacing", spacing);
    f("padding", padding);
}

} // namespace nb
