#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Scene.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBatch.h"

namespace nb {

class Canvas;
class Control;
class Graphic;
class UiRenderer;

// The scene's user interface: every frame (BeforeFrame) it advances Input, lays out the canvases and
// hands touches and the action key to the controls; windowed runs draw it after the 3D view.
// The first canvas enabled in a scene creates it. Nothing here but Render touches GL.
class UiSystem final : public SceneSystem {
public:
    static constexpr int kActionFinger = 98; // Space / gamepad A on the action button
    static constexpr int kScriptFinger = 99; // the scenario runner's press, release and click

    UiSystem();
    ~UiSystem() override;
    int order() const override { return 100; }
    // A still interface of many layers is shown from a picture of itself (UiRenderer::cacheWhileStill).
    bool cacheStillInterface = true;
    bool drewFromPicture() const; // the last frame's interface came from that picture
    // A backdrop over the whole screen is laid over the 3D by its smoothing pass (RenderSystem::veil)
    // rather than drawn over it again: a screen of pixels less while it shows.
    bool foldBackdrop = true;
    // A layer over the whole screen at least this opaque dims the 3D under it (RenderSystem::viewDimmed).
    static constexpr float kDimmingOpacity = 0.5f;
    void BeforeFrame() override;
    void Render() override;
    void OnComponentDestroyed(Component& component) override;

    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);

    // Layout pass: folds moved local positions into anchored positions, parents first.
    void Layout();
    // The topmost graphic that takes the pointer at a screen point, and the control it belongs to.
    Graphic* RaycastTop(glm::vec2 screenPoint) const;
    Control* ControlAt(glm::vec2 screenPoint) const;
    // True while the finger is over a pointer-taking graphic, or holds what it went down on.
    bool IsFingerOverUi(int fingerId) const;
    // The control a finger holds (null if none).
    Control* HeldBy(int fingerId) const;

    // The routing a finger goes through; public for the action key, scripts and tests.
    void PointerDown(int fingerId, glm::vec2 point);
    void PointerMove(int fingerId, glm::vec2 point);
    void PointerUp(int fingerId, glm::vec2 point, bool canceled = false);
    // Lets go of every finger holding the control (it was hidden or disabled): pointer up, no click.
    void ReleaseControl(Control& control);

    // The button the gamepad's d-pad has moved to, ringed on screen; null while no focus is shown.
    // The d-pad moves it to the nearest button that way; the action button (A, Space) presses it.
    // With no focus and nothing on the action button, that press shows the focus on the first
    // button instead. A touch or click puts the focus away, and so does its button going.
    Control* focused() const { return focus_.get(); }
    void Focus(Control* control);
    // A button or toggle the pointer could press now: shown, interactable, on screen and on top.
    bool Focusable(const Control& control) const;

    // Builds this frame's triangles (no GL).
    void BuildBatch(UiBatch& batch);

private:
    void BuildFrame(); // lays out and builds the frame's batch, once a frame
    std::vector<Canvas*> SortedCanvases() const;
    void LayOut(SceneObject& object, const RectTransform::Frame& parent);
    void RouteTouches();
    void RouteActionKey();
    void RouteFocusKeys();
    std::vector<Control*> FocusableControls() const;

    struct Press {
        Ref<Control> control;
        bool onUi = false; // went down on a pointer-taking graphic
        bool inside = true;
        glm::vec2 pressPosition{0};
        glm::vec2 position{0};
    };
    std::vector<Ref<Canvas>> canvases_;
    std::map<int, Press> presses_;
    Ref<Control> focus_;
    UiBatch batch_;
    UiBatch::Backdrop backdrop_;
    bool built_ = false; // batch_ holds this frame's interface already (built as the 3D asked its veil)
    std::shared_ptr<UiSystem*> self_; // the 3D's veil asks through it while this system lives
    std::unique_ptr<UiRenderer> renderer_;
};

// Whether a finger (or, with -1, the mouse pointer) is over the user interface of the active scene.
struct EventSystem {
    static bool IsPointerOverGameObject(int fingerId = -1);
    static UiSystem* Current();
};

} // namespace nb
