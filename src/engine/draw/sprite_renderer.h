// A picture in the world: a sprite from the art catalogue drawn at its object's transform, with world
// bounds that follow the transform. Bounds come from the catalogue's declared size, never from a texture,
// so headless and windowed runs agree.
#pragma once

#include "engine/assets.h"
#include "engine/component.h"
#include "engine/draw/list.h"
#include "engine/type_registry.h"

namespace engine {

// An axis-aligned box in world units.
struct Bounds {
    Vec2 min;
    Vec2 max;
    Vec2 center() const { return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f}; }
    Vec2 size() const { return {max.x - min.x, max.y - min.y}; }
    // Half the size, as the game's extents.
    Vec2 extents() const { return {(max.x - min.x) * 0.5f, (max.y - min.y) * 0.5f}; }
};

class SpriteRenderer : public Component, public Drawable {
public:
    Sprite sprite = nullptr;
    Color color{1, 1, 1, 1};
    bool flipX = false;
    int sortingLayer = 0; // lower layers are drawn first
    int sortingOrder = 0; // order within the layer
    // Size in world units at scale 1; (0, 0) takes the catalogue's size.
    Vec2 size{0.0f, 0.0f};

    Vec2 drawSize() const;
    // World bounds of the picture (the transform's rotation widens the box).
    Bounds bounds() const;

    void collectDraw(DrawList& list) const override;

    static void describe(TypeBuilder<SpriteRenderer>& type);
};

template <>
struct FieldCodec<Sprite> {
    static std::optional<std::string> read(Sprite& out, const nlohmann::json& j, LoadContext& ctx);
};

} // namespace engine
