// The root of a UI: lays its widgets out in reference pixels and scales them to the view, so a menu
// designed at one resolution fills any window the same way.
#pragma once

#include "engine/component.h"
#include "engine/math.h"
#include "engine/type_registry.h"

namespace engine {

// A rectangle in view pixels, origin top-left, y down.
struct ScreenRect {
    Vec2 min;
    Vec2 size;

    Vec2 max() const { return min + size; }
    Vec2 center() const { return min + size * 0.5f; }
    // Half-open on the far edges, so neighbouring rectangles never both contain a point.
    bool contains(Vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x < min.x + size.x && p.y < min.y + size.y;
    }
};

// Where a widget lands on the view and how much its reference pixels are magnified there.
struct UiLayout {
    ScreenRect rect;
    Vec2 scale{1.0f, 1.0f}; // view pixels per reference pixel (canvas scale times the objects' scales)
};

class Canvas : public Component {
public:
    Vec2 referenceResolution{1280.0f, 720.0f}; // pixels the layout is designed in
    // 0 scales with the view's width, 1 with its height, between blends the two (logarithmically).
    float matchWidthOrHeight = 1.0f;
    int sortOrder = 0; // canvases with a higher order are drawn over and clicked before lower ones

    float scaleFactor(Vec2 view) const;
    UiLayout layout(Vec2 view) const {
        return {{{0.0f, 0.0f}, view}, {scaleFactor(view), scaleFactor(view)}};
    }

    static void describe(TypeBuilder<Canvas>& type);
};

} // namespace engine
