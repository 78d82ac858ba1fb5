// A UI button. A click (a press and a release inside the button, by finger or mouse) runs first the
// click targets bound in the scene file (an operation of a behaviour, by name), then the listeners that
// code added, in the order they were added. Buttons on an inactive object never react.
#pragma once

#include "engine/component.h"
#include "engine/math.h"
#include "engine/type_registry.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Image;

// A click target bound in the scene: {"object": "@id", "type": "MenuManager", "operation": "Replay"}.
// "type" may be left out: the first component of the object that has the operation is taken.
struct ClickBinding {
    Component* target = nullptr;
    std::string operation;
};

template <>
struct FieldCodec<ClickBinding> {
    static std::optional<std::string> read(ClickBinding& out, const nlohmann::json& j, LoadContext& ctx);
};

class Button : public Component {
public:
    using ListenerId = std::uint32_t;

    bool interactable = true;
    bool backKey = false; // the back key (Escape) clicks this button while it can be clicked
    Color pressedTint{0.8f, 0.8f, 0.8f, 1.0f};  // multiplies the image's colour while held down
    Color disabledTint{0.8f, 0.8f, 0.8f, 0.5f}; // multiplies it while not interactable
    // Looks unavailable while still taking clicks (a price the player cannot afford: a tap still refuses).
    bool dimmed = false;
    Color dimmedTint{0.7f, 0.7f, 0.75f, 0.5f};
    std::vector<ClickBinding> onClick;

    Button();
    ~Button() override;

    // Adds a listener owned by a component; it is dropped when that component is destroyed.
    ListenerId addListener(Component& owner, std::function<void()> listener);

    // Active in the hierarchy, enabled and interactable.
    bool clickable() const;
    // Runs the click targets and listeners as a real click does (nothing when not clickable).
    void click();
    // Whether a click target bound in the scene calls an operation of that name.
    bool bindsOperation(std::string_view name) const;

    // The picture the button shows: the Image on its own object (null when there is none).
    Image* image() const;
    // The colour factor for its picture at the moment (disabled, pressed, dimmed or none).
    Color tint() const;
    bool pressed() const { return pressed_; }
    void setPressed(bool pressed) { pressed_ = pressed; }

    // Drops the bindings and listeners that belong to a component about to be destroyed.
    void forget(const Component& component);
    // Every button that exists, so a destroyed component can be taken out of all of them.
    static const std::vector<Button*>& all();

    static void describe(TypeBuilder<Button>& type);

protected:
    void onCreate() override;

private:
    struct Listener {
        ListenerId id = 0;
        Component* owner = nullptr;
        std::function<void()> fn;
    };
    std::vector<Listener> listeners_;
    ListenerId nextId_ = 1;
    bool pressed_ = false;
};

} // namespace engine
