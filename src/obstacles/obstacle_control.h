// ObstacleControl: what every obstacle kind shares. An obstacle's children are its variant children
// (alternative looks); each enabling shows one of them at random, the obstacle waits until its x is less
// than one segment width and then starts its kind's motion once, and water surface and wave reports that
// concern the shown variant reach the kind. Each enabling also puts the looks back where the scene placed
// them, so a look that travelled while shown (a boat, a fish) starts its next showing from its own place.
//
// Velocity rule: a body's velocity is always a motion vector's x and y times the frame time of that
// moment, which is the fixed step length wherever the obstacles set it (fixed steps, contact reports).
#pragma once

#include "engine/behaviour.h"
#include "engine/physics/body.h"

#include <vector>

class SceneAdmin;

class ObstacleControl : public engine::Behaviour {
public:
    // Public for the kinds; their values come only from the steps of this behaviour and its kinds.
    engine::SceneObject* ActiveChild = nullptr; // the variant child that is shown
    engine::RigidBody* ACRigidbody = nullptr;   // the rigid body on ActiveChild
    float speedmax = 0.0f;                      // units per second, per axis: copy of the conveyor's
    float drehmax = 0.0f;                       // degrees per second: copy of the conveyor's
    engine::Vec3 spmovement{};                  // the kind's motion vector; zero until a kind sets it
    ::SceneAdmin* SceneAdmin = nullptr;         // the scene's conveyor
    float SceneSize = 0.0f; // world units: the x left of which the obstacle starts to move

    // Handler of WaterCollider.OnSurface: Obj touched the water surface trigger.
    void Surface(engine::SceneObject* Obj);

protected:
    // The kinds' operations, in this slot order; only this behaviour calls them.
    virtual void StartMovement() = 0;    // once per enabling, from the fixed step in which motion starts
    virtual void SurfaceBehaviour() = 0; // the shown variant rose into the water surface trigger
    virtual void enable() = 0;           // each enabling, after the variant has been chosen
    virtual void start() = 0;            // before the first frame, before the first variant is chosen
    // Handler of WaveCollider.OnWave (subscribed through this slot, so each kind's own version runs).
    virtual void WaveBehaviour(engine::SceneObject* obj) = 0;

    void onCreate() override;
    void onFirstFrame() override;
    void onEnable() override;
    void onFixedStep() override;

    // A body's velocity from a motion vector, by the velocity rule.
    static void setVelocityFrom(engine::RigidBody& body, engine::Vec3 motion);
    // Swimmers and held-down floating objects start no higher than this.
    static constexpr float kDepthLimit = 1.23f; // world y
    void applyDepthLimit();

    // Load checks every kind shares: at least one variant child, each a dynamic body with a collider and
    // the tag "Obstacle".
    static void checkVariants(const ObstacleControl& o, engine::Validation& v);

private:
    void runEnabling();

    struct Placed {
        engine::SceneObject* object = nullptr;
        engine::Vec3 localPosition{};
        float localRotation = 0.0f; // degrees
    };
    void notePlaces(engine::SceneObject& look); // the look and its parts, as they are now
    void putLooksBack();

    std::vector<engine::SceneObject*> Sprites; // the variant children, child i at index i
    std::vector<Placed> placed_;               // every look and its parts as the scene placed them
    bool moving = false;                       // the kind's motion has started since the last enabling
    bool spritesBuilt = false;                 // Sprites exists (from the first frame on)
};
