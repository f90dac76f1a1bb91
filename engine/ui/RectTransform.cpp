/*
 * Resolves anchors, pivot and offsets into frames that map an element's own units to screen
 * pixels. ComputeFrame climbs the parents to a root canvas or the plain screen, and FrameIn then
 * applies one level at a time on the way back. The size, screen and point conversions all start
 * from that frame. SyncTransform reconciles the result with the Transform's local position, using
 * synced_ as the last agreed value.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"

namespace nb {

void RectTransform::Stretch() {
    anchorMin = glm::vec2(0);
    anchorMax = glm::vec2(1);
    anchoredPosition = glm::vec2(0);
    sizeDelta = glm::vec2(0);
}

// How far the local position has been moved since the last sync: synced at 10 and now at 15 gives
// 5. Before the first sync, or under a new parent, the two are not comparable, so the move counts
// as zero.
glm::vec2 RectTransform::PendingMove() const {
    if (!syncValid_ || transform().parent() != syncedParent_) return glm::vec2(0);
    return glm::vec2(transform().localPosition()) - synced_;
}

RectTransform::Frame RectTransform::ScreenFrame(float scale) {
    glm::vec2 screen(Screen::width, Screen::height);
    Frame f;
    f.scale = glm::vec2(scale);
    // A 1920 pixel wide screen at scale 2 is 960 units wide.
    f.rectSize = screen / scale;
    f.rectMin = -f.rectSize * 0.5f;
    f.origin = screen * 0.5f;
    return f;
}

bool RectTransform::IsRootCanvas() const {
    const Canvas* canvas = GetComponent<Canvas>();
    return canvas && canvas->isRootCanvas();
}

RectTransform::Frame RectTransform::ComputeFrame() const {
    // A root canvas covers the screen; a rectangle outside any canvas sits in screen pixels.
    if (IsRootCanvas()) return ScreenFrame(GetComponent<Canvas>()->scaleFactor());
    const Transform* parentTransform = transform().parent();
    const RectTransform* parentRect =
        parentTransform ? parentTransform->object().GetComponent<RectTransform>() : nullptr;
    return FrameIn(parentRect ? parentRect->ComputeFrame() : ScreenFrame());
}

RectTransform::Frame RectTransform::FrameIn(const Frame& parent) const {
    glm::vec2 aMin = parent.rectMin + anchorMin * parent.rectSize;
    glm::vec2 aMax = parent.rectMin + anchorMax * parent.rectSize;
    Frame f;
    // With stretched anchors sizeDelta is a difference, not a size: a 200 wide parent and -20 give
    // 180.
    f.rectSize = aMax - aMin + sizeDelta;
    f.rectMin = -f.rectSize * pivot;
    // Counting the pending move here lets queries between layout passes see it already.
    f.pivotInParent = aMin + (aMax - aMin) * pivot + anchoredPosition + PendingMove();
    f.origin = parent.origin + parent.scale * f.pivotInParent;
    // The local scale goes into the frame's scale and not into rectSize, so it also reaches the
    // children.
    f.scale = parent.scale * glm::vec2(transform().localScale());
    return f;
}

ScreenRect RectTransform::screenRect() const {
    Frame f = ComputeFrame();
    glm::vec2 a = f.origin + f.scale * f.rectMin;
    glm::vec2 b = f.origin + f.scale * (f.rectMin + f.rectSize);
    // A negative scale swaps the corners, hence the min and abs.
    return ScreenRect{glm::min(a, b), glm::abs(b - a)};
}

glm::vec2 RectTransform::rectSize() const {
    return ComputeFrame().rectSize;
}

glm::vec2 RectTransform::pixelScale() const {
    return ComputeFrame().scale;
}

glm::vec2 RectTransform::ScreenToLocal(glm::vec2 screenPoint) const {
    Frame f = ComputeFrame();
    glm::vec2 scale = glm::vec2(f.scale.x == 0 ? 1 : f.scale.x, f.scale.y == 0 ? 1 : f.scale.y);
    return (screenPoint - f.origin) / scale;
}

glm::vec2 RectTransform::LocalToScreen(glm::vec2 localPoint) const {
    Frame f = ComputeFrame();
    return f.origin + f.scale * localPoint;
}

void RectTransform::SyncTransform() {
    if (IsRootCanvas()) return;
    const Transform* parentTransform = transform().parent();
    const RectTransform* parentRect =
        parentTransform ? parentTransform->object().GetComponent<RectTransform>() : nullptr;
    SyncTransform(parentRect ? parentRect->ComputeFrame() : ScreenFrame());
}

RectTransform::Frame RectTransform::SyncTransform(const Frame& parent) {
    if (IsRootCanvas()) return ScreenFrame(GetComponent<Canvas>()->scaleFactor());
    // The move must be folded in before synced_ is overwritten, or it would be lost. Once synced_
    // matches the local position, FrameIn sees no pending move and does not count it twice.
    anchoredPosition += PendingMove();
    syncValid_ = true;
    syncedParent_ = transform().parent();
    synced_ = glm::vec2(transform().localPosition());
    Frame f = FrameIn(parent);
    if (f.pivotInParent != synced_) {
        transform().SetLocalPosition(glm::vec3(f.pivotInParent, transform().localPosition().z));
        synced_ = f.pivotInParent;
    }
    return f;
}

void RectTransform::Describe(Fields& f) {
    f("anchorMin", anchorMin);
    f("anchorMax", anchorMax);
    f("pivot", pivot);
    f("anchoredPosition", anchoredPosition);
    f("sizeDelta", sizeDelta);
    f("synced", synced_);
    f("syncValid", syncValid_);
}

} // namespace nb
