/*
 * Finds component types by scene name, and their fields and operations by name, with linear
 * searches that return null when nothing matches and the first entry when a name occurs twice. The
 * two validation checks record a reason and return false rather than throw, so one pass can gather
 * several problems.
 */
#include "engine/type_registry.h"

#include "engine/scene_object.h"

namespace engine {

bool Validation::requireChildren(const SceneObject& o, std::size_t atLeast, std::string_view why) {
    if (o.childCount() >= atLeast) return true;
    fail("\"" + o.path() + "\" needs at least " + std::to_string(atLeast) + " children (" + std::string(why) +
         "), it has " + std::to_string(o.childCount()));
    return false;
}

bool Validation::requireTag(const SceneObject& o, std::string_view tag, std::string_view why) {
    if (o.compareTag(tag)) return true;
    fail("\"" + o.path() + "\" needs the tag \"" + std::string(tag) + "\" (" + std::string(why) + ")");
    return false;
}

const ComponentType::Field* ComponentType::findField(std::string_view fieldName) const {
    for (const auto& f : fields) {
        if (f.name == fieldName) return &f;
    }
    return nullptr;
}

const std::function<void(Component&)>* ComponentType::findOperation(std::string_view opName) const {
    for (const auto& [n, fn] : operations) {
        if (n == opName) return &fn;
    }
    return nullptr;
}

TypeRegistry& TypeRegistry::global() {
    static TypeRegistry registry;
    return registry;
}

const ComponentType* TypeRegistry::find(std::string_view typeName) const {
    for (const auto& t : types_) {
        if (t->name == typeName) return t.get();
    }
    return nullptr;
}

std::unique_ptr<Component> TypeRegistry::create(const ComponentType& type) const {
    std::unique_ptr<Component> c = type.create();
    // Links the component to its type by plain pointer. The registry holds types through
    // unique_ptr, so this address stays good when types_ grows.
    c->type_ = &type;
    return c;
}

} // namespace engine
