/*
 * Turns a sprite component into a draw command and a world bounding box, and loads its fields from
 * scene files. Both outputs start from drawSize(), the size at scale 1: bounds() sends the corners
 * through the object's transform, while collectDraw() hands position, scaled size and rotation to
 * the list separately. The codec resolves a picture name to a catalogue sprite at load, so drawing
 * needs no lookup by name.
 */
#include "engine/draw/sprite_renderer.h"

#include "engine/engine_types.h"
#include "engine/scene_file.h"
#include "engine/scene_object.h"

#include <algorithm>
#include <cmath>

namespace engine {

Vec2 SpriteRenderer::drawSize() const {
    // Both sides must be positive to override the catalogue: (3, 0) still gives the sprite's own
    // size, or 1 by 1 without a sprite.
    if (size.x > 0.0f && size.y > 0.0f) return size;
    return sprite != nullptr ? sprite->size : Vec2{1.0f, 1.0f};
}

Bounds SpriteRenderer::bounds() const {
    const Vec2 s = drawSize();
    const Vec2 pivot = sprite != nullptr ? sprite->pivot : Vec2{0.5f, 0.5f};
    // The picture's corners in the object's local space; a flip mirrors them about the pivot.
    const float left = flipX ? -(1.0f - pivot.x) * s.x : -pivot.x * s.x;
    // With pivot.x 0.25 and width 4 the box runs from -1 to 3, and flipped from -3 to 1.
    const float right = left + s.x;
    const float bottom = -pivot.y * s.y;
    const float top = bottom + s.y;
    const Vec2 corners[4] = {{left, bottom}, {right, bottom}, {left, top}, {right, top}};
    Bounds b{{INFINITY, INFINITY}, {-INFINITY, -INFINITY}};
    for (const Vec2& c : corners) {
        const Vec2 w = object().transformPoint(c);
        b.min = {std::min(b.min.x, w.x), std::min(b.min.y, w.y)};
        b.max = {std::max(b.max.x, w.x), std::max(b.max.y, w.y)};
    }
    return b;
}

void SpriteRenderer::collectDraw(DrawList& list) const {
    const Vec3 p = object().position();
    const Vec2 scale = object().lossyScale();
    const Vec2 s = drawSize();
    DrawCommand& cmd = list.add({});
    cmd.space = DrawSpace::World;
    cmd.layer = sortingLayer;
    cmd.order = sortingOrder;
    cmd.sprite = sprite;
    cmd.position = {p.x, p.y};
    // A negative scale mirrors the picture like the flip does.
    cmd.size = {s.x * std::fabs(scale.x), s.y * std::fabs(scale.y)};
    cmd.pivot = sprite != nullptr ? sprite->pivot : Vec2{0.5f, 0.5f};
    cmd.rotation = object().rotation();
    // A flip and a negative x scale cancel each other out.
    cmd.flipX = flipX != (scale.x < 0.0f);
    cmd.color = color;
}

void SpriteRenderer::describe(TypeBuilder<SpriteRenderer>& type) {
    type.field("sprite", &SpriteRenderer::sprite)
        .field("color", &SpriteRenderer::color)
        .field("flipX", &SpriteRenderer::flipX)
        .field("sortingLayer", &SpriteRenderer::sortingLayer)
        .field("sortingOrder", &SpriteRenderer::sortingOrder)
        .field("size", &SpriteRenderer::size);
}

// Returns the fault, or nullopt on success; a JSON null is valid and clears the sprite.
std::optional<std::string> FieldCodec<Sprite>::read(Sprite& out, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_null()) {
        out = nullptr;
        return std::nullopt;
    }
    if (!j.is_string()) return std::string("expected the name of a picture of the art catalogue");
    const std::string& name = j.get_ref<const std::string&>();
    if (ctx.assets() == nullptr) return "no art catalogue to find \"" + name + "\" in";
    out = ctx.assets()->sprite(name);
    if (out == nullptr) return "the art catalogue has no picture \"" + name + "\"";
    return std::nullopt;
}

void registerSpriteTypes(TypeRegistry& registry) {
    registry.add<SpriteRenderer>("SpriteRenderer");
}

} // namespace engine
