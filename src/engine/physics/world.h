// The 2D physics of a runtime: one Box2D world in world units (1 unit = 1 metre), gravity (0, -9.81).
// It is made and installed the first time a body or a collider becomes active, so a program or a test
// does nothing to get physics.
//
// Each fixed step, after the behaviours' fixed steps:
//   1. transforms moved by code (a parent moving, a reset) are pushed to their bodies: teleported, or for
//      a carrier's steady motion and what moves along with it, moved there by velocity over the step;
//   2. colliders made, enabled or reshaped since the last step get their shapes;
//   3. the world steps (sleeping is off: a resting body would stop noticing triggers that come to it);
//   4. bodies write their poses back to their objects;
//   5. the contact reports queued during the step go out, begin before end in the order Box2D found
//      them, once per pair of colliders however many pieces each has.
// Box2D looks for touching pairs at the start of its step, so a contact begins in the step after the one
// in which the two came together by velocity (a carrier's riders and coins included); a teleport into
// touching begins it in the same step.
#pragma once

#include "engine/math.h"
#include "engine/runtime.h"

#include <memory>

class b2World;

namespace engine {

class Collider;
class RigidBody;

class PhysicsWorld final : public System {
public:
    static constexpr Vec2 kGravity{0.0f, -9.81f};

    // The physics world of that runtime, made and installed on first use.
    static PhysicsWorld& of(Runtime& runtime);

    explicit PhysicsWorld(Runtime& runtime);
    ~PhysicsWorld() override;

    Vec2 gravity() const;
    // Bodies in the Box2D world, own static bodies of colliders included.
    int bodyCount() const;
    // The Box2D world itself and how each step runs it, for the benchmark against bare Box2D.
    const b2World& box2d() const;
    static constexpr int kVelocityIterations = 8;
    static constexpr int kPositionIterations = 3;

    void physicsStep(Runtime& runtime) override;
    void forget(Component& component) override;

private:
    friend class RigidBody;
    friend class Collider;
    struct Impl;

    void add(RigidBody& body);
    void remove(RigidBody& body);
    void add(Collider& collider);
    void remove(Collider& collider);
    void markReshape(Collider& collider);
    void bodiesChanged(); // a body's type or carrying changed: what carries what is looked up again
    void attachPending();
    void attach(Collider& collider);
    void detach(Collider& collider);
    RigidBody* carrierOf(const RigidBody& body) const;
    void findCarriers();
    void sweep(RigidBody& body, Vec2 position, Vec2 move, float dt);
    void teleport(RigidBody& body, Vec2 position, float rotation);
    void pushTransforms(float dt);
    void pullTransforms();
    void dispatchContacts();

    Runtime& runtime_;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
