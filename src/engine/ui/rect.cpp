/*
 * Computes where widgets land on the view. UiRect::layout asks layoutOf for its parent's rectangle
 * and scale, which in turn calls layout on the nearest ancestor with a UiRect or Canvas, so the
 * recursion climbs until a Canvas or the root ends it. Nothing is cached: each call sees the
 * current anchors, scales and view size.
 */
#include "engine/ui/rect.h"

#include "engine/scene_file.h"
#include "engine/scene_object.h"

#include <cmath>

namespace engine {

const Canvas* canvasOf(const SceneObject& object) {
    return object.getComponentInParent<Canvas>();
}

UiLayout layoutOf(const SceneObject& object, Vec2 view) {
    // A plain object between widgets passes its parent's rectangle on unchanged.
    for (const SceneObject* o = &object; o != nullptr; o = o->parent()) {
        if (const auto* r = o->getComponent<UiRect>()) return r->layout(view);
        if (const auto* c = o->getComponent<Canvas>()) return c->layout(view);
    }
    // With neither a UiRect nor a Canvas up to the root, the whole view at scale 1 is used.
    return {{{0.0f, 0.0f}, view}, {1.0f, 1.0f}};
}

const Canvas* UiRect::canvas() const {
    return canvasOf(object());
}

UiLayout UiRect::layout(Vec2 view) const {
    // A Canvas on the same object wins: it fills the view and this UiRect's own values are
    // ignored.
    if (const auto* own = object().getComponent<Canvas>()) return own->layout(view);
    const UiLayout parent = object().parent() != nullptr ? layoutOf(*object().parent(), view)
                                                         : UiLayout{{{0.0f, 0.0f}, view}, {1.0f, 1.0f}};
    const ScreenRect& p = parent.rect;
    const Vec2 boxMin{p.min.x + anchorMin.x * p.size.x, p.min.y + anchorMin.y * p.size.y};
    const Vec2 boxSize{(anchorMax.x - anchorMin.x) * p.size.x, (anchorMax.y - anchorMin.y) * p.size.y};
    const Vec3 ls = object().localScale();
    // A negative scale would give a negative size, which ScreenRect::contains could never match.
    const Vec2 own{std::fabs(ls.x), std::fabs(ls.y)};
    const Vec2 k = parent.scale;
    // The box is already in view pixels, so only position and size are multiplied by k. In a
    // 1280x720 parent at scale 1, centred anchors and position (0, 100) put the pivot at (640,
    // 460). A size of (200, 50) then starts at (540, 435); with a local scale of 2 it is 400x100
    // from (440, 410), about the same pivot.
    const Vec2 pivotPoint{boxMin.x + boxSize.x * pivot.x + position.x * k.x,
                          boxMin.y + boxSize.y * pivot.y + position.y * k.y};
    const Vec2 sz{(boxSize.x + size.x * k.x) * own.x, (boxSize.y + size.y * k.y) * own.y};
    return {{{pivotPoint.x - sz.x * pivot.x, pivotPoint.y - sz.y * pivot.y}, sz}, {k.x * own.x, k.y * own.y}};
}

void UiRect::describe(TypeBuilder<UiRect>& type) {
    type.field("anchorMin", &UiRect::anchorMin)
        .field("anchorMax", &UiRect::anchorMax)
        .field("pivot", &UiRect::pivot)
        .field("position", &UiRect::position)
        .field("size", &UiRect::size)
        .check([](const UiRect& r, Validation& v) {
            if (r.anchorMin.x > r.anchorMax.x || r.anchorMin.y > r.anchorMax.y)
                v.fail("anchorMin must not lie right of or below anchorMax");
            if (r.object().getComponentInParent<Canvas>() == nullptr)
                v.fail("\"" + r.object().path() + "\" is a UI rectangle outside any Canvas");
        });
}

// A Canvas on the object also passes, as layoutOf accepts either. The Canvas above a UiRect is
// checked by UiRect's own check.
void requireWidgetPlace(const Component& widget, std::string_view widgetName, Validation& v) {
    const SceneObject& o = widget.object();
    if (o.getComponent<UiRect>() == nullptr && o.getComponent<Canvas>() == nullptr)
        v.fail("\"" + o.path() + "\": a " + std::string(widgetName) + " needs a UiRect on the same object");
}

} // namespace engine
