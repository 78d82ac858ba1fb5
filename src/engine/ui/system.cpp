/*
 * Keeps the list of presses in progress and resolves each pointer event against the widget tree.
 * input first drops presses whose button can no longer be clicked, then goes through the frame's
 * events and finally the back key. Both lookups rebuild the canvas list, topmost first, and walk a
 * canvas's objects in scene order, where a later match replaces an earlier one. The presses hold
 * raw button pointers, so forget has to run before a button is destroyed.
 */
#include "engine/ui/system.h"

#include "engine/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect.h"
#include "engine/ui/text.h"

#include <algorithm>
#include <memory>

namespace engine {
namespace {

bool takesPresses(const SceneObject& o) {
    if (const auto* i = o.getComponent<Image>(); i != nullptr && i->enabled() && i->raycastTarget)
        return true;
    if (const auto* t = o.getComponent<Text>(); t != nullptr && t->enabled() && t->raycastTarget) return true;
    const auto* b = o.getComponent<Button>();
    return b != nullptr && b->enabled();
}

// The last widget in scene order under the point: the one drawn on top.
const SceneObject* topmostAt(const SceneObject& o, Vec2 p, Vec2 view, const SceneObject* found) {
    if (!o.activeSelf() || o.destroyed()) return found;
    if (o.getComponent<UiRect>() != nullptr && takesPresses(o) && layoutOf(o, view).rect.contains(p))
        found = &o;
    // Children come after their parent and so win over it, and they are tried even where they
    // stick out of its rectangle.
    for (const auto& c : o.children())
        found = topmostAt(*c, p, view, found);
    return found;
}

Button* lastBackButton(const SceneObject& o, Button* found) {
    if (!o.activeSelf() || o.destroyed()) return found;
    if (auto* b = o.getComponent<Button>(); b != nullptr && b->backKey && b->clickable()) found = b;
    for (const auto& c : o.children())
        found = lastBackButton(*c, found);
    return found;
}

void findCanvases(SceneObject& o, std::vector<SceneObject*>& out) {
    if (!o.activeSelf() || o.destroyed()) return;
    if (o.getComponent<Canvas>() != nullptr) {
        out.push_back(&o); // a canvas inside it belongs to it
        return;
    }
    for (const auto& c : o.children())
        findCanvases(*c, out);
}

} // namespace

UiSystem& UiSystem::of(Runtime& runtime) {
    if (auto* ui = runtime.system<UiSystem>()) return *ui;
    return static_cast<UiSystem&>(runtime.adoptSystem(std::make_unique<UiSystem>()));
}

void UiSystem::collectCanvases(const Runtime& rt) const {
    canvases_.clear();
    for (const auto& root : rt.roots())
        findCanvases(*root, canvases_);
    // Topmost first: higher sort order, then later in scene order.
    std::stable_sort(canvases_.begin(), canvases_.end(), [](const SceneObject* a, const SceneObject* b) {
        return a->getComponent<Canvas>()->sortOrder < b->getComponent<Canvas>()->sortOrder;
    });
    // Sorting upwards and then reversing turns equal orders round too: A(0), B(1), C(0) sorts to
    // A, C, B and ends as B, C, A.
    std::reverse(canvases_.begin(), canvases_.end());
}

Button* UiSystem::buttonAt(const Runtime& rt, Vec2 position) const {
    collectCanvases(rt);
    const Vec2 view = rt.viewSize();
    for (const SceneObject* canvas : canvases_) {
        const SceneObject* hit = topmostAt(*canvas, position, view, nullptr);
        // Nothing on this canvas takes presses at the point, so the canvas below gets its turn.
        if (hit == nullptr) continue;
        // The widget on top takes the press even when no button is under it.
        for (const SceneObject* o = hit; o != nullptr; o = o->parent()) {
            // The nearest enabled button decides: one that is not clickable swallows the press
            // instead of passing it to a button further up.
            if (auto* b = o->getComponent<Button>(); b != nullptr && b->enabled())
                return b->clickable() ? b : nullptr;
            if (o == canvas) break;
        }
        return nullptr;
    }
    return nullptr;
}

std::optional<Vec2> UiSystem::pressPoint(const Runtime& rt, const Button& button) const {
    if (!button.clickable()) return std::nullopt;
    const ScreenRect r = layoutOf(button.object(), rt.viewSize()).rect;
    if (buttonAt(rt, r.center()) == &button) return r.center();
    constexpr int kGrid = 8; // a point every eighth of the button's width and height
    for (int i = 1; i < kGrid; ++i) {
        for (int j = 1; j < kGrid; ++j) {
            // Inner points only, 7 by 7: for an 80x40 button at the origin the first is (10, 5),
            // the next (10, 10).
            const Vec2 p{r.min.x + r.size.x * static_cast<float>(i) / kGrid,
                         r.min.y + r.size.y * static_cast<float>(j) / kGrid};
            if (buttonAt(rt, p) == &button) return p;
        }
    }
    return std::nullopt;
}

Button* UiSystem::backButton(const Runtime& rt) const {
    collectCanvases(rt);
    for (const SceneObject* canvas : canvases_) {
        if (Button* b = lastBackButton(*canvas, nullptr)) return b;
    }
    return nullptr;
}

void UiSystem::release(std::size_t index) {
    // Copied first, since the erase below removes the entry it is read from.
    Button* b = presses_[index].button;
    presses_.erase(presses_.begin() + static_cast<std::ptrdiff_t>(index));
    const bool held =
        std::any_of(presses_.begin(), presses_.end(), [b](const Press& p) { return p.button == b; });
    if (!held) b->setPressed(false);
}

void UiSystem::input(Runtime& rt) {
    // A button hidden or disabled while held is let go.
    for (std::size_t i = presses_.size(); i-- > 0;) {
        // Walking backwards keeps the indices still to be visited valid when release erases an
        // entry.
        if (!presses_[i].button->clickable()) release(i);
    }
    for (const PointerEvent& e : rt.input().pointerEvents()) {
        const auto mine = std::find_if(presses_.begin(), presses_.end(),
                                       [&](const Press& p) { return p.pointer.samePointer(e); });
        // Read before release, whose erase makes the iterator invalid.
        Button* held = mine != presses_.end() ? mine->button : nullptr;
        // A second down of the same pointer (its release was never seen) starts afresh.
        if (mine != presses_.end()) release(static_cast<std::size_t>(mine - presses_.begin()));
        // Looked up anew for each event, so an earlier click that hid or moved widgets already
        // counts.
        Button* under = buttonAt(rt, e.position);
        if (e.kind == PointerEvent::Kind::Down) {
            // A press that reaches no button leaves no entry, so sliding onto one before letting
            // go does not click it.
            if (under != nullptr) {
                presses_.push_back({e, under});
                under->setPressed(true);
            }
            continue;
        }
        // A release off the button it was pressed on cancels the click.
        if (held != nullptr && held == under) held->click();
    }
    if (rt.input().backPressed()) {
        if (Button* b = backButton(rt)) b->click();
    }
}

void UiSystem::forget(Component& component) {
    // canvases_ needs no such cleanup, since both lookups refill it before reading it.
    std::erase_if(presses_, [&](const Press& p) { return p.button == &component; });
    for (Button* b : Button::all())
        b->forget(component);
}

} // namespace engine
