// A UI text label: one line of text drawn inside its UiRect, aligned left, centred or right and centred
// vertically, at a font size given in reference pixels.
#pragma once

#include "engine/component.h"
#include "engine/draw/list.h"
#include "engine/type_registry.h"

#include <string>

namespace engine {

class Text : public Component, public Drawable {
public:
    static constexpr const char* kDefaultFont = "Comfortaa-Bold.ttf";

    std::string text;
    float fontSize = 32.0f; // reference pixels
    Color color{1, 1, 1, 1};
    TextAlign align = TextAlign::Center;
    std::string font = kDefaultFont; // a font file of the assets' fonts folder
    bool raycastTarget = false;      // labels let presses through to the button beneath by default

    void collectDraw(DrawList& list) const override;

    static void describe(TypeBuilder<Text>& type);
};

template <>
struct FieldCodec<TextAlign> {
    static std::optional<std::string> read(TextAlign& out, const nlohmann::json& j, LoadContext&);
};

} // namespace engine
