#include "player/player_control.h"

#include "core/game_manager.h"
#include "engine/find.h"
#include "engine/trace.h"
#include "player/bubble_control.h"
#include "ui/menu_manager.h"

#include <algorithm>

void PlayerControl::describe(engine::TypeBuilder<PlayerControl>& t) {
    t.field("rotationSpeedLow", &PlayerControl::rotationSpeedLow)
        .field("rotationSpeedMedium", &PlayerControl::rotationSpeedMedium)
        .field("rotationSpeedHigh", &PlayerControl::rotationSpeedHigh)
        .field("rotationLimit", &PlayerControl::rotationLimit, {.min = 0.0, .max = 180.0})
        .field("moveForce", &PlayerControl::moveForce)
        .field("GravityScale", &PlayerControl::GravityScale)
        .op("DiePlayer", &PlayerControl::DiePlayer)
        .op("SendDead", &PlayerControl::SendDead)
        .op("SendSuffocate", &PlayerControl::SendSuffocate)
        .op("ResetPlayer", &PlayerControl::ResetPlayer)
        .op("ActivateGravity", &PlayerControl::ActivateGravity)
        .check([](const PlayerControl& p, engine::Validation& v) {
            const engine::SceneObject& o = p.object();
            v.requireTag(o, "Player", "the coins know the swimmer by it");
            if (!v.requireComponent<engine::RigidBody>(o, "RigidBody",
                                                       "the swimmer is pushed through its body"))
                return;
            const auto* rb = o.getComponent<engine::RigidBody>();
            if (rb->bodyType() != engine::BodyType::Dynamic)
                v.fail("\"" + o.path() +
                       "\": the swimmer's RigidBody must be dynamic, or no contact reaches it");
            if (!rb->freezePositionX())
                v.fail("\"" + o.path() +
                       "\": the swimmer's RigidBody needs freezePositionX, or contacts walk it sideways");
        });
}

void PlayerControl::onCreate() {
    rigidbodyComponent = object().getComponent<engine::RigidBody>();
    GameManager = findObjectOfType<::GameManager>();

    const float frameTime = time().deltaTime();
    rotationSpeedLow = 50.0f * frameTime;
    rotationSpeedMedium = 150.0f * frameTime;
    rotationSpeedHigh = 200.0f * frameTime;
    rotationZ = 0.0f;

    speed = {0.0f, GameManager != nullptr ? GameManager->PlayerSpeed : 0.0f};
    if (GameManager == nullptr) engine::logOnce("the swimmer found no GameManager in the scene");
    rigidbodyComponent->setGravityScale(0.0f);
    normalPosition = object().position().xy();

    MenuManager::OnStartMenu.subscribe(this, &PlayerControl::ResetPlayer);
    BubbleControl::OnSuffocate.subscribe(this, &PlayerControl::SendSuffocate);
    BubbleControl::OnSuffocate.subscribe(this, &PlayerControl::DiePlayer);
    GameManager::OnGameStart.subscribe(this, &PlayerControl::ActivateGravity);

    setAlive(false);
    moveForce = 200.0f;
}

void PlayerControl::onEnable() {
    setAlive(false);
}

void PlayerControl::onFixedStep() {
    // Push: one continuous-force push per fixed step while any touch lasts.
    if (input().touchCount() > 0 && alive) rigidbodyComponent->addForce({0.0f, moveForce});

    // Damping: the velocity is scaled by the step length, so the swimmer follows the present push and
    // gravity almost directly, with next to no inertia. Runs whether or not the swimmer is alive.
    const engine::Vec2 v = rigidbodyComponent->velocity();
    movement = v;
    rigidbodyComponent->setVelocity(v * time().deltaTime());

    // Tilt: rising turns it up, sinking down, faster when it turns against the way it leans.
    const float y = movement.y;
    if (y > 0.0f) {
        rotationZ += rotationZ < 0.0f ? rotationSpeedHigh : rotationSpeedLow;
    } else if (y < 0.0f) {
        rotationZ -= rotationZ > 0.0f ? rotationSpeedHigh : rotationSpeedLow;
    } else if (rotationZ > 0.0f) {
        rotationZ -= std::min(rotationSpeedMedium, rotationZ);
    } else {
        rotationZ += std::min(rotationSpeedMedium, -rotationZ);
    }
    rotationZ = std::clamp(rotationZ, -rotationLimit, rotationLimit);
    rigidbodyComponent->moveRotation(rotationZ < 0.0f ? rotationZ + 360.0f : rotationZ);
}

void PlayerControl::onTriggerBegin(const engine::Contact& contact) {
    if (contact.otherTag != "Obstacle" || !alive) return;
    DiePlayer();
    SendDead();
}

void PlayerControl::onCollisionBegin(const engine::Contact& contact) {
    if (contact.otherTag == "background") EnterSurface.raise();
}

void PlayerControl::onCollisionEnd(const engine::Contact& contact) {
    if (contact.otherTag == "background") LeaveSurface.raise();
}

void PlayerControl::DiePlayer() {
    rigidbodyComponent->setVelocity({0.0f, 0.0f});
    setAlive(false);
    speed = {0.0f, 0.0f};
    OnPlayerDead.raise();
}

void PlayerControl::SendDead() {
    sendMessage(object(), "Die");
}

void PlayerControl::SendSuffocate() {
    OnPlayerSuffocate.raise();
}

void PlayerControl::ResetPlayer() {
    // Out of the run: home from the pause screen leaves a run that is under way, and the swimmer would
    // stay alive on the title (a touch there would push it). Velocity and tilt are left to the damping
    // and the easing back to level.
    setAlive(false);
    rigidbodyComponent->setGravityScale(0.0f);
    object().setPosition({normalPosition.x, normalPosition.y, 0.0f});
    rigidbodyComponent->setRotation(0.0f);
    speed = {0.0f, GameManager != nullptr ? GameManager->PlayerSpeed : 0.0f};
    rigidbodyComponent->setFreezeRotation(true);
}

void PlayerControl::ActivateGravity() {
    setAlive(true);
    rigidbodyComponent->setGravityScale(GravityScale);
    rigidbodyComponent->setFreezeRotation(false);
}

void PlayerControl::setAlive(bool value) {
    alive = value;
    traceState();
}

void PlayerControl::setAnimationState(std::string_view state) {
    animationState_ = state;
    traceState();
}

void PlayerControl::onFirstFrame() {
    started_ = true;
    traceState();
}

void PlayerControl::traceState() {
    engine::Trace* t = engine::Trace::active();
    if (t == nullptr || !started_) return;
    const std::string_view anim = animationState_;
    // The animation's state is known from its first frame on; until then there is nothing to report.
    if (hasAnimation_ && anim.empty()) return;
    if (traced_ && tracedAlive_ == alive && tracedAnim_ == anim) return;
    traced_ = true;
    tracedAlive_ = alive;
    tracedAnim_ = anim;
    auto r = t->record("player");
    r.boolean("alive", alive);
    if (hasAnimation_) r.str("anim", anim);
    r.end();
}
