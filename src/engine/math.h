// Small value types and the colour and math helpers the game uses.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    friend constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend constexpr bool operator==(Vec2 a, Vec2 b) = default;
};

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec2 xy() const { return {x, y}; }
    friend constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend constexpr bool operator==(Vec3 a, Vec3 b) = default;
};

// Red, green, blue and alpha, each from 0 to 1.
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    friend constexpr bool operator==(Color x, Color y) = default;
};

inline constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// a + b, held at the largest or smallest int instead of wrapping: stored counts (coins, scores) can be
// near either end (a grant saturates there, a file can hold anything).
constexpr int saturatingAdd(int a, int b) {
    int sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

constexpr float clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
constexpr float clamp01(float v) {
    return clamp(v, 0.0f, 1.0f);
}

// Unclamped blend is never wanted by the game: the fraction is clamped to [0, 1].
constexpr float lerp(float a, float b, float t) {
    t = clamp01(t);
    return a + (b - a) * t;
}

constexpr Color lerp(Color a, Color b, float t) {
    t = clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Hue, saturation and value from 0 to 1 (hue as a fraction of the circle); opaque result.
Color hsvToRgb(float h, float s, float v);

inline constexpr float kRadToDeg = 57.29578f;
inline constexpr float kDegToRad = 0.017453292f;

} // namespace engine
