/*
 * Turns an active image into one screen-space picture command each time a draw list is collected.
 * The rectangle comes from layoutOf, is shrunk about its centre when the sprite's proportions are
 * kept, and goes into the list with the canvas's sort order as its layer. Colour and fill are
 * limited on the way, so the fields themselves stay as set.
 */
#include "engine/ui/image.h"

#include "engine/draw/sprite_renderer.h"
#include "engine/runtime.h"
#include "engine/scene_file.h"
#include "engine/ui/button.h"
#include "engine/ui/rect.h"

namespace engine {
namespace {
// Clamped after multiplying, so a red of 2 under a tint of 0.5 still comes out as 1.
Color drawable(Color c, Color tint) {
    return {clamp01(c.r * tint.r), clamp01(c.g * tint.g), clamp01(c.b * tint.b), clamp01(c.a * tint.a)};
}
} // namespace

void Image::collectDraw(DrawList& list) const {
    if (!isActiveAndEnabled()) return;
    const UiLayout at = layoutOf(object(), list.screenSize);
    ScreenRect r = at.rect;
    // Each side tested here ends up in a divisor below; when one is zero there are no proportions
    // to keep and the rectangle stays stretched.
    if (preserveAspect && sprite != nullptr && sprite->size.x > 0.0f && sprite->size.y > 0.0f &&
        r.size.y > 0.0f) {
        // Fit inside the rectangle, centred, keeping the picture's proportions.
        const float want = sprite->size.x / sprite->size.y;
        const Vec2 c = r.center();
        // A 200x100 sprite wants 2: a 300x100 rectangle (3) narrows to 200x100, a 100x100 one (1)
        // flattens to 100x50.
        if (r.size.x / r.size.y > want)
            r.size.x = r.size.y * want;
        else
            r.size.y = r.size.x / want;
        r.min = c - r.size * 0.5f;
    }
    const Button* button = object().getComponent<Button>();
    const Canvas* canvas = canvasOf(object());
    DrawCommand& cmd = list.add({});
    cmd.kind = DrawCommand::Kind::Picture;
    cmd.space = DrawSpace::Screen;
    cmd.layer = canvas != nullptr ? canvas->sortOrder : 0;
    cmd.sprite = sprite;
    cmd.position = r.min;
    cmd.size = r.size;
    cmd.pivot = {0.0f, 0.0f};
    cmd.color = drawable(color, button != nullptr ? button->tint() : kWhite);
    cmd.fill = fillMethod;
    cmd.fillAmount = clamp01(fillAmount);
}

void Image::describe(TypeBuilder<Image>& type) {
    type.field("sprite", &Image::sprite)
        .field("color", &Image::color)
        .field("fillMethod", &Image::fillMethod)
        .field("fillAmount", &Image::fillAmount, {.min = 0.0, .max = 1.0})
        .field("preserveAspect", &Image::preserveAspect)
        .field("raycastTarget", &Image::raycastTarget)
        .check([](const Image& i, Validation& v) { requireWidgetPlace(i, "Image", v); });
}

std::optional<std::string> FieldCodec<FillMethod>::read(FillMethod& out, const nlohmann::json& j,
                                                        LoadContext&) {
    return readChoice(out, j,
                      {{"None", FillMethod::None},
                       {"Horizontal", FillMethod::Horizontal},
                       {"Radial360", FillMethod::Radial360}});
}

} // namespace engine
