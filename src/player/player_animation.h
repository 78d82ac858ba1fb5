// PlayerAnimation: picks the swimmer's animation (idle, swimming, dead, suffocating) through four
// boolean parameters of its animation controller, and shows the Stars only when dead.
#pragma once

#include "engine/behaviour.h"
#include "engine/draw/animator.h"

#include <string_view>

class PlayerAnimation : public engine::Behaviour {
public:
    void Idle();
    void Swim();
    void Die();
    void Suffocate();

    // "Idle", "Swim", "Dead" or "Suffocate": the parameter that is true ("" before its first frame).
    std::string_view state() const { return state_; }

    static void describe(engine::TypeBuilder<PlayerAnimation>& t);

protected:
    void onCreate() override;
    void onFirstFrame() override;

private:
    void setParameters(bool idle, bool swim, bool dead, bool suffocate, std::string_view state);
    void setStars(bool active);

    engine::Animator* animator = nullptr;
    engine::SceneObject* Stars = nullptr;
    std::string_view state_;
};
