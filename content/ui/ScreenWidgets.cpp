/*
 * Small components that carry outside state to the screen: a camera's texture, loading progress,
 * the window's shape, the task list. They work independently, mostly by polling each frame, and
 * skip references that are not set. BodyPartIcon stops once it has found its task, and DrawTally
 * takes its total when enabled, then only animates towards it.
 */
#include "content/ui/ScreenWidgets.h"

#include <algorithm>
#include <string>

#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/Control.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "game/frontend/AsyncLoadScene.h"
#include "game/tasks/ScreenEdgeTips.h"
#include "game/tasks/TaskManager.h"

namespace nb {

void CameraPicture::OnFrame() {
    RawImage* raw = GetComponent<RawImage>();
    if (raw && texture) raw->textureId = texture->colorTextureId();
}

void CameraPicture::Describe(Fields& f) {
    // Read-only: without a texture the size is zero, and a written value is ignored.
    f.Property(
        "textureSize",
        [this] { return texture ? glm::vec2(texture->width(), texture->height()) : glm::vec2(0); },
        [](glm::vec2) {});
}

void LoadingProgress::OnFrame() {
    AsyncLoadScene* loader = GetComponent<AsyncLoadScene>();
    if (!loader) return;
    // Loading stops at 0.9 until the scene may come in; show that as full.
    float share = std::clamp(loader->progress / 0.9f, 0.0f, 1.0f);
    if (fill) fill->fillAmount = share;
    // The percentage is cut, not rounded, so 100% appears only at a full share; progress 0.45
    // shows 50%.
    if (caption) caption->text = "加载中… " + std::to_string(static_cast<int>(share * 100)) + "%";
}

void LoadingProgress::Describe(Fields& f) {
    f("fill", fill);
    f("caption", caption);
}

void AspectPlacement::Apply() {
    // At the default 1.6, 1440 x 1080 is narrow (1440 < 1728) and 1920 x 1080 is wide.
    narrow = float(Screen::width) < narrowBelow * float(std::max(1, Screen::height));
    for (const Element& e : elements) {
        if (!e.rect) continue;
        const Place& p = narrow ? e.narrow : e.wide;
        e.rect->anchorMin = e.rect->anchorMax = e.rect->pivot = p.anchor;
        e.rect->anchoredPosition = p.position;
    }
}

void AspectPlacement::Describe(Fields& f) {
    f("narrowBelow", narrowBelow);
    f("narrow", narrow);
}

void CardGivesWay::OnLateFrame() {
    // Set every late frame, so this overrides any other code that shows or hides the card.
    if (card && over) card->SetActive(!over->activeInHierarchy());
}

void CardGivesWay::Describe(Fields& f) {
    f("card", card);
    f("over", over);
}

void BodyPartIcon::OnLateFrame() {
    if (set || !icon || !TaskManager::instance) return;
    // The row's place among its siblings is its index in the task list, so both must keep the same
    // order. Until that task exists, the next frame tries again.
    size_t row = size_t(transform().GetSiblingIndex());
    const auto& taskings = TaskManager::instance->taskings;
    if (row >= taskings.size() || !taskings[row].task) return;
    size_t part = size_t(taskings[row].task->bloodType);
    if (part < pictures.size()) icon->sprite = pictures[part];
    set = true;
}

void BodyPartIcon::Describe(Fields& f) {
    f("icon", icon);
    f("set", set);
}

void EdgeMarkerFit::OnFrame() {
    if (!tips) return;
    // The smaller ratio is the canvas scale: 1440 x 1080 gives 0.75, so a width of 72 units
    // becomes 54 pixels.
    float pixelsPerUnit = std::min(float(Screen::width) / 1920.0f, float(Screen::height) / 1080.0f);
    tips->prefabWidth = width * pixelsPerUnit;
    tips->topInset = top * pixelsPerUnit;
}

void EdgeMarkerFit::Describe(Fields& f) {
    f("tips", tips);
    f("width", width);
    f("top", top);
}

void DrawTally::OnEnable() {
    total = 0;
    shown = 0;
    if (TaskManager::instance)
        for (const TaskManager::Tasking& t : TaskManager::instance->taskings) total += t.count;
}

void DrawTally::OnFrame() {
    if (!label) return;
    // Unscaled time keeps the count running while game time is stopped. At 0.12 s per draw, 0.3 s
    // gives 2.5, shown as 2 draws and +10. The floor of 0.01 keeps a zero step from dividing by
    // zero.
    shown = std::min(float(total), shown + Time::unscaledDeltaTime / std::max(stepTime, 0.01f));
    int counted = int(shown);
    label->text = "吸血 " + std::to_string(counted) + " 口  +" + std::to_string(counted * perDraw);
}

void DrawTally::Describe(Fields& f) {
    f("label", label);
    f("stepTime", stepTime);
    f("perDraw", perDraw);
    f("total", total);
    f("shown", shown);
}

} // namespace nb
