/*
 * Two components that copy state into the interface every frame: a render texture's GL id into a
 * RawImage, and a scene loader's progress into a bar and a caption. Each finds its partner on its
 * own object and skips the frame when it is not there.
 */
#include "content/ui/ScreenWidgets.h"

#include <algorithm>
#include <string>

#include "engine/render/RenderTexture.h"
#include "engine/ui/Control.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextLabel.h"
#include "game/frontend/AsyncLoadScene.h"

namespace nb {

void CameraPicture::OnFrame() {
    RawImage* raw = GetComponent<RawImage>();
    if (raw && texture) raw->textureId = texture->colorTextureId();
}

void CameraPicture::Describe(Fields& f) {
    // Read-only: the setter ignores what it is given, and the size reads as zero without a
    // texture.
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
    // The cast drops the fraction; progress 0.45 gives share 0.5 and shows 50%.
    if (caption) caption->text = "加载中… " + std::to_string(static_cast<int>(share * 100)) + "%";
}

void LoadingProgress::Describe(Fields& f) {
    f("fill", fill);
    f("caption", caption);
}

} // namespace nb
