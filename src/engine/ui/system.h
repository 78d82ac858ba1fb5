// The UI's part in the frame: turns the frame's pointer presses and releases into button clicks, and the
// back key into a click of the topmost back button. Each pointer (each finger, the mouse) presses on its
// own: its press and release on one button is a click whatever the other fingers do meanwhile. Widgets
// are searched in drawing order, topmost first: canvases by sort order then scene order, widgets by scene
// order inside them.
#pragma once

#include "engine/input.h"
#include "engine/math.h"
#include "engine/runtime.h"

#include <optional>

namespace engine {

class Button;
class SceneObject;

class UiSystem : public System {
public:
    // The runtime's UI system, made the first time a button needs it.
    static UiSystem& of(Runtime& runtime);

    void input(Runtime& rt) override;
    void forget(Component& component) override;

    // The button a press at that view position reaches, if any: the topmost widget that takes presses
    // there, and the nearest clickable button on it or above it.
    Button* buttonAt(const Runtime& rt, Vec2 position) const;
    // A point of the button where a press reaches it (its centre if it can, else the first of a grid over
    // it), or none when it is hidden or covered all over.
    std::optional<Vec2> pressPoint(const Runtime& rt, const Button& button) const;
    // The topmost clickable button marked as the back button, if any.
    Button* backButton(const Runtime& rt) const;

private:
    // A pointer that is down on a button.
    struct Press {
        PointerEvent pointer;
        Button* button = nullptr;
    };
    void collectCanvases(const Runtime& rt) const;
    // Ends a press: the button looks pressed while another pointer still holds it.
    void release(std::size_t index);

    std::vector<Press> presses_;                 // reused between frames
    mutable std::vector<SceneObject*> canvases_; // reused between frames
};

} // namespace engine
