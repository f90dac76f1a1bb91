#pragma once
#include <memory>

#include "engine/core/Component.h"

namespace nb {

class RenderTexture;
class RawImage;
class Image;
class TextLabel;

// Shows a camera's render texture on the RawImage of this object (the GL id exists only once a
// window has made the GL context, so it is asked for while shown).
class CameraPicture final : public Component {
public:
    std::shared_ptr<RenderTexture> texture;

    void OnFrame() override;
    void Describe(Fields& f) override;
};

// The loading panel's bar and caption, following AsyncLoadScene's progress on the same object.
class LoadingProgress final : public Component {
public:
    Ref<Image> fill;
    Ref<TextLabel> caption;

    void OnFrame() override;
    void Describe(Fields& f) override;
};

} // namespace nb
