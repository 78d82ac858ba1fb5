/*
 * Turns a script's click command into pointer input: a depth-first search of the scene finds the
 * first active, clickable button that fits the command, then a press and a release at a reachable
 * point of it go into the runtime's input. ClickQueue::queue ties the two steps together and words
 * the failure of either. Nothing is kept between calls, so each command searches the scene as it
 * stands at that moment.
 */
#include "app/clicks.h"

#include <functional>

#include "engine/ui/button.h"
#include "engine/ui/system.h"
#include "shop/buy_button_script.h"
#include "shop/skin_buy_button_script.h"
#include "shop/skin_selected_ui.h"
#include "ui/button_script.h"
#include "ui/givememoney.h"

namespace {

// The first active button in scene order for which `matches` holds.
engine::Button* firstButton(const engine::Runtime& runtime, const std::function<bool(const engine::SceneObject&)>& matches) {
    engine::Button* found = nullptr;
    // Tests an object before its children, and the first match ends the search, because each level
    // passes the true upwards. It is a std::function so that the lambda can call itself by name.
    std::function<bool(const engine::SceneObject&)> walk = [&](const engine::SceneObject& o) -> bool {
        // Turning back here skips the whole subtree, so testing activeSelf level by level amounts
        // to being active in the hierarchy.
        if (!o.activeSelf() || o.destroyed()) return false;
        // `matches` comes last, so a predicate may count on the object having a Button.
        if (auto* b = o.getComponent<engine::Button>(); b != nullptr && b->clickable() && matches(o)) {
            found = b;
            return true;
        }
        for (const auto& c : o.children()) {
            if (walk(*c)) return true;
        }
        return false;
    };
    for (const auto& r : runtime.roots()) {
        if (walk(*r)) break;
    }
    return found;
}

// The buy buttons name their index in their behaviour; the clickable button is its purchase child
// (child 0), which is hidden once the item is owned.
template <class Owner>
engine::Button* buyButton(const engine::Runtime& runtime, long long index) {
    // The predicate is given the clickable object, so it looks up to the parent for the Owner and
    // its ArrayNumber. The child(0) test keeps other buttons under the same parent from matching.
    // A root object has no parent and is passed over.
    return firstButton(runtime, [&](const engine::SceneObject& o) {
        const engine::SceneObject* holder = o.parent();
        const Owner* owner = holder != nullptr ? holder->getComponent<Owner>() : nullptr;
        return owner != nullptr && owner->ArrayNumber == index && holder->child(0) == &o;
    });
}

engine::Button* findShopButton(const engine::Runtime& runtime, const ScriptCommand& command) {
    switch (command.target) {
    case ScriptCommand::Target::SkinBuy: return buyButton<SkinBuyButtonScript>(runtime, command.number);
    case ScriptCommand::Target::LeafBuy: return buyButton<BuyButtonScript>(runtime, command.number);
    case ScriptCommand::Target::SkinSelect:
        // Unlike the buy buttons, the index sits on the clickable object itself, so no parent is
        // consulted.
        return firstButton(runtime, [&](const engine::SceneObject& o) {
            const auto* select = o.getComponent<SkinSelectedUI>();
            return select != nullptr && select->index == command.number;
        });
    default: return nullptr;
    }
}

} // namespace

engine::Button* findCommandButton(const engine::Runtime& runtime, const ScriptCommand& command) {
    switch (command.target) {
    case ScriptCommand::Target::Action:
        // Either name will do: the MethodName of a ButtonScript on the object, or an operation
        // bound to the Button.
        return firstButton(runtime, [&](const engine::SceneObject& o) {
            const auto* script = o.getComponent<ButtonScript>();
            if (script != nullptr && script->MethodName == command.text) return true;
            return o.getComponent<engine::Button>()->bindsOperation(command.text);
        });
    case ScriptCommand::Target::Grant:
        return firstButton(runtime, [](const engine::SceneObject& o) { return o.getComponent<GIVEMEMONEY>() != nullptr; });
    case ScriptCommand::Target::SkinBuy:
    case ScriptCommand::Target::SkinSelect:
    case ScriptCommand::Target::LeafBuy: return findShopButton(runtime, command);
    }
    return nullptr;
}

bool pressButton(engine::Runtime& runtime, const engine::Button& button) {
    const auto at = engine::UiSystem::of(runtime).pressPoint(runtime, button);
    if (!at) return false;
    // Both events use one point and are pushed together, Down first. If no point was found,
    // neither is pushed.
    runtime.input().pushPointer({engine::PointerEvent::Kind::Down, *at});
    runtime.input().pushPointer({engine::PointerEvent::Kind::Up, *at});
    return true;
}

std::optional<std::string> ClickQueue::queue(engine::Runtime& runtime, const ScriptCommand& command) {
    engine::Button* button = findCommandButton(runtime, command);
    // Each target listed here returns its own text, so the press below has a button to work on.
    if (button == nullptr) {
        switch (command.target) {
        case ScriptCommand::Target::Action:
            return "no active button has the action or click target \"" + command.text + "\"";
        case ScriptCommand::Target::Grant:
            return std::string("no active developer coin button (it needs --dev)");
        case ScriptCommand::Target::SkinBuy:
            return "no active skin buy button with ArrayNumber " + std::to_string(command.number);
        case ScriptCommand::Target::SkinSelect:
            return "no active skin select button with index " + std::to_string(command.number);
        case ScriptCommand::Target::LeafBuy:
            return "no active leaf buy button with ArrayNumber " + std::to_string(command.number);
        }
    }
    if (!pressButton(runtime, *button))
        return "the button \"" + button->object().path() + "\" is covered: no press reaches it";
    return std::nullopt;
}
