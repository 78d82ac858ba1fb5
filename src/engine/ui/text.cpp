/*
 * Turns a label into one screen-space text command that carries the widget's whole rectangle, with
 * the alignment passed along in the command. The colour is clamped on the way and the field left
 * as set.
 */
#include "engine/ui/text.h"

#include "engine/scene_file.h"
#include "engine/ui/rect.h"

namespace engine {

void Text::collectDraw(DrawList& list) const {
    if (!isActiveAndEnabled() || text.empty()) return;
    const UiLayout at = layoutOf(object(), list.screenSize);
    const Canvas* canvas = canvasOf(object());
    DrawCommand& cmd = list.add({});
    cmd.kind = DrawCommand::Kind::Text;
    cmd.space = DrawSpace::Screen;
    cmd.layer = canvas != nullptr ? canvas->sortOrder : 0;
    cmd.position = at.rect.min;
    cmd.size = at.rect.size;
    cmd.pivot = {0.0f, 0.0f};
    cmd.color = {clamp01(color.r), clamp01(color.g), clamp01(color.b), clamp01(color.a)};
    cmd.text = text;
    cmd.font = font;
    // Only the vertical scale counts: at the default 32, an unscaled label on a 720-high canvas
    // matched by height to a 1080-high view gets 32 * 1.5 = 48.
    cmd.fontSize = fontSize * at.scale.y;
    cmd.align = align;
}

void Text::describe(TypeBuilder<Text>& type) {
    type.field("text", &Text::text)
        .field("fontSize", &Text::fontSize, {.min = 1.0})
        .field("color", &Text::color)
        .field("align", &Text::align)
        .field("font", &Text::font)
        .field("raycastTarget", &Text::raycastTarget)
        .check([](const Text& t, Validation& v) {
            requireWidgetPlace(t, "Text", v);
            // An empty font fails the check, while an empty text is allowed and just adds no
            // command.
            if (t.font.empty()) v.fail("font must name a font file");
        });
}

std::optional<std::string> FieldCodec<TextAlign>::read(TextAlign& out, const nlohmann::json& j,
                                                       LoadContext&) {
    return readChoice(
        out, j, {{"Left", TextAlign::Left}, {"Center", TextAlign::Center}, {"Right", TextAlign::Right}});
}

} // namespace engine
