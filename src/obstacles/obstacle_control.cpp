#include "obstacles/obstacle_control.h"

#include "engine/find.h"
#include "engine/physics/collider.h"
#include "obstacles/variants.h"
#include "player/water_collider.h"
#include "player/wave_collider.h"
#include "world/scene_admin.h"

using engine::SceneObject;

void ObstacleControl::onCreate() {
    // Never removed: every obstacle hears every report and decides for itself whether it is meant.
    WaterCollider::OnSurface.subscribe(this, &ObstacleControl::Surface);
    WaveCollider::OnWave.subscribe(this, &ObstacleControl::WaveBehaviour);
}

void ObstacleControl::onFirstFrame() {
    SceneAdmin = findObjectOfType<::SceneAdmin>();
    if (SceneAdmin != nullptr) {
        speedmax = SceneAdmin->speedmax;
        drehmax = SceneAdmin->drehmax;
        SceneSize = SceneAdmin->SceneSize;
    } else {
        engine::logLine("obstacle \"" + object().path() +
                        "\": no active SceneAdmin in the scene; its speeds and the segment width stay 0");
    }
    moving = false;
    Sprites = variantChildren(object());
    // Before any step has moved them: the places every later showing starts from.
    placed_.clear();
    for (SceneObject* v : Sprites)
        notePlaces(*v);
    spritesBuilt = true;
    start();
    runEnabling();
}

// The engine enables a behaviour before its first frame: that first enabling finds no variants yet, and
// the steps run at the end of the first-frame preparation instead.
void ObstacleControl::onEnable() {
    runEnabling();
}

void ObstacleControl::notePlaces(SceneObject& o) {
    placed_.push_back({&o, o.localPosition(), o.localRotation()});
    for (const auto& c : o.children())
        notePlaces(*c);
}

void ObstacleControl::putLooksBack() {
    for (const Placed& p : placed_) {
        p.object->setLocalPosition(p.localPosition);
        p.object->setLocalRotation(p.localRotation);
    }
}

void ObstacleControl::runEnabling() {
    if (!spritesBuilt) return;
    // While the looks are hidden, so each body comes into the world at its own place.
    for (SceneObject* v : Sprites)
        v->setActive(false);
    putLooksBack();
    ActiveChild = showDrawnVariant(Sprites, random());
    ACRigidbody = ActiveChild != nullptr ? ActiveChild->getComponent<engine::RigidBody>() : nullptr;
    // A body keeps its velocity while its object is inactive; a variant shown again would otherwise go
    // on with its last path instead of waiting with no motion of its own.
    if (ACRigidbody != nullptr) {
        ACRigidbody->setVelocity({0.0f, 0.0f});
        ACRigidbody->setAngularVelocity(0.0f);
    }
    moving = false;
    // z := 0 without touching x and y (a round trip through the parents' transform could shift them).
    engine::Vec3 local = object().localPosition();
    local.z -= object().position().z;
    object().setLocalPosition(local);
    enable();
}

void ObstacleControl::onFixedStep() {
    // The obstacle's own object travels with its segment; the shown variant moves on from there.
    if (object().position().x < SceneSize && !moving && ACRigidbody != nullptr) {
        StartMovement();
        setVelocityFrom(*ACRigidbody, spmovement);
        moving = true;
    }
}

void ObstacleControl::Surface(SceneObject* Obj) {
    if (!object().activeInHierarchy()) return;                                 // its segment is out of play
    if (ACRigidbody == nullptr || !(ACRigidbody->velocity().y > 0.0f)) return; // sinking or level
    if (Obj != ActiveChild) return;
    SurfaceBehaviour();
}

void ObstacleControl::setVelocityFrom(engine::RigidBody& body, engine::Vec3 motion) {
    body.setVelocity(motion.xy() * time().deltaTime());
}

void ObstacleControl::applyDepthLimit() {
    const engine::Vec3 p = object().position();
    if (p.y > kDepthLimit) object().setPosition({p.x, kDepthLimit, p.z});
}

void ObstacleControl::checkVariants(const ObstacleControl& o, engine::Validation& v) {
    const SceneObject& obstacle = o.object();
    if (!v.requireChildren(obstacle, 1, "its variant children, of which one is shown at a time")) return;
    for (const auto& variant : obstacle.children()) {
        if (const auto* body = variant->getComponent<engine::RigidBody>(); body == nullptr) {
            v.fail("\"" + variant->path() +
                   "\" needs a RigidBody (the shown variant carries the obstacle's body)");
        } else if (body->bodyType() != engine::BodyType::Dynamic) {
            v.fail("\"" + variant->path() +
                   "\": a variant's rigid body must be dynamic (gravityScale 0 holds it still), or the still "
                   "surface and wave triggers never notice it");
        }
        v.requireComponent<engine::Collider>(
            *variant, "Collider", "the swimmer and the surface and wave triggers touch the shown variant");
        v.requireTag(*variant, "Obstacle",
                     "the swimmer and the surface and wave triggers react only to that tag");
    }
}
