// Scene objects: a tree of named, tagged, activatable objects with a 2D transform and components.
#pragma once

#include "engine/component.h"
#include "engine/math.h"
#include "engine/type_registry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Runtime;

class SceneObject {
public:
    explicit SceneObject(std::string name = {});
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    // Runs creation and enabling (parent before children) or disabling for the affected subtree.
    void setActive(bool active);

    // Transform. Local values are relative to the parent; world values include every ancestor.
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) { localPosition_ = p; }
    float localRotation() const { return localRotation_; } // degrees about z, counter-clockwise
    void setLocalRotation(float degrees) { localRotation_ = degrees; }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) { localScale_ = s; }
    Vec3 position() const;
    void setPosition(Vec3 world);
    float rotation() const; // world degrees about z
    void setRotation(float worldDegrees);
    // Moves by delta measured along the object's own (rotated) axes, in world units.
    void translate(Vec3 delta);
    Vec2 transformPoint(Vec2 local) const;        // local point -> world
    Vec2 inverseTransformPoint(Vec2 world) const; // world point -> local
    Vec2 lossyScale() const;

    SceneObject* parent() const { return parent_; }
    std::size_t childCount() const { return children_.size(); }
    SceneObject* child(std::size_t index) const;
    const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
    SceneObject& addChild(std::unique_ptr<SceneObject> child);
    SceneObject& createChild(std::string name);
    bool isDescendantOf(const SceneObject& ancestor) const;
    // Path of names from the root, for messages ("Canvas/Shop/Buy3").
    std::string path() const;

    template <class T, class... Args>
    T& addComponent(Args&&... args);
    Component& addComponent(std::unique_ptr<Component> component);
    template <class T>
    T* getComponent() const;
    // This object or its nearest ancestor that carries a T.
    template <class T>
    T* getComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Survives scene loads (only meaningful for root objects).
    void markPersistent() { persistent_ = true; }
    bool persistent() const;
    bool destroyed() const { return destroyed_; }

    // Shown only in developer runs (--dev); hidden otherwise when its scene is entered.
    void setDevOnly(bool devOnly) { devOnly_ = devOnly; }
    bool devOnly() const { return devOnly_; }
    // Shown only where the program can end itself (a desktop window); hidden in a browser page, which
    // cannot close, when its scene is entered.
    void setQuitsOnly(bool quitsOnly) { quitsOnly_ = quitsOnly; }
    bool quitsOnly() const { return quitsOnly_; }

    // The trace writes a "panel" record whenever the active flag of a traced object changes.
    void setTracedPanel(bool traced) { tracedPanel_ = traced; }

    // Set by the engine for objects that live in a running scene.
    Runtime* runtime() const { return runtime_; }

private:
    friend class Runtime;
    friend class Lifecycle;

    std::string name_;
    std::string tag_;
    bool active_ = true;
    bool persistent_ = false;
    bool destroyed_ = false;
    bool tracedPanel_ = false;
    bool devOnly_ = false;
    bool quitsOnly_ = false;
    Vec3 localPosition_{};
    float localRotation_ = 0.0f;
    Vec3 localScale_{1.0f, 1.0f, 1.0f};
    SceneObject* parent_ = nullptr;
    Runtime* runtime_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T, class... Args>
T& SceneObject::addComponent(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    if (owned->type_ == nullptr) owned->type_ = TypeSlot<T>::type;
    addComponent(std::move(owned));
    return ref;
}

template <class T>
T* SceneObject::getComponent() const {
    for (const auto& c : components_) {
        if (c->destroyed()) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
}

template <class T>
T* SceneObject::getComponentInParent() const {
    for (const SceneObject* o = this; o != nullptr; o = o->parent_) {
        if (T* t = o->getComponent<T>()) return t;
    }
    return nullptr;
}

} // namespace engine

namespace engine {

template <class C>
bool Validation::requireComponent(const SceneObject& o, std::string_view componentName,
                                  std::string_view why) {
    if (o.getComponent<C>() != nullptr) return true;
    fail("\"" + o.path() + "\" needs a " + std::string(componentName) + " (" + std::string(why) + ")");
    return false;
}

} // namespace engine
