#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace nb {

class Canvas;

// An axis-aligned rectangle on the screen in pixels, origin bottom left.
struct ScreenRect {
    glm::vec2 min{0};
    glm::vec2 size{0};
    glm::vec2 max() const { return min + size; }
    glm::vec2 center() const { return min + size * 0.5f; }
    bool Contains(glm::vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x < min.x + size.x && p.y < min.y + size.y;
    }
};

// A user-interface element's rectangle inside its parent's, in canvas units (see Canvas). Anchors and
// pivot are fractions of the parent's and its own size; the local scale comes from the Transform and
// scales about the pivot. The Transform's local position mirrors the pivot's place relative to the
// parent's pivot: setting it moves the element (the layout pass folds it into anchoredPosition), and a
// new parent keeps the anchored position.
class RectTransform final : public Component {
public:
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 anchoredPosition{0};
    glm::vec2 sizeDelta{100, 100};

    void SetAnchors(glm::vec2 min, glm::vec2 max) { anchorMin = min, anchorMax = max; }
    // Fills the parent: anchors at the corners, no offsets.
    void Stretch();

    // The rectangle in screen pixels, local scales included.
    ScreenRect screenRect() const;
    // Size in canvas units, before scales.
    glm::vec2 rectSize() const;
    // Screen pixels <-> this element's own space (canvas units, origin at the pivot).
    glm::vec2 ScreenToLocal(glm::vec2 screenPoint) const;
    glm::vec2 LocalToScreen(glm::vec2 localPoint) const;
    // Screen pixels per canvas unit here, local scales included.
    glm::vec2 pixelScale() const;

    void Describe(Fields& f) override;

    struct Frame {
        glm::vec2 origin{0};  // the pivot in screen pixels
        glm::vec2 scale{1};   // screen pixels per local unit
        glm::vec2 rectMin{0}; // own rectangle relative to the pivot, local units
        glm::vec2 rectSize{0};
        glm::vec2 pivotInParent{0}; // the pivot relative to the parent's pivot, parent units
    };
    Frame ComputeFrame() const;
    // The frame children of an object without a rectangle sit in: screen pixels, or the whole
    // screen at a root canvas's scale.
    static Frame ScreenFrame(float scale = 1);

    // Layout pass: folds a moved local position into anchoredPosition and writes the pivot back.
    void SyncTransform();
    // The same, given the parent's frame (the layout pass goes parents first, so it works each
    // frame out once); returns this rectangle's frame.
    Frame SyncTransform(const Frame& parent);

private:
    glm::vec2 PendingMove() const;
    bool IsRootCanvas() const;
    Frame FrameIn(const Frame& parent) const;
    glm::vec2 synced_{0};
    const Transform* syncedParent_ = nullptr;
    bool syncValid_ = false;
};

} // namespace nb
