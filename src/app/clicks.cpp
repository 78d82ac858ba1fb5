/*
 * Turns a click command into a press and release in the runtime's input. A command first becomes a
 * list of buttons, gathered by walking the scene tree from its roots with a test chosen by the
 * command's target. That list is then narrowed to the buttons for which the UI system gives a
 * press point, and input is pushed only when exactly one remains. Every other outcome returns a
 * message and leaves the input untouched.
 */
#include "app/clicks.h"

#include "engine/ui/button.h"
#include "engine/ui/system.h"
#include "shop/buy_button_script.h"
#include "shop/skin_buy_button_script.h"
#include "shop/skin_selected_ui.h"
#include "ui/button_script.h"
#include "ui/givememoney.h"

#include <functional>

namespace {

// Every active, clickable button in scene order for which `matches` holds.
std::vector<engine::Button*> buttonsWhere(const engine::Runtime& runtime,
                                          const std::function<bool(const engine::SceneObject&)>& matches) {
    std::vector<engine::Button*> found;
    // Held in a std::function so the lambda can call itself by name.
    std::function<void(const engine::SceneObject&)> walk = [&](const engine::SceneObject& o) {
        // Returning here drops the whole subtree, so a button under an inactive parent is not
        // found even if its own flag is on.
        if (!o.activeSelf() || o.destroyed()) return;
        // The test runs last, so `matches` is only called on objects that have a Button.
        if (auto* b = o.getComponent<engine::Button>(); b != nullptr && b->clickable() && matches(o))
            found.push_back(b);
        for (const auto& c : o.children())
            walk(*c);
    };
    for (const auto& r : runtime.roots())
        walk(*r);
    return found;
}

// The buy buttons name their index in their behaviour; the clickable button is its purchase child
// (child 0), which is hidden once the item is owned.
template <class Owner>
std::vector<engine::Button*> buyButtons(const engine::Runtime& runtime, long long index) {
    return buttonsWhere(runtime, [&](const engine::SceneObject& o) {
        const engine::SceneObject* holder = o.parent();
        const Owner* owner = holder != nullptr ? holder->getComponent<Owner>() : nullptr;
        // The identity check keeps other buttons under the same holder from matching, since they
        // share its ArrayNumber.
        return owner != nullptr && owner->ArrayNumber == index && holder->child(0) == &o;
    });
}

std::vector<engine::Button*> commandButtons(const engine::Runtime& runtime, const ScriptCommand& command) {
    switch (command.target) {
    case ScriptCommand::Target::Action:
        return buttonsWhere(runtime, [&](const engine::SceneObject& o) {
            const auto* script = o.getComponent<ButtonScript>();
            if (script != nullptr && script->MethodName == command.text) return true;
            // The Button needs no null check here because buttonsWhere has already found one on
            // this object.
            return o.getComponent<engine::Button>()->bindsOperation(command.text);
        });
    case ScriptCommand::Target::Button:
        return buttonsWhere(runtime, [&](const engine::SceneObject& o) { return o.path() == command.text; });
    case ScriptCommand::Target::Grant:
        return buttonsWhere(
            runtime, [](const engine::SceneObject& o) { return o.getComponent<GIVEMEMONEY>() != nullptr; });
    case ScriptCommand::Target::SkinBuy:
        return buyButtons<SkinBuyButtonScript>(runtime, command.number);
    case ScriptCommand::Target::LeafBuy:
        return buyButtons<BuyButtonScript>(runtime, command.number);
    case ScriptCommand::Target::SkinSelect:
        return buttonsWhere(runtime, [&](const engine::SceneObject& o) {
            const auto* select = o.getComponent<SkinSelectedUI>();
            return select != nullptr && select->index == command.number;
        });
    }
    // Reached only by a target outside the cases above; the empty list then reads as no active
    // button.
    return {};
}

std::string noneActive(const ScriptCommand& command) {
    switch (command.target) {
    case ScriptCommand::Target::Action:
        return "no active button has the action or click target \"" + command.text + "\"";
    case ScriptCommand::Target::Button:
        return "no active button at the path \"" + command.text + "\"";
    case ScriptCommand::Target::Grant:
        return "no active developer coin button (it needs --dev)";
    case ScriptCommand::Target::SkinBuy:
        return "no active skin buy button with ArrayNumber " + std::to_string(command.number);
    case ScriptCommand::Target::SkinSelect:
        return "no active skin select button with index " + std::to_string(command.number);
    case ScriptCommand::Target::LeafBuy:
        return "no active leaf buy button with ArrayNumber " + std::to_string(command.number);
    }
    return "no active button";
}

// "A", "B" and "C": the buttons' scene paths, as `click button` takes them.
std::string pathList(const std::vector<const engine::Button*>& buttons) {
    std::string out;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // With three buttons, i = 1 gets a comma (2 is not 3) and i = 2 gets "and" (3 is 3); with
        // two, only "and" is used.
        if (i > 0) out += i + 1 == buttons.size() ? " and " : ", ";
        out += "\"" + buttons[i]->object().path() + "\"";
    }
    return out;
}

} // namespace

// An empty optional means the press was queued. Covered buttons matter only when nothing is
// reachable: of three named with two covered, the third is pressed without complaint.
std::optional<std::string> pressCommandButton(engine::Runtime& runtime, const ScriptCommand& command) {
    const std::vector<engine::Button*> named = commandButtons(runtime, command);
    if (named.empty()) return noneActive(command);
    const engine::UiSystem& ui = engine::UiSystem::of(runtime);
    std::vector<const engine::Button*> reachable;
    std::vector<const engine::Button*> covered;
    engine::Vec2 at;
    for (const engine::Button* b : named) {
        if (const auto p = ui.pressPoint(runtime, *b)) {
            reachable.push_back(b);
            // Overwritten by each reachable button, so it is meaningful only once the count below
            // is known to be one.
            at = *p;
        } else {
            covered.push_back(b);
        }
    }
    // `named` is not empty here, so with nothing reachable `covered` holds at least one button to
    // report.
    if (reachable.empty()) {
        if (covered.size() == 1)
            return "the button " + pathList(covered) + " is covered: no press reaches it";
        return "the buttons " + pathList(covered) + " are covered: no press reaches them";
    }
    if (reachable.size() > 1)
        return "a press reaches more than one of the buttons it names: " + pathList(reachable) +
               " (click button PATH names one)";
    // Down must go in before Up, and both use the same point so that the release lands where the
    // press did.
    runtime.input().pushPointer({engine::PointerEvent::Kind::Down, at});
    runtime.input().pushPointer({engine::PointerEvent::Kind::Up, at});
    return std::nullopt;
}

// Keeps no state of its own, so the button is looked up at the moment of the call.
std::optional<std::string> ClickQueue::queue(engine::Runtime& runtime, const ScriptCommand& command) {
    return pressCommandButton(runtime, command);
}
