// PlayerControl: the swimmer's body (push, damping, tilt, death, surface contacts).
#pragma once

#include "engine/behaviour.h"
#include "engine/physics/body.h"

#include <string_view>

class GameManager;

class PlayerControl : public engine::Behaviour {
public:
    static inline engine::Event<PlayerControl> OnPlayerDead{"PlayerControl.OnPlayerDead"};
    static inline engine::Event<PlayerControl> EnterSurface{"PlayerControl.EnterSurface"};
    static inline engine::Event<PlayerControl> LeaveSurface{"PlayerControl.LeaveSurface"};
    static inline engine::Event<PlayerControl> OnPlayerSuffocate{"PlayerControl.OnPlayerSuffocate"};

    // Tilt change per fixed step, in degrees; all three are taken from the frame time at creation.
    float rotationSpeedLow = 0.0f;    // turning further the way it leans, or away from level
    float rotationSpeedMedium = 0.0f; // back toward level while the vertical velocity is exactly 0
    float rotationSpeedHigh = 0.0f;   // turning against the way it leans
    float rotationLimit = 20.0f;      // the largest tilt either way, in degrees
    float moveForce = 200.0f;         // upward force while touched (set when created)
    float GravityScale = 1.0f;        // the body's gravity scale during a run
    engine::Vec2 speed{};             // nominal velocity, units per second; no rule reads it

    void DiePlayer();
    void SendDead();
    void SendSuffocate();
    void ResetPlayer();
    void ActivateGravity();

    bool isAlive() const { return alive; }
    // The current tilt in degrees, counter-clockwise positive.
    float tilt() const { return rotationZ; }
    // The swimmer's animation says it is there (when created) and tells each change of its state
    // ("Idle", "Swim", "Dead", "Suffocate"); the trace's "player" record carries both.
    void attachAnimation() { hasAnimation_ = true; }
    void setAnimationState(std::string_view state);

    static void describe(engine::TypeBuilder<PlayerControl>& t);

protected:
    void onCreate() override;
    void onEnable() override;
    void onFirstFrame() override;
    void onFixedStep() override;
    void onTriggerBegin(const engine::Contact& contact) override;
    void onCollisionBegin(const engine::Contact& contact) override;
    void onCollisionEnd(const engine::Contact& contact) override;

private:
    void setAlive(bool value);
    // Writes the trace's "player" record when the swimmer's life or animation state changed.
    void traceState();

    engine::Vec2 movement{}; // the body's velocity as read in the last fixed step, before the damping
    engine::RigidBody* rigidbodyComponent = nullptr;
    float rotationZ = 0.0f; // degrees, kept within +-rotationLimit
    engine::Vec2 normalPosition{};
    bool alive = false;
    ::GameManager* GameManager = nullptr;

    bool hasAnimation_ = false;
    bool started_ = false; // the record starts at the first frame, once the animation has said it is there
    std::string_view animationState_;
    bool traced_ = false;
    bool tracedAlive_ = false;
    std::string_view tracedAnim_;
};
