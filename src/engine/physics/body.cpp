/*
 * Holds a rigid body's settings in fields and mirrors them onto a Box2D body while it has one.
 * Enabling registers it with the physics world of its object's runtime, disabling takes it out
 * again. Setters store the value first and forward it only when both body_ and world_ are set, so
 * a value given earlier is kept in the field. Angles are degrees on this side and radians in
 * Box2D.
 */
#include "engine/physics/body.h"

#include "engine/physics/world.h"
#include "engine/scene_file.h"
#include "engine/scene_object.h"

#include <box2d/box2d.h>

namespace engine {

void RigidBody::onEnable() {
    // Without a runtime there is no world to join: world_ stays as it was and the setters only
    // store.
    if (object().runtime() == nullptr) return;
    world_ = &PhysicsWorld::of(*object().runtime());
    world_->add(*this);
}

void RigidBody::onDisable() {
    if (world_ != nullptr) world_->remove(*this);
}

bool RigidBody::simulated() const {
    return body_ != nullptr && world_ != nullptr && body_->IsEnabled();
}

void RigidBody::applyMass() {
    if (body_ == nullptr || world_ == nullptr || bodyType_ != BodyType::Dynamic) return;
    // Box2D's own mass comes from the shapes' areas; keep its centre and its spread of inertia, scaled to
    // the declared mass.
    body_->ResetMassData();
    // The factor must be taken before data.mass is overwritten. If the shapes give mass 4 and
    // inertia 8 and the declared mass is 2, the factor is 0.5 and the inertia becomes 4. Shapes
    // without mass leave the inertia as it is.
    b2MassData data;
    body_->GetMassData(&data);
    const float factor = data.mass > 0.0f ? mass_ / data.mass : 1.0f;
    data.mass = mass_;
    data.I *= factor;
    body_->SetMassData(&data);
}

void RigidBody::setBodyType(BodyType type) {
    bodyType_ = type;
    if (body_ == nullptr || world_ == nullptr) return;
    body_->SetType(type == BodyType::Dynamic     ? b2_dynamicBody
                   : type == BodyType::Kinematic ? b2_kinematicBody
                                                 : b2_staticBody);
    // SetType works the mass out from the shapes again, so the declared one has to be put back.
    applyMass();
    world_->bodiesChanged();
}

void RigidBody::setCarrier(bool carrier) {
    carrier_ = carrier;
    if (body_ != nullptr && world_ != nullptr) world_->bodiesChanged();
}

void RigidBody::setGravityScale(float scale) {
    gravityScale_ = scale;
    if (body_ != nullptr && world_ != nullptr) body_->SetGravityScale(scale);
}

void RigidBody::setMass(float kilograms) {
    // Written as a negation so that NaN is refused along with zero and negative masses; the old
    // mass then stays.
    if (!(kilograms > 0.0f)) return;
    mass_ = kilograms;
    applyMass();
}

void RigidBody::setFreezeRotation(bool frozen) {
    freezeRotation_ = frozen;
    if (body_ == nullptr || world_ == nullptr) return;
    body_->SetFixedRotation(frozen); // resets the mass from the shapes
    applyMass();
}

Vec2 RigidBody::velocity() const {
    // Outside the world the last value set is returned; inside it Box2D's own, which contacts and
    // gravity change.
    if (body_ == nullptr || world_ == nullptr) return velocity_;
    const b2Vec2 v = body_->GetLinearVelocity();
    return {v.x, v.y};
}

void RigidBody::setVelocity(Vec2 velocity) {
    velocity_ = velocity;
    if (body_ != nullptr && world_ != nullptr) body_->SetLinearVelocity({velocity.x, velocity.y});
}

float RigidBody::angularVelocity() const {
    if (body_ == nullptr || world_ == nullptr) return angularVelocity_;
    return body_->GetAngularVelocity() * kRadToDeg;
}

void RigidBody::setAngularVelocity(float degreesPerSecond) {
    // A frozen body stores zero as well, so no spin is left over for when it is unfrozen.
    if (freezeRotation_) degreesPerSecond = 0.0f;
    angularVelocity_ = degreesPerSecond;
    if (body_ != nullptr && world_ != nullptr) body_->SetAngularVelocity(degreesPerSecond * kDegToRad);
}

Vec2 RigidBody::position() const {
    return object().position().xy();
}

float RigidBody::rotation() const {
    return object().rotation();
}

void RigidBody::setPosition(Vec2 world) {
    SceneObject& o = object();
    // The depth z is kept, as physics works in x and y only.
    o.setPosition({world.x, world.y, o.position().z});
    // A teleport cancels a movePosition() still waiting, which would otherwise move the body away
    // from here.
    moveTarget_.reset();
    if (body_ == nullptr || world_ == nullptr) return;
    // Read back from the object so that both agree exactly; a difference would count as code
    // having moved the transform.
    syncedPosition_ = o.position().xy();
    body_->SetTransform({syncedPosition_.x, syncedPosition_.y}, body_->GetAngle());
}

void RigidBody::setRotation(float degrees) {
    SceneObject& o = object();
    o.setRotation(degrees);
    rotateTarget_.reset();
    if (body_ == nullptr || world_ == nullptr) return;
    syncedRotation_ = o.rotation();
    body_->SetTransform(body_->GetPosition(), syncedRotation_ * kDegToRad);
}

void RigidBody::addForce(Vec2 force) {
    // The last argument wakes a sleeping body, which would otherwise ignore the force.
    if (simulated()) body_->ApplyForceToCenter({force.x, force.y}, true);
}

void RigidBody::movePosition(Vec2 world) {
    // Only noted here, so a second call before the target is used replaces the first.
    moveTarget_ = world;
}

void RigidBody::moveRotation(float degrees) {
    rotateTarget_ = degrees;
}

void RigidBody::describe(TypeBuilder<RigidBody>& type) {
    type.field("bodyType", &RigidBody::bodyType_)
        .field("gravityScale", &RigidBody::gravityScale_)
        .field("mass", &RigidBody::mass_)
        .field("freezeRotation", &RigidBody::freezeRotation_)
        .field("freezePositionX", &RigidBody::freezePositionX_)
        .field("velocity", &RigidBody::velocity_)
        .field("angularVelocity", &RigidBody::angularVelocity_)
        .check([](const RigidBody& rb, Validation& v) {
            // NaN fails this test too.
            if (!(rb.mass_ > 0.0f))
                v.fail("\"" + rb.object().path() + "\": a rigid body's mass must be above 0");
        });
}

std::optional<std::string> FieldCodec<BodyType>::read(BodyType& out, const nlohmann::json& j, LoadContext&) {
    return readChoice(
        out, j,
        {{"dynamic", BodyType::Dynamic}, {"kinematic", BodyType::Kinematic}, {"static", BodyType::Static}});
}

} // namespace engine
