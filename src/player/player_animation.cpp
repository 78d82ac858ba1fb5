/*
 * Turns game events into one of four animation states: the start menu brings Idle, the game's
 * start Swim, running out of air Suffocate, while Die comes by the message PlayerControl sends
 * when an obstacle is hit. Each goes through setParameters, which sets all four booleans together
 * and passes the state's name to PlayerControl for its trace record.
 */
#include "player/player_animation.h"

#include "core/game_manager.h"
#include "player/player_control.h"
#include "ui/menu_manager.h"

#include <algorithm>

void PlayerAnimation::describe(engine::TypeBuilder<PlayerAnimation>& t) {
    t.op("Idle", &PlayerAnimation::Idle)
        .op("Swim", &PlayerAnimation::Swim)
        .op("Die", &PlayerAnimation::Die)
        .op("Suffocate", &PlayerAnimation::Suffocate)
        .check([](const PlayerAnimation& p, engine::Validation& v) {
            const engine::SceneObject& o = p.object();
            v.requireChildren(o, 1, "its first child is the Stars shown after a hit");
            if (!v.requireComponent<engine::Animator>(o, "Animator", "the swimmer's animation controller"))
                return;
            const auto& params = o.getComponent<engine::Animator>()->controller().parameters;
            for (const char* name : {"Idle", "Swim", "Dead", "Suffocate"}) {
                if (std::find(params.begin(), params.end(), name) == params.end())
                    v.fail("\"" + o.path() + "\": the Animator needs the boolean parameter \"" + name + "\"");
            }
        });
}

// Done at creation, before PlayerControl's first frame, so that its trace record waits for an
// animation state.
void PlayerAnimation::onCreate() {
    if (auto* body = object().getComponent<PlayerControl>()) body->attachAnimation();
}

void PlayerAnimation::onFirstFrame() {
    animator = object().getComponent<engine::Animator>();
    setParameters(true, false, false, false, "Idle");
    MenuManager::OnStartMenu.subscribe(this, &PlayerAnimation::Idle);
    GameManager::OnGameStart.subscribe(this, &PlayerAnimation::Swim);
    PlayerControl::OnPlayerSuffocate.subscribe(this, &PlayerAnimation::Suffocate);
    Stars = object().child(0);
    setStars(false);
}

void PlayerAnimation::Idle() {
    setParameters(true, false, false, false, "Idle");
    setStars(false);
}

void PlayerAnimation::Swim() {
    setParameters(false, true, false, false, "Swim");
    setStars(false);
}

void PlayerAnimation::Die() {
    setStars(true);
    setParameters(false, false, true, false, "Dead");
}

// Drowning also runs PlayerControl's DiePlayer, but that sends no "Die" message, so the Stars stay
// hidden and Dead does not replace this state.
void PlayerAnimation::Suffocate() {
    setStars(false);
    setParameters(false, false, false, true, "Suffocate");
}

// Callers pass exactly one true flag and its matching name. Both state_ and PlayerControl keep
// only a view of that name, so it must outlive them, as the string literals passed here do.
void PlayerAnimation::setParameters(bool idle, bool swim, bool dead, bool suffocate, std::string_view state) {
    // "Die" may come by named message before the first frame took the controller.
    if (animator == nullptr) animator = object().getComponent<engine::Animator>();
    animator->setBool("Idle", idle);
    animator->setBool("Swim", swim);
    animator->setBool("Dead", dead);
    animator->setBool("Suffocate", suffocate);
    state_ = state;
    if (auto* body = object().getComponent<PlayerControl>()) body->setAnimationState(state_);
}

void PlayerAnimation::setStars(bool active) {
    if (Stars == nullptr) Stars = object().child(0);
    Stars->setActive(active);
}
