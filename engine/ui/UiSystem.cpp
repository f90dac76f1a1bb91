/*
 * Runs a scene's interface: finds what is under a pointer, hands presses to controls, moves the
 * focus and builds the triangles to draw. BeforeFrame lays out first and routes input second,
 * because hit tests read the rectangles that layout settles. Touches, the action key and scripts
 * share one table of presses by finger id. Handlers may change that table or hide controls, so it
 * is brought up to date before a handler is called. Drawing walks canvases and children forwards
 * and hit tests walk them backwards, so what is seen on top is what gets pressed.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Control.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/UiRenderer.h"

namespace nb {
namespace {

// Visits a parent before its children, and an inactive object cuts off its whole subtree. The
// child count is read once, after the object's own visit, so visiting a child must not remove its
// siblings.
template <class Visit> void VisitActive(SceneObject& o, const Visit& visit) {
    if (!o.activeInHierarchy()) return;
    visit(o);
    for (int i = 0, n = o.ChildCount(); i < n; ++i) VisitActive(o.Child(i), visit);
}

// Children last drawn first, so the first hit is the topmost.
Graphic* RaycastIn(SceneObject& o, glm::vec2 p) {
    if (!o.activeInHierarchy()) return nullptr;
    for (int i = o.ChildCount(); i-- > 0;)
        if (Graphic* g = RaycastIn(o.Child(i), p)) return g;
    // The object's own graphics are tried after its children because BuildBatch draws them first,
    // underneath. Several graphics on one object are tried in reverse for the same reason.
    auto graphics = o.GetComponents<Graphic>();
    for (auto it = graphics.rbegin(); it != graphics.rend(); ++it)
        if ((*it)->raycastTarget && (*it)->enabled() && (*it)->rectTransform().screenRect().Contains(p))
            return *it;
    return nullptr;
}

// Climbs from the graphic through its parents, so a label inside a button resolves to the button.
// Disabled controls are passed over and the climb goes on, but a control that is not interactable
// is still returned: PointerDown and Focusable make that check themselves. A null graphic gives
// null.
Control* ControlOf(Graphic* g) {
    for (SceneObject* o = g ? &g->object() : nullptr; o; o = o->Parent())
        for (Control* c : o->GetComponents<Control>())
            if (c->isActiveAndEnabled()) return c;
    return nullptr;
}

// Searches in the same topmost-first order as RaycastIn but by component, not by point, so the
// control found may still be covered by another canvas. RouteActionKey checks that with ControlAt.
Control* FindActionControl(SceneObject& o) {
    if (!o.activeInHierarchy()) return nullptr;
    for (int i = o.ChildCount(); i-- > 0;)
        if (Control* c = FindActionControl(o.Child(i))) return c;
    for (Control* c : o.GetComponents<Control>())
        if (c->actionKey && c->interactable && c->enabled()) return c;
    return nullptr;
}

PointerEvent EventAt(int finger, glm::vec2 point, glm::vec2 pressPoint) {
    return PointerEvent{finger, point, pressPoint};
}

} // namespace

UiSystem::UiSystem() = default;
UiSystem::~UiSystem() = default;

// Adding a canvas twice leaves one entry in its first place. That place matters, as it breaks ties
// in SortedCanvases.
void UiSystem::AddCanvas(Canvas& canvas) {
    for (auto& c : canvases_)
        if (c.get() == &canvas) return;
    canvases_.push_back(Ref<Canvas>(&canvas));
}

void UiSystem::RemoveCanvas(Canvas& canvas) {
    // Also sweeps out entries whose canvas is already gone.
    std::erase_if(canvases_, [&](const Ref<Canvas>& c) { return !c || c.get() == &canvas; });
}

// Returns the canvases back to front. Canvases that are not roots are left out, since the walk of
// their root's objects reaches them and listing them would visit them twice.
std::vector<Canvas*> UiSystem::SortedCanvases() const {
    std::vector<Canvas*> out;
    for (const auto& ref : canvases_)
        if (Canvas* c = ref.get(); c && c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
    // The sort is stable so that canvases of equal sortingOrder keep the order they were added in,
    // and drawing and hit tests agree on which is in front.
    std::stable_sort(out.begin(), out.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

void UiSystem::Layout() {
    for (Canvas* canvas : SortedCanvases()) LayOut(canvas->object(), RectTransform::ScreenFrame());
}

void UiSystem::LayOut(SceneObject& o, const RectTransform::Frame& parent) {
    if (!o.activeInHierarchy()) return;
    auto* rect = o.GetComponent<RectTransform>();
    // Children of an object without a rectangle sit in screen pixels.
    RectTransform::Frame own = rect ? rect->SyncTransform(parent) : RectTransform::ScreenFrame();
    // Runs after the object's own frame is known and before the children are laid out, so the loop
    // below picks up what the group set on them.
    if (auto* group = o.GetComponent<LayoutGroup>(); group && group->enabled()) group->Arrange(own);
    for (int i = 0, n = o.ChildCount(); i < n; ++i) LayOut(o.Child(i), own);
}

// Searches the front canvas completely before trying the one behind it.
Graphic* UiSystem::RaycastTop(glm::vec2 p) const {
    auto canvases = SortedCanvases();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it)
        if (Graphic* g = RaycastIn((*it)->object(), p)) return g;
    return nullptr;
}

Control* UiSystem::ControlAt(glm::vec2 p) const {
    return ControlOf(RaycastTop(p));
}

// Null covers three cases: the finger is not down, it went down on no usable control, or the
// control has gone since.
Control* UiSystem::HeldBy(int fingerId) const {
    auto it = presses_.find(fingerId);
    return it == presses_.end() ? nullptr : it->second.control.get();
}

bool UiSystem::IsFingerOverUi(int fingerId) const {
    // A press that began on the interface counts until release, wherever the finger slides. One
    // that began elsewhere is judged by where the finger is now.
    if (auto it = presses_.find(fingerId); it != presses_.end() && it->second.onUi) return true;
    if (const Touch* t = Input::FindTouch(fingerId)) return RaycastTop(t->position) != nullptr;
    return false;
}

void UiSystem::PointerDown(int finger, glm::vec2 p) {
    // A finger that is already down is canceled first, so the control it held gets its PointerUp
    // before the entry is overwritten.
    if (presses_.count(finger)) PointerUp(finger, p, true);
    Graphic* hit = RaycastTop(p);
    Control* c = ControlOf(hit);
    if (c && !c->interactable) c = nullptr; // a greyed-out control still hides what is under it
    // Stored before the control hears of it, so a handler that calls HeldBy or ReleaseControl
    // finds the press. A press that hit nothing is stored too, with no control and onUi false.
    presses_[finger] = Press{Ref<Control>(c), hit != nullptr, true, p, p};
    if (c) c->PointerDown(EventAt(finger, p, p));
}

void UiSystem::PointerMove(int finger, glm::vec2 p) {
    auto it = presses_.find(finger);
    if (it == presses_.end()) return;
    Press& press = it->second;
    // Kept current because ReleaseControl reports this as the place where the finger let go.
    press.position = p;
    Control* c = press.control.get();
    if (!c) return;
    // Inside means topmost at this point, not merely within the rectangle: a control that
    // something else covers counts as left.
    bool inside = ControlAt(p) == c;
    PointerEvent e = EventAt(finger, p, press.pressPosition);
    bool wasInside = press.inside;
    // Written before the handlers run, since they may erase the press and leave the reference
    // dangling.
    press.inside = inside;
    if (wasInside && !inside) c->PointerLeave(e);
    if (!wasInside && inside) c->PointerEnter(e);
    // Looked up again because the leave or enter handler may have let go of the control. The drag
    // is sent outside the control as well as inside it.
    if (Control* still = HeldBy(finger)) still->PointerDrag(e);
}

void UiSystem::PointerUp(int finger, glm::vec2 p, bool canceled) {
    auto it = presses_.find(finger);
    if (it == presses_.end()) return;
    // A copy, because the entry is erased on the next line while its control and press position
    // are still needed.
    Press press = it->second;
    presses_.erase(it); // before the handlers run: they may press again or hide the control
    Control* c = press.control.get();
    if (!c) return;
    // The release counts as inside only if the same control is still on top at the point. A
    // canceled press never does.
    bool inside = !canceled && ControlAt(p) == c;
    c->PointerUp(EventAt(finger, p, press.pressPosition), inside);
}

// Gathers and erases the matching presses first and calls the control afterwards, so a handler
// that changes presses_ cannot break the walk over the map.
void UiSystem::ReleaseControl(Control& control) {
    std::vector<std::pair<int, Press>> released;
    for (auto it = presses_.begin(); it != presses_.end();)
        if (it->second.control.get() == &control) {
            released.emplace_back(*it);
            it = presses_.erase(it);
        } else {
            ++it;
        }
    for (auto& [finger, press] : released)
        control.PointerUp(EventAt(finger, press.position, press.pressPosition), false);
}

void UiSystem::RouteTouches() {
    // A local copy, so the loop does not depend on Input's own list while handlers run.
    std::vector<Touch> touches = Input::touches();
    for (const Touch& t : touches) {
        switch (t.phase) {
        case TouchPhase::Began:
            PointerDown(t.fingerId, t.position);
            break;
        case TouchPhase::Moved:
            PointerMove(t.fingerId, t.position);
            break;
        case TouchPhase::Ended:
            PointerUp(t.fingerId, t.position);
            break;
        case TouchPhase::Canceled:
            PointerUp(t.fingerId, t.position, true);
            break;
        // A resting finger sends nothing, so its inside state stays as the last move left it even
        // if the interface shifts beneath it.
        case TouchPhase::Stationary:
            break;
        }
    }
}

void UiSystem::Focus(Control* control) {
    focus_ = Ref<Control>(control);
}

bool UiSystem::Focusable(const Control& c) const {
    if (!c.isActiveAndEnabled() || !c.interactable) return false;
    if (!dynamic_cast<const Button*>(&c) && !dynamic_cast<const Toggle*>(&c)) return false;
    auto* rect = c.GetComponent<RectTransform>();
    if (!rect) return false;
    glm::vec2 centre = rect->screenRect().center();
    if (centre.x < 0 || centre.y < 0 || centre.x >= Screen::width || centre.y >= Screen::height) return false;
    // Only the centre is tested. A button with a card over its centre cannot take the focus, even
    // if its edges show.
    return ControlAt(centre) == &c;
}

// In drawing order, canvas by canvas: the first is where a screen's focus starts (the game's own
// buttons before an advert strip drawn over them; a card over everything leaves only its own).
std::vector<Control*> UiSystem::FocusableControls() const {
    std::vector<Control*> out;
    for (Canvas* canvas : SortedCanvases())
        VisitActive(canvas->object(), [&](SceneObject& o) {
            for (Control* c : o.GetComponents<Control>())
                if (Focusable(*c)) out.push_back(c);
        });
    return out;
}

void UiSystem::RouteFocusKeys() {
    // Checked every frame before the keys are read, since the focused control may have been
    // hidden, greyed out or covered. The code below and RouteActionKey rely on this when they use
    // its RectTransform without a null check.
    if (focus_ && !Focusable(*focus_)) focus_ = {};
    for (const Touch& t : Input::touches())
        if (t.phase == TouchPhase::Began) focus_ = {};
    static const std::pair<Key, glm::vec2> kMoves[] = {
        {Key::PadUp, {0, 1}}, {Key::PadDown, {0, -1}}, {Key::PadLeft, {-1, 0}}, {Key::PadRight, {1, 0}}};
    // Keys pressed in the same frame are taken in turn, each starting from where the one before
    // left the focus. With no focus yet, a key only shows it on the first control.
    for (auto [key, direction] : kMoves) {
        if (!Input::GetKeyDown(key)) continue;
        std::vector<Control*> controls = FocusableControls();
        if (controls.empty()) continue;
        if (!focus_) {
            focus_ = Ref<Control>(controls.front());
            continue;
        }
        // The nearest that way, straying aside counting double.
        glm::vec2 from = focus_->GetComponent<RectTransform>()->screenRect().center();
        Control* best = nullptr;
        float bestScore = std::numeric_limits<float>::max();
        for (Control* c : controls) {
            glm::vec2 d = c->GetComponent<RectTransform>()->screenRect().center() - from;
            // The distance in the key's direction and the distance across it. For Up, a neighbour
            // 200 to the right and 10 higher has along 10 and aside 200; 10 is less than 200 / 4,
            // so it is skipped.
            float along = glm::dot(d, direction), aside = std::abs(d.x * direction.y - d.y * direction.x);
            // Nearly level with it is not "that way" (a row's neighbour a few pixels lower).
            if (c == focus_.get() || along <= 1 || along < aside / 4) continue;
            // The lowest score wins: a button 100 ahead and 10 aside scores 120 and beats one 60
            // ahead and 40 aside, which scores 140.
            float score = along + 2 * aside;
            if (score < bestScore) bestScore = score, best = c;
        }
        // With nothing that way the focus stays put; it does not wrap round.
        if (best) focus_ = Ref<Control>(best);
    }
}

// Turns the key into a press by kActionFinger at a control's centre. The focused control comes
// first, then the frontmost uncovered action control, and failing both the press only shows the
// focus.
void UiSystem::RouteActionKey() {
    if (Input::actionPressedThisFrame() && focus_) {
        Control* c = focus_.get();
        glm::vec2 centre = c->GetComponent<RectTransform>()->screenRect().center();
        if (presses_.count(kActionFinger)) PointerUp(kActionFinger, centre, true);
        presses_[kActionFinger] = Press{Ref<Control>(c), true, true, centre, centre};
        c->PointerDown(EventAt(kActionFinger, centre, centre));
    } else if (Input::actionPressedThisFrame()) {
        bool pressed = false;
        auto canvases = SortedCanvases();
        for (auto it = canvases.rbegin(); it != canvases.rend(); ++it)
            if (Control* c = FindActionControl((*it)->object())) {
                auto* rect = c->GetComponent<RectTransform>();
                if (!rect) continue; // a control laid out without a rect has no place to press
                glm::vec2 centre = rect->screenRect().center();
                // Under a card, the key is the card's: it shows the focus on the card's buttons.
                if (ControlAt(centre) != c) continue;
                if (presses_.count(kActionFinger)) PointerUp(kActionFinger, centre, true);
                presses_[kActionFinger] = Press{Ref<Control>(c), true, true, centre, centre};
                c->PointerDown(EventAt(kActionFinger, centre, centre));
                pressed = true;
                break;
            }
        if (!pressed)
            if (std::vector<Control*> controls = FocusableControls(); !controls.empty())
                focus_ = Ref<Control>(controls.front());
    }
    // Not an else of the press above, so a key pressed and released within one frame still makes a
    // full click.
    if (Input::actionReleasedThisFrame()) {
        auto it = presses_.find(kActionFinger);
        if (it == presses_.end()) return;
        Press press = it->second;
        presses_.erase(it);
        // Letting go of the key is letting go over the button: a click.
        if (Control* c = press.control.get())
            c->PointerUp(EventAt(kActionFinger, press.position, press.position), true);
    }
}

// Focus keys are routed before the action key, so when both arrive in one frame the action presses
// the button the focus has just reached.
void UiSystem::BeforeFrame() {
    Input::BeginFrame();
    Layout();
    RouteTouches();
    RouteFocusKeys();
    RouteActionKey();
}

void UiSystem::OnComponentDestroyed(Component& component) {
    if (dynamic_cast<Canvas*>(&component)) RemoveCanvas(static_cast<Canvas&>(component));
}

void UiSystem::BuildBatch(UiBatch& batch) {
    for (Canvas* canvas : SortedCanvases())
        VisitActive(canvas->object(), [&](SceneObject& o) {
            for (Graphic* g : o.GetComponents<Graphic>()) {
                if (!g->enabled()) continue;
                RectTransform::Frame f = g->rectTransform().ComputeFrame();
                // Two opposite corners in screen pixels. A negative scale swaps them, so the
                // minimum and absolute size are taken: origin 100, scale -1, minimum 0 and size 50
                // give corners 100 and 50, hence a rectangle from 50, 50 wide. The signed scale is
                // still passed on.
                glm::vec2 a = f.origin + f.scale * f.rectMin,
                          b = f.origin + f.scale * (f.rectMin + f.rectSize);
                g->Draw(batch, GraphicPlace{ScreenRect{glm::min(a, b), glm::abs(b - a)}, f.scale});
            }
        });
    // Added after every canvas, so nothing in the batch covers the ring.
    if (Control* c = focus_.get(); c && c->isActiveAndEnabled()) {
        // The focus ring: a light band between two dark ones just outside the button, so it shows on
        // light and dark alike, thick enough to see from a sofa.
        ScreenRect r = c->GetComponent<RectTransform>()->screenRect();
        // The ring's unit thickness grows with the screen: 4 pixels at a height of 1080, and never
        // under 2.
        float t = std::max(2.0f, std::round(Screen::height / 270.0f));
        // Draws a frame whose outer edge lies `out` beyond the button and which is `width` thick
        // inwards. The side bars stop short of the top and bottom ones, so a translucent colour is
        // not laid twice at the corners.
        auto ring = [&](float out, float width, glm::vec4 color) {
            glm::vec2 lo = r.min - glm::vec2(out), hi = r.max() + glm::vec2(out);
            batch.Quad({}, {lo, {hi.x - lo.x, width}}, {0, 0}, {1, 1}, color);
            batch.Quad({}, {{lo.x, hi.y - width}, {hi.x - lo.x, width}}, {0, 0}, {1, 1}, color);
            batch.Quad({}, {{lo.x, lo.y + width}, {width, hi.y - lo.y - 2 * width}}, {0, 0}, {1, 1}, color);
            batch.Quad({}, {{hi.x - width, lo.y + width}, {width, hi.y - lo.y - 2 * width}}, {0, 0}, {1, 1},
                       color);
        };
        // The dark band reaches from the button's edge to 4t; the light one, drawn over it, covers
        // t to 3t. At t = 4 that leaves 4 dark pixels, 8 light and 4 dark.
        ring(4 * t, 4 * t, {0.08f, 0.06f, 0.16f, 0.85f});
        ring(3 * t, 2 * t, {1.0f, 0.93f, 0.55f, 1});
    }
}

bool UiSystem::drewFromPicture() const {
    return renderer_ && renderer_->drewFromCache();
}

void UiSystem::BuildFrame() {
    // Laid out again because input handlers have run since BeforeFrame's pass and may have moved
    // or shown things.
    Layout();
    batch_.Clear();
    BuildBatch(batch_);
    backdrop_ = batch_.FindBackdrop(Screen::width, Screen::height);
}

void UiSystem::Render() {
    if (!renderer_) renderer_ = std::make_unique<UiRenderer>();
    renderer_->cacheWhileStill = cacheStillInterface;
    RenderSystem* render = scene->FindSystem<RenderSystem>();
    if (render && !render->veil) {
        // The hook holds this only weakly. Once the system is destroyed, the lock fails and the
        // hook answers with no veil instead of reaching a dead object.
        if (!self_) self_ = std::make_shared<UiSystem*>(this);
        // The 3D runs first and asks for the veil as it ends, so the batch is built then, once.
        render->veil = [weak = std::weak_ptr<UiSystem*>(self_)] {
            auto self = weak.lock();
            if (!self) return glm::vec4(0);
            UiSystem& ui = **self;
            ui.BuildFrame();
            ui.built_ = true;
            return ui.foldBackdrop && ui.backdrop_.firstVertex >= 0 ? ui.backdrop_.color : glm::vec4(0);
        };
    }
    // Builds here when no veil was asked for this frame, as when the scene has no RenderSystem.
    // The flag is then cleared so that the next frame builds afresh.
    if (!built_) BuildFrame();
    built_ = false;
    // Only the colour the 3D actually laid is left out here.
    UiBatch::Backdrop folded;
    // The backdrop is left out only if the 3D laid a veil matching its colour to within 0.0001 per
    // channel. Otherwise folded stays empty and the backdrop is drawn with the rest, so it is
    // neither lost nor laid twice.
    if (render && foldBackdrop && backdrop_.firstVertex >= 0 && render->laidVeil().a > 0 &&
        glm::all(glm::lessThan(glm::abs(render->laidVeil() - backdrop_.color), glm::vec4(1e-4f))))
        folded = backdrop_;
    renderer_->Draw(batch_, Screen::width, Screen::height, folded);
    // Under a backdrop that dims the whole view the 3D may go softer from the next frame on.
    if (render) render->viewDimmed = batch_.DimsTheScreen(Screen::width, Screen::height, kDimmingOpacity);
}

bool EventSystem::IsPointerOverGameObject(int fingerId) {
    UiSystem* ui = Current();
    if (!ui) return false;
    if (fingerId >= 0) return ui->IsFingerOverUi(fingerId);
    // With no finger named, finger 0 stands in if it is touching, and the mouse position is used
    // only when it is not.
    if (Input::FindTouch(0)) return ui->IsFingerOverUi(0);
    return ui->RaycastTop(Input::mousePosition()) != nullptr;
}

UiSystem* EventSystem::Current() {
    return SceneManager::Active().FindSystem<UiSystem>();
}

} // namespace nb
