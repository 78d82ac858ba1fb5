/*
 * Implements the scene tree: which objects count as active, where they sit in the world, and who
 * owns children and components. Nothing derived is cached; active state and world transforms are
 * worked out on each call by walking the parent links, so a change to an ancestor shows at once
 * below it. Objects own their children and components, while the links back to parent and runtime
 * are plain pointers. Changes to activity are passed to the runtime when the object has one;
 * otherwise only the flags change.
 */
#include "engine/scene_object.h"

#include "engine/runtime.h"
#include "engine/trace.h"

#include <cmath>

namespace engine {

Component::~Component() = default;

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_ != nullptr && object_->activeInHierarchy();
}

void Component::setEnabled(bool enabled) {
    // Setting the same value again sends no second notice to the runtime.
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (object_ != nullptr && object_->runtime() != nullptr)
        object_->runtime()->componentEnabledChanged(*this);
}

// True means the operation was found and called; a component without a type, a destroyed one or an
// unknown name gives false.
bool Component::callOperation(std::string_view name) {
    if (type_ == nullptr || destroyed_) return false;
    const auto* op = type_->findOperation(name);
    if (op == nullptr) return false;
    (*op)(*this);
    return true;
}

SceneObject::SceneObject(std::string name) : name_(std::move(name)) {
}

SceneObject::~SceneObject() = default;

bool SceneObject::activeInHierarchy() const {
    for (const SceneObject* o = this; o != nullptr; o = o->parent_) {
        // A destroyed ancestor switches off everything below it, even where the active flags are
        // still set.
        if (!o->active_ || o->destroyed_) return false;
    }
    return true;
}

void SceneObject::setActive(bool active) {
    if (active_ == active) return;
    // Must be read before the flag changes, since it is compared with the state afterwards.
    const bool before = activeInHierarchy();
    active_ = active;
    if (tracedPanel_) {
        if (Trace* t = Trace::active()) {
            t->record("panel").str("name", tag_.empty() ? name_ : tag_).boolean("active", active).end();
        }
    }
    if (runtime_ == nullptr) return;
    const bool after = activeInHierarchy();
    // Switching on a child under an inactive parent stops here: its flag is stored, but nothing is
    // activated yet.
    if (!before && after) runtime_->onSubtreeActivated(*this);
    // Also when an ancestor is already going inactive: a disabling step that switches a child off reaches the
    // child's components now, in the order it asks for (with nothing left enabled below, this does nothing).
    else if (!active)
        runtime_->onSubtreeDeactivated(*this);
}

namespace {
struct Affine {
    // world = [a b; c d] * local + (tx, ty)
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

Affine localAffine(const SceneObject& o) {
    const float r = o.localRotation() * kDegToRad;
    const float cs = std::cos(r);
    const float sn = std::sin(r);
    const Vec3 s = o.localScale();
    const Vec3 p = o.localPosition();
    // Scale applies first, then rotation, then the offset. With 90 degrees and scale (2, 1), local
    // (1, 0) lands at about (0, 2) plus the position.
    return {cs * s.x, -sn * s.y, sn * s.x, cs * s.y, p.x, p.y};
}

// The child's map applies first, then the parent's; swapping the arguments gives a different
// result.
Affine compose(const Affine& parent, const Affine& child) {
    return {parent.a * child.a + parent.b * child.c,
            parent.a * child.b + parent.b * child.d,
            parent.c * child.a + parent.d * child.c,
            parent.c * child.b + parent.d * child.d,
            parent.a * child.tx + parent.b * child.ty + parent.tx,
            parent.c * child.tx + parent.d * child.ty + parent.ty};
}

Affine worldAffine(const SceneObject& o) {
    Affine m = localAffine(o);
    for (const SceneObject* p = o.parent(); p != nullptr; p = p->parent())
        m = compose(localAffine(*p), m);
    return m;
}
} // namespace

Vec2 SceneObject::transformPoint(Vec2 local) const {
    const Affine m = worldAffine(*this);
    return {m.a * local.x + m.b * local.y + m.tx, m.c * local.x + m.d * local.y + m.ty};
}

Vec2 SceneObject::inverseTransformPoint(Vec2 world) const {
    const Affine m = worldAffine(*this);
    const float det = m.a * m.d - m.b * m.c;
    // A zero scale on the object or an ancestor flattens the plane, so no inverse exists; the
    // origin is returned instead of dividing by zero.
    if (det == 0.0f) return {};
    const float x = world.x - m.tx;
    const float y = world.y - m.ty;
    return {(m.d * x - m.b * y) / det, (-m.c * x + m.a * y) / det};
}

Vec3 SceneObject::position() const {
    // Depth is a plain sum that ignores scale: a child at z 1 under a parent at z 5 reads 6.
    // setPosition subtracts the same sum.
    float z = localPosition_.z;
    for (const SceneObject* p = parent_; p != nullptr; p = p->parent_)
        z += p->localPosition_.z;
    if (parent_ == nullptr) return localPosition_;
    // The local position is a point in the parent's space, so the object's own rotation and scale
    // play no part.
    const Vec2 w = parent_->transformPoint(localPosition_.xy());
    return {w.x, w.y, z};
}

void SceneObject::setPosition(Vec3 world) {
    if (parent_ == nullptr) {
        localPosition_ = world;
        return;
    }
    float parentZ = 0;
    for (const SceneObject* p = parent_; p != nullptr; p = p->parent_)
        parentZ += p->localPosition_.z;
    const Vec2 l = parent_->inverseTransformPoint(world.xy());
    localPosition_ = {l.x, l.y, world.z - parentZ};
}

float SceneObject::rotation() const {
    float r = localRotation_;
    for (const SceneObject* p = parent_; p != nullptr; p = p->parent_)
        r += p->localRotation_;
    return r;
}

void SceneObject::setRotation(float worldDegrees) {
    const float parentRotation = parent_ == nullptr ? 0.0f : parent_->rotation();
    // Angles are not wrapped: asking for 10 under a parent at 350 stores -340, and rotation() then
    // reads 10 again.
    localRotation_ = worldDegrees - parentRotation;
}

// Multiplies scales axis by axis and ignores rotations between the levels.
Vec2 SceneObject::lossyScale() const {
    Vec2 s{localScale_.x, localScale_.y};
    for (const SceneObject* p = parent_; p != nullptr; p = p->parent_) {
        s.x *= p->localScale_.x;
        s.y *= p->localScale_.y;
    }
    return s;
}

void SceneObject::translate(Vec3 delta) {
    const float r = rotation() * kDegToRad;
    const float cs = std::cos(r);
    const float sn = std::sin(r);
    const Vec3 p = position();
    // At a world rotation of 90 degrees, a delta of (1, 0, 0) moves the object by about (0, 1, 0).
    setPosition({p.x + cs * delta.x - sn * delta.y, p.y + sn * delta.x + cs * delta.y, p.z + delta.z});
}

SceneObject* SceneObject::child(std::size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

SceneObject& SceneObject::addChild(std::unique_ptr<SceneObject> child) {
    // Taken before the move below empties the pointer; the child must not be null.
    SceneObject& ref = *child;
    child->parent_ = this;
    children_.push_back(std::move(child));
    // A child that already has a runtime is not activated again.
    if (runtime_ != nullptr && ref.runtime_ == nullptr) runtime_->onSubtreeActivated(ref);
    return ref;
}

SceneObject& SceneObject::createChild(std::string name) {
    return addChild(std::make_unique<SceneObject>(std::move(name)));
}

bool SceneObject::isDescendantOf(const SceneObject& ancestor) const {
    for (const SceneObject* p = parent_; p != nullptr; p = p->parent_) {
        if (p == &ancestor) return true;
    }
    return false;
}

std::string SceneObject::path() const {
    std::string p = name_;
    for (const SceneObject* o = parent_; o != nullptr; o = o->parent_)
        p = o->name_ + "/" + p;
    return p;
}

Component& SceneObject::addComponent(std::unique_ptr<Component> component) {
    Component& ref = *component;
    // The owner is set before the runtime hears of the component, because isActiveAndEnabled() is
    // false without it.
    component->object_ = this;
    components_.push_back(std::move(component));
    if (runtime_ != nullptr && activeInHierarchy()) runtime_->componentEnabledChanged(ref);
    return ref;
}

bool SceneObject::persistent() const {
    return persistent_;
}

} // namespace engine
