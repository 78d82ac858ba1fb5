// The base of everything attached to a scene object: engine parts (bodies, sprites, widgets) and the
// game's behaviours. The engine drives the lifecycle; subclasses override the hooks they need.
#pragma once

#include <string_view>

namespace engine {

class SceneObject;
class ComponentType;

// The other party of a contact report, with its tag (valid for the duration of the call).
struct Contact {
    SceneObject* other = nullptr;
    std::string_view otherTag;
};

// Which hook a contact report goes to.
enum class ContactKind { TriggerBegin, CollisionBegin, CollisionEnd };

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    SceneObject& object() const { return *object_; }
    // The type the registry knows this component by (null for unregistered helper components).
    const ComponentType* type() const { return type_; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const;
    bool destroyed() const { return destroyed_; }

    // Calls the operation of that name from this class's table; false when there is none.
    bool callOperation(std::string_view name);

protected:
    // Lifecycle hooks; none of them is called on a destroyed component.
    virtual void onCreate() {}     // the first time its object is active in the hierarchy
    virtual void onEnable() {}     // after creation and whenever it becomes active again
    virtual void onDisable() {}    // whenever it stops being active
    virtual void onFirstFrame() {} // once, before its first fixed step or frame
    virtual void onFixedStep() {}  // every fixed step while active
    virtual void onFrame() {}      // every frame while active
    virtual void onTriggerBegin(const Contact&) {}
    virtual void onCollisionBegin(const Contact&) {}
    virtual void onCollisionEnd(const Contact&) {}
    virtual void onAppPause(bool /*paused*/) {}
    virtual void onDestroy() {}

private:
    friend class SceneObject;
    friend class Runtime;
    friend class Lifecycle;
    friend class TypeRegistry;

    SceneObject* object_ = nullptr;
    const ComponentType* type_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool enabledNotified_ = false; // onEnable was the last of onEnable/onDisable to run
    bool destroyed_ = false;
};

} // namespace engine
