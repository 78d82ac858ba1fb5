/*
 * Keeps a list of every existing button, runs clicks and reads click targets from scene data.
 * read() checks a binding's form at once and leaves finding its component to a deferred step;
 * click() then calls the found targets by operation name, followed by the listeners added in code.
 * Both lists hold plain pointers to components, so forget() has to run on the buttons in all()
 * before a component's memory goes away.
 */
#include "engine/ui/button.h"

#include "engine/runtime.h"
#include "engine/scene_file.h"
#include "engine/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect.h"
#include "engine/ui/system.h"

#include <algorithm>

namespace engine {
namespace {
std::vector<Button*>& registry() {
    static std::vector<Button*> buttons;
    return buttons;
}

} // namespace

Button::Button() {
    registry().push_back(this);
}

Button::~Button() {
    std::erase(registry(), this);
}

void Button::onCreate() {
    // Clicks come from the UI system's input pass; the first button of a runtime brings it.
    if (Runtime* rt = object().runtime()) UiSystem::of(*rt);
}

const std::vector<Button*>& Button::all() {
    return registry();
}

Button::ListenerId Button::addListener(Component& owner, std::function<void()> listener) {
    // click() uses the id to see whether a listener it copied is still there: if listener 1 causes
    // 2 to be removed, 2 is skipped. One added during a click waits for the next.
    const ListenerId id = nextId_++;
    listeners_.push_back({id, &owner, std::move(listener)});
    return id;
}

bool Button::clickable() const {
    return interactable && isActiveAndEnabled();
}

void Button::click() {
    // Tested once: a target that disables the button does not stop the rest of this click.
    if (!clickable()) return;
    // A target may hide the button or change its listeners; the click still reaches what it had.
    const std::vector<ClickBinding> bindings = onClick;
    const std::vector<Listener> listeners = listeners_;
    for (const ClickBinding& b : bindings) {
        if (b.target != nullptr && !b.target->destroyed()) b.target->callOperation(b.operation);
    }
    for (const Listener& l : listeners) {
        // forget() edits only the live list, so the copy can still name an owner destroyed during
        // this click. Reading its flag needs that owner's memory to last until the click ends.
        if (l.owner->destroyed()) continue;
        // Skip a listener removed by an earlier one during this click.
        const bool stillThere = std::any_of(listeners_.begin(), listeners_.end(),
                                            [&](const Listener& x) { return x.id == l.id; });
        if (stillThere) l.fn();
    }
}

bool Button::bindsOperation(std::string_view name) const {
    return std::any_of(onClick.begin(), onClick.end(),
                       [name](const ClickBinding& b) { return b.operation == name; });
}

Image* Button::image() const {
    return object().getComponent<Image>();
}

Color Button::tint() const {
    // The order ranks the states: a dimmed button held down shows pressedTint, and one that is not
    // interactable shows disabledTint whatever else is set.
    if (!interactable) return disabledTint;
    if (pressed_) return pressedTint;
    if (dimmed) return dimmedTint;
    return kWhite;
}

void Button::forget(const Component& component) {
    std::erase_if(onClick, [&](const ClickBinding& b) { return b.target == &component; });
    std::erase_if(listeners_, [&](const Listener& l) { return l.owner == &component; });
}

void Button::describe(TypeBuilder<Button>& type) {
    type.field("interactable", &Button::interactable)
        .field("backKey", &Button::backKey)
        .field("pressedTint", &Button::pressedTint)
        .field("disabledTint", &Button::disabledTint)
        .field("dimmedTint", &Button::dimmedTint)
        .field("onClick", &Button::onClick)
        .check([](const Button& b, Validation& v) { requireWidgetPlace(b, "Button", v); });
}

std::optional<std::string> FieldCodec<ClickBinding>::read(ClickBinding& out, const nlohmann::json& j,
                                                          LoadContext& ctx) {
    if (!j.is_object()) return std::string("expected {\"object\": \"@id\", \"operation\": \"Name\"}");
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() != "object" && it.key() != "type" && it.key() != "operation")
            return "unknown key \"" + it.key() + "\" of a click target";
    }
    // The size test comes before the look at [0]; "@" alone is refused, while "@menu" gives the id
    // "menu".
    if (!j.contains("object") || !j["object"].is_string() || j["object"].get<std::string>().size() < 2 ||
        j["object"].get<std::string>()[0] != '@')
        return std::string("a click target needs \"object\": \"@id\"");
    if (!j.contains("operation") || !j["operation"].is_string() || j["operation"].get<std::string>().empty())
        return std::string("a click target needs the \"operation\" to call");
    if (j.contains("type") && !j["type"].is_string())
        return std::string("a click target's \"type\" is a type name");
    const std::string id = j["object"].get<std::string>().substr(1);
    // value() throws when "type" is not a string, hence the check above. An empty type counts as
    // left out.
    const std::string typeName = j.value("type", "");
    out.operation = j["operation"].get<std::string>();
    // The binding is captured by reference, so it must stay at this address until the deferred
    // step has run; a list holding it may not reallocate in between.
    ctx.defer([&out, id, typeName, &ctx]() -> std::optional<std::string> {
        SceneObject* target = ctx.findById(id);
        if (target == nullptr) return "no object has the id \"" + id + "\"";
        for (const auto& c : target->components()) {
            if (c->type() == nullptr) continue;
            if (!typeName.empty() && c->type()->name != typeName) continue;
            // Without a type the search moves on to the next component; with one, the first
            // component of that type decides, and lacking the operation is an error.
            if (c->type()->findOperation(out.operation) == nullptr) {
                if (typeName.empty()) continue;
                return typeName + " has no operation named \"" + out.operation + "\"";
            }
            out.target = c.get();
            return std::nullopt;
        }
        if (!typeName.empty()) return "the object \"" + id + "\" has no " + typeName;
        return "no component of the object \"" + id + "\" has an operation named \"" + out.operation + "\"";
    });
    return std::nullopt;
}

} // namespace engine
