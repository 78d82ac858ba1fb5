// A rigid body: the scene object's transform moved by the physics world. Declared in scene files as
//   {"type": "RigidBody", "bodyType": "dynamic", "gravityScale": 1, "mass": 1, "freezeRotation": false,
//    "freezePositionX": false}
// Colliders on the same object or below it (down to the next body) are its shapes.
//
// Box2D reports contacts only when one of the two bodies is dynamic, so anything that must notice a
// trigger or a collision needs a dynamic body on one side (a still obstacle: dynamic, gravity scale 0).
//
// A carrier is a kinematic body that code moves through its object's transform, step after step (a
// conveyor's segment). A move that repeats its last step's (steady motion) goes by velocity over the
// physics step instead of teleporting it: contacts see the motion, and the bodies below it that moved
// along with it (through other bodies too; a static one is teleported along) go by velocity as well, their
// own velocity kept. Any other move (a placement, a reset) teleports it, as it does every body.
#pragma once

#include "engine/component.h"
#include "engine/math.h"
#include "engine/type_registry.h"

#include <optional>

class b2Body;

namespace engine {

class PhysicsWorld;

enum class BodyType { Dynamic, Kinematic, Static };

class RigidBody final : public Component {
public:
    BodyType bodyType() const { return bodyType_; }
    void setBodyType(BodyType type);
    // Multiplies the world's gravity for this body.
    float gravityScale() const { return gravityScale_; }
    void setGravityScale(float scale);
    // Mass of a dynamic body in kilograms, whatever its shapes' areas.
    float mass() const { return mass_; }
    void setMass(float kilograms);
    // A frozen body keeps its rotation: neither contacts nor moveRotation turn it.
    bool freezeRotation() const { return freezeRotation_; }
    void setFreezeRotation(bool frozen);
    // A body held in x moves only up and down: contacts cannot push it sideways (a swimmer against the
    // water surface would otherwise walk along it). Code may still move it in x.
    bool freezePositionX() const { return freezePositionX_; }
    void setFreezePositionX(bool frozen) { freezePositionX_ = frozen; }
    // A kinematic body moved by code step after step (see above).
    bool carrier() const { return carrier_; }
    void setCarrier(bool carrier);

    // World units per second.
    Vec2 velocity() const;
    void setVelocity(Vec2 velocity);
    // Degrees per second, counter-clockwise.
    float angularVelocity() const;
    void setAngularVelocity(float degreesPerSecond);

    // The body's pose is its object's world pose; setting it moves both at once (a teleport).
    Vec2 position() const;
    void setPosition(Vec2 world);
    float rotation() const; // world degrees
    void setRotation(float degrees);

    // A force that acts during the next physics step only (continuous mode: call it every fixed step for
    // as long as it should act). Ignored while the body is not simulated.
    void addForce(Vec2 force);
    // Moves the body to this pose over the next physics step: contacts see the motion, and the velocity
    // the body had is kept. A negative or a full-turn-apart angle gives the same orientation (355 = -5).
    void movePosition(Vec2 world);
    void moveRotation(float degrees);

    // In the physics world (its object active, the component enabled).
    bool simulated() const;

    static void describe(TypeBuilder<RigidBody>& type);

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsWorld;
    void applyMass();

    // Scene-set; afterwards the values the body was last given.
    BodyType bodyType_ = BodyType::Dynamic;
    float gravityScale_ = 1.0f;
    float mass_ = 1.0f;
    bool freezeRotation_ = false;
    bool freezePositionX_ = false;
    bool carrier_ = false;
    Vec2 velocity_{};
    float angularVelocity_ = 0.0f;

    PhysicsWorld* world_ = nullptr;
    b2Body* body_ = nullptr;
    RigidBody* carriedBy_ = nullptr; // the carrier it moves along with, if any
    Vec2 lastMove_{};                // a carrier's move by code in the last step
    Vec2 sweptMove_{};               // this step's move by code, when it goes by velocity
    bool swept_ = false;
    std::optional<Vec2> moveTarget_;
    std::optional<float> rotateTarget_;
    // The object's world pose as last agreed with the body; a difference means code moved the transform.
    Vec2 syncedPosition_{};
    float syncedRotation_ = 0.0f;
};

template <>
struct FieldCodec<BodyType> {
    static std::optional<std::string> read(BodyType& out, const nlohmann::json& j, LoadContext& ctx);
};

} // namespace engine
