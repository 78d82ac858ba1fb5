#include "engine/ui/canvas.h"

#include "engine/scene_file.h"

#include <cmath>

namespace engine {

float Canvas::scaleFactor(Vec2 view) const {
    if (view.x <= 0.0f || view.y <= 0.0f) return 1.0f;
    // Blending the logarithms keeps a wide and a tall window of the same area at the same scale.
    const float byWidth = std::log2(view.x / referenceResolution.x);
    const float byHeight = std::log2(view.y / referenceResolution.y);
    const float m = clamp01(matchWidthOrHeight);
    return std::exp2(byWidth + (byHeight - byWidth) * m);
}

void Canvas::describe(TypeBuilder<Canvas>& type) {
    type.field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight, {.min = 0.0, .max = 1.0})
        .field("sortOrder", &Canvas::sortOrder)
        .check([](const Canvas& c, Validation& v) {
            if (c.referenceResolution.x < 1.0f || c.referenceResolution.y < 1.0f)
                v.fail("referenceResolution must be at least one pixel each way");
        });
}

} // namespace engine
