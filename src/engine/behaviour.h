// The base class of the game's behaviours: a component with short ways to the runtime's services.
#pragma once

#include "engine/event.h"
#include "engine/log.h"
#include "engine/routine.h"
#include "engine/runtime.h"

#include <string_view>

namespace engine {

class Behaviour : public Component {
protected:
    static Runtime& rt() { return Runtime::current(); }
    static Clock& time() { return Runtime::current().clock(); }
    static Random& random() { return Runtime::current().random(); }
    static SettingsStore& store() { return Runtime::current().store(); }
    static Input& input() { return Runtime::current().input(); }

    // Starts a timed routine owned by this behaviour; it ends when the object is deactivated.
    void startRoutine(std::string_view name, Routine routine) {
        Runtime::current().startRoutine(*this, name, std::move(routine));
    }
    // Runs an own operation by name after that many scaled seconds.
    void invoke(std::string_view operation, float delaySeconds) {
        Runtime::current().invoke(*this, operation, delaySeconds);
    }
    static void sendMessage(SceneObject& target, std::string_view operation) {
        Runtime::current().sendMessage(target, operation);
    }
    static SceneObject* findWithTag(std::string_view tag) { return Runtime::current().findWithTag(tag); }
    template <class T>
    static T* findObjectOfType() {
        return Runtime::current().findObjectOfType<T>();
    }
    void destroyObject() { Runtime::current().destroy(object()); }
};

} // namespace engine
