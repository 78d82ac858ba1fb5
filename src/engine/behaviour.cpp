/*
 * Forwards a behaviour's calls to the Runtime current at the time of the call, so nothing here is
 * cached. Routines and delayed calls also pass the behaviour itself, which ties them to it.
 * Messages go to the given target alone, and destroyObject() gives up the whole scene object, not
 * just this component.
 */
#include "engine/behaviour.h"

#include "engine/runtime.h"

#include <utility>

namespace engine {

Runtime& Behaviour::rt() {
    return Runtime::current();
}
Clock& Behaviour::time() {
    return Runtime::current().clock();
}
Random& Behaviour::random() {
    return Runtime::current().random();
}
SettingsStore& Behaviour::store() {
    return Runtime::current().store();
}
Input& Behaviour::input() {
    return Runtime::current().input();
}

void Behaviour::startRoutine(std::string_view name, Routine routine) {
    Runtime::current().startRoutine(*this, name, std::move(routine));
}

void Behaviour::invoke(std::string_view operation, float delaySeconds) {
    Runtime::current().invoke(*this, operation, delaySeconds);
}

void Behaviour::sendMessage(SceneObject& target, std::string_view operation) {
    Runtime::current().sendMessage(target, operation);
}

SceneObject* Behaviour::findWithTag(std::string_view tag) {
    return Runtime::current().findWithTag(tag);
}

void Behaviour::destroyObject() {
    Runtime::current().destroy(object());
}

} // namespace engine
