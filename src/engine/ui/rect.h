// The place of a widget: a rectangle anchored to its parent's rectangle (or to the canvas). All values are
// in the view's orientation: origin top-left, y down; offsets and sizes in reference pixels of the canvas.
//
// The anchors pick a box inside the parent (both (0.5, 0.5): a point at its centre; (0, 0) and (1, 1): the
// whole parent). The widget's size is that box's size plus `size`, and its pivot lands at the box's point
// under the pivot, moved by `position`. The object's local scale magnifies the rectangle about its pivot,
// and the widget's children with it.
#pragma once

#include "engine/component.h"
#include "engine/math.h"
#include "engine/type_registry.h"
#include "engine/ui/canvas.h"

namespace engine {

class UiRect : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};    // fraction of the own size from the top-left corner
    Vec2 position{0.0f, 0.0f}; // reference pixels from the anchored point to the pivot
    Vec2 size{100.0f, 100.0f}; // reference pixels added to the anchors' box

    // The rectangle on a view of that pixel size.
    UiLayout layout(Vec2 view) const;
    // The canvas this widget belongs to (null for a widget made outside any canvas).
    const Canvas* canvas() const;

    static void describe(TypeBuilder<UiRect>& type);
};

// The canvas of a widget's object, for the draw layer and the scale; and its layout on the view.
const Canvas* canvasOf(const SceneObject& object);
UiLayout layoutOf(const SceneObject& object, Vec2 view);

// Load checks shared by the widgets: a UiRect on the same object and a Canvas above it.
void requireWidgetPlace(const Component& widget, std::string_view widgetName, Validation& v);

} // namespace engine
