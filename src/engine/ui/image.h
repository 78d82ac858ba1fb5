// A UI picture: a sprite (or a solid rectangle) stretched over its UiRect, tinted by a colour, and shown
// wholly or in part (a horizontal bar filling from the left, or a ring filling clockwise from the top).
#pragma once

#include "engine/assets.h"
#include "engine/component.h"
#include "engine/draw/list.h"
#include "engine/type_registry.h"

namespace engine {

class Image : public Component, public Drawable {
public:
    Sprite sprite = nullptr; // null: a solid rectangle in `color`
    Color color{1, 1, 1, 1}; // kept as set; drawing clamps each part to 0..1
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1.0f;     // 0..1, used by the fill methods
    bool preserveAspect = false; // fit the sprite inside the rectangle instead of stretching it
    bool raycastTarget = true;   // takes pointer presses, so widgets beneath it do not get them

    void collectDraw(DrawList& list) const override;

    static void describe(TypeBuilder<Image>& type);
};

template <>
struct FieldCodec<FillMethod> {
    static std::optional<std::string> read(FillMethod& out, const nlohmann::json& j, LoadContext&);
};

} // namespace engine
