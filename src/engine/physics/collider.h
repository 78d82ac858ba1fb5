// Colliders: the shapes of a rigid body, or of a still (static) shape when no body is above them.
//   {"type": "BoxCollider", "size": [1.2, 0.8], "offset": [0, 0], "isTrigger": false}
//   {"type": "PolygonCollider", "points": [[0, 0], [1, 0], [0, 1]], "isTrigger": true}
// Sizes, offsets and points are in the object's own units: its scale (a negative one mirrors) applies.
// A trigger touches without pushing and reports only the begin of a contact; a solid collider reports
// the begin and the end of a collision. Reports reach every behaviour on the collider's object (and on
// its body's object, when that is another) after the physics step, with the other collider's object.
#pragma once

#include "engine/component.h"
#include "engine/math.h"
#include "engine/type_registry.h"

#include <string>
#include <vector>

class b2Body;
class b2Fixture;

namespace engine {

class PhysicsWorld;
class RigidBody;

class Collider : public Component {
public:
    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool trigger);
    Vec2 offset() const { return offset_; }
    // The body whose shape this is; null for a static collider or one not in the world.
    RigidBody* attachedRigidBody() const { return attached_; }
    // Convex pieces of the outline in the object's local space, offset included.
    virtual std::vector<std::vector<Vec2>> pieces() const = 0;

protected:
    // The same pieces, kept by the collider, so that a collider shown again (a segment coming back
    // into play) gets its shapes without allocating.
    virtual const std::vector<std::vector<Vec2>>& keptPieces() const = 0;

    void onEnable() override;
    void onDisable() override;
    // The outline changed: rebuilt before the next physics step.
    void reshape();

    bool isTrigger_ = false;
    Vec2 offset_{};
    mutable std::vector<std::vector<Vec2>> kept_; // what keptPieces() returns

private:
    friend class PhysicsWorld;

    PhysicsWorld* world_ = nullptr;
    RigidBody* attached_ = nullptr;
    b2Body* body_ = nullptr;    // the body the fixtures hang on
    b2Body* ownBody_ = nullptr; // a static body of its own when no rigid body is above it
    std::vector<b2Fixture*> fixtures_;
    Vec2 builtScale_{};
    Vec2 syncedPosition_{};
    float syncedRotation_ = 0.0f;
};

class BoxCollider final : public Collider {
public:
    Vec2 size() const { return size_; }
    void setSize(Vec2 size);
    std::vector<std::vector<Vec2>> pieces() const override;

    static void describe(TypeBuilder<BoxCollider>& type);

protected:
    const std::vector<std::vector<Vec2>>& keptPieces() const override;

private:
    Vec2 size_{1.0f, 1.0f};
};

// Any simple polygon (convex or not, in either winding); it is cut into convex pieces.
class PolygonCollider final : public Collider {
public:
    const std::vector<Vec2>& points() const { return points_; }
    void setPoints(std::vector<Vec2> points);
    std::vector<std::vector<Vec2>> pieces() const override;

    static void describe(TypeBuilder<PolygonCollider>& type);

protected:
    // Cut again only when the points or the offset differ from the last cut's.
    const std::vector<std::vector<Vec2>>& keptPieces() const override;

private:
    std::vector<Vec2> points_;
    mutable std::vector<Vec2> keptPoints_;
    mutable Vec2 keptOffset_{};
    mutable bool keptValid_ = false;
};

// Why these points make no usable outline (empty when they do): fewer than three, a zero area, or
// edges that cross.
std::string polygonProblem(const std::vector<Vec2>& points);
// Cuts a simple polygon into convex pieces of at most eight points each.
std::vector<std::vector<Vec2>> convexPieces(const std::vector<Vec2>& points);

} // namespace engine
