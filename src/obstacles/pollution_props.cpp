// The pollution props: screws, oil slicks and stones. They raise no events and nothing calls them; being
// inside segments, their enabling steps run each time the conveyor puts their segment in play.
#include "engine/find.h"
#include "obstacles/oil_transform.h"
#include "obstacles/screw_control.h"
#include "obstacles/steine_color.h"
#include "obstacles/variants.h"
#include "world/scene_admin.h"

// ---- screw -----------------------------------------------------------------------------------------------

void screwControl::describe(engine::TypeBuilder<screwControl>& t) {
    t.field("turnSpeed", &screwControl::turnSpeed).check([](const screwControl& s, engine::Validation& v) {
        const auto* body = s.object().getComponent<engine::RigidBody>();
        if (body == nullptr) {
            v.fail("\"" + s.object().path() + "\" needs a RigidBody (the screw spins its own body)");
        } else if (body->freezeRotation() || body->bodyType() == engine::BodyType::Static) {
            v.fail("\"" + s.object().path() +
                   "\": a screw's rigid body must be free to turn (not static, "
                   "freezeRotation false)");
        }
    });
}

void screwControl::onFirstFrame() {
    rigidbodyComponent = object().getComponent<engine::RigidBody>();
    rigidbodyComponent->setAngularVelocity(turnSpeed);
}

// The first enabling comes before the first frame, when the body is not known yet.
void screwControl::onEnable() {
    if (rigidbodyComponent != nullptr) rigidbodyComponent->setAngularVelocity(turnSpeed);
}

// ---- oil slick -------------------------------------------------------------------------------------------

void oilTransform::describe(engine::TypeBuilder<oilTransform>& t) {
    t.field("scale", &oilTransform::scale).check([](const oilTransform& o, engine::Validation& v) {
        v.requireChildren(o.object(), 1, "its variant children, of which one is shown at a time");
    });
}

void oilTransform::onFirstFrame() {
    Sprites = variantChildren(object());
    spritesBuilt = true;
    showDrawnVariant(Sprites, random()); // the first showing keeps the scale set in the scene
    if (const auto* admin = findObjectOfType<SceneAdmin>()) {
        SceneSize = admin->SceneSize;
    } else {
        engine::logLine("oil slick \"" + object().path() +
                        "\": no active SceneAdmin in the scene; it takes the segment width as 0");
    }
}

void oilTransform::onEnable() {
    if (!spritesBuilt) return; // the first enabling comes before the first frame
    showDrawnVariant(Sprites, random());
    object().setLocalScale({kShownScale, kShownScale, 0.0f});
}

void oilTransform::onFixedStep() {
    // The test comes before the growth, so the last step may pass the full scale by one step's growth.
    const engine::Vec3 s = object().localScale();
    if (static_cast<double>(object().position().x) < kGrowFrom * static_cast<double>(SceneSize) &&
        s.y < kFullScale) {
        const float grow = scale * time().fixedDeltaTime();
        object().setLocalScale({s.x + grow, s.y + grow, s.z});
    }
}

// ---- stone -----------------------------------------------------------------------------------------------

void SteineColor::describe(engine::TypeBuilder<SteineColor>& t) {
    t.check([](const SteineColor& s, engine::Validation& v) {
        v.requireComponent<engine::SpriteRenderer>(s.object(), "SpriteRenderer", "a stone's picture");
    });
}

void SteineColor::onCreate() {
    render = object().getComponent<engine::SpriteRenderer>();
}
