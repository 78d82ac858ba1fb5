/*
 * Splits the hue circle into six sectors and blends within one: h 0.5 with s and v 1 gives sector
 * 3, f 0, p 0, q 1, so (0, 1, 1).
 */
#include "engine/math.h"

namespace engine {

Color hsvToRgb(float h, float s, float v) {
    h = clamp01(h);
    s = clamp01(s);
    v = clamp01(v);
    if (s <= 0.0f) return {v, v, v, 1.0f};
    float sector = h * 6.0f;
    // Hue 1 closes the circle and gives the same colour as hue 0.
    if (sector >= 6.0f) sector = 0.0f;
    const int i = static_cast<int>(std::floor(sector));
    const float f = sector - static_cast<float>(i);
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    switch (i) {
    case 0:
        return {v, t, p, 1.0f};
    case 1:
        return {q, v, p, 1.0f};
    case 2:
        return {p, v, t, 1.0f};
    case 3:
        return {p, q, v, 1.0f};
    case 4:
        return {t, p, v, 1.0f};
    default:
        return {v, p, q, 1.0f};
    }
}

} // namespace engine
