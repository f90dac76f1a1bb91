#pragma once
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/ui/Sprite.h"

namespace nb {

class RenderTexture;
class ScreenEdgeTips;
class RawImage;
class Image;
class RectTransform;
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

// Moves elements between two places by the screen's shape: where they stand on a wide screen, and
// where they go on one narrower than `narrowBelow` (width / height), so a 4:3 screen keeps them off
// what the wide layout has room for. Follows the window as it is resized.
class AspectPlacement final : public Component {
public:
    struct Place {
        glm::vec2 anchor, position;
    };
    struct Element {
        Ref<RectTransform> rect;
        Place wide, narrow;
    };
    std::vector<Element> elements;
    float narrowBelow = 1.6f;

    void OnStart() override { Apply(); }
    void OnLateFrame() override { Apply(); }
    void Apply();
    void Describe(Fields& f) override;

private:
    bool narrow = false;
};

// Hides a card while another screen is up over it, so one card shows at a time (the loss card
// gives way to the recommendation and comes back when it is closed).
class CardGivesWay final : public Component {
public:
    Ref<SceneObject> card;
    Ref<SceneObject> over;

    void OnLateFrame() override;
    void Describe(Fields& f) override;
};

// A side-task row's picture of the body part it names, taken from the task system by the row's
// place in its list.
class BodyPartIcon final : public Component {
public:
    Ref<Image> icon;
    std::vector<SpriteRef> pictures; // by BloodType

    void OnLateFrame() override;
    void Describe(Fields& f) override;

private:
    bool set = false;
};

// Keeps the edge marker's sizes, which it takes in screen pixels, in step with the canvas as the
// window changes size (the canvas fits 1920 x 1080 units into the screen).
class EdgeMarkerFit final : public Component {
public:
    Ref<ScreenEdgeTips> tips;
    float width = 72; // canvas units
    float top = 0;    // canvas units kept clear at the top

    void OnFrame() override;
    void Describe(Fields& f) override;
};

// The win card's tally: the draws of the level counted up one "+5" at a time.
class DrawTally final : public Component {
public:
    Ref<TextLabel> label;
    float stepTime = 0.12f; // seconds per draw counted
    int perDraw = 5;

    void OnEnable() override;
    void OnFrame() override;
    void Describe(Fields& f) override;

private:
    int total = 0;
    float shown = 0;
};

} // namespace nb
