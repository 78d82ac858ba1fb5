// The base class of the game's behaviours: a component with short ways to the runtime's services (the
// clocks, the random source, the store, the input, routines, delayed calls and named messages). It names
// the services without pulling in the runtime: a behaviour sees the scene object it sits on, and includes
// the header of each service it uses (engine/clock.h, engine/settings_store.h...), and engine/find.h to
// look for objects by type.
#pragma once

#include "engine/event.h"
#include "engine/log.h"
#include "engine/routine.h"
#include "engine/scene_object.h"

#include <string_view>

namespace engine {

class Clock;
class Input;
class Random;
class Runtime;
class SettingsStore;

class Behaviour : public Component {
protected:
    static Runtime& rt();
    static Clock& time();
    static Random& random();
    static SettingsStore& store();
    static Input& input();

    // Starts a timed routine owned by this behaviour; it ends when the object is deactivated.
    void startRoutine(std::string_view name, Routine routine);
    // Runs an own operation by name after that many scaled seconds.
    void invoke(std::string_view operation, float delaySeconds);
    static void sendMessage(SceneObject& target, std::string_view operation);
    static SceneObject* findWithTag(std::string_view tag);
    // The first active object's component of that type, in scene order (engine/find.h).
    template <class T>
    static T* findObjectOfType();
    void destroyObject();
};

} // namespace engine
