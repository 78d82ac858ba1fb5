// The water surface and wave triggers report every obstacle that enters them; each obstacle decides
// whether the report concerns it.
#include "engine/physics/collider.h"
#include "player/water_collider.h"
#include "player/wave_collider.h"

namespace {
// Both handlers below compare with this tag, and PlayerControl tests the same word for a deadly
// hit, so an obstacle tagged otherwise drops out of all three.
constexpr std::string_view kObstacle = "Obstacle";

void requireTrigger(const engine::Component& c, engine::Validation& v) {
    const engine::SceneObject& o = c.object();
    const auto* collider = o.getComponent<engine::Collider>();
    // A missing collider and a solid one fail alike; the null test has to come first.
    if (collider == nullptr || !collider->isTrigger())
        v.fail("\"" + o.path() + "\" needs a trigger collider (isTrigger: true) for obstacles to enter");
}
} // namespace

void WaterCollider::describe(engine::TypeBuilder<WaterCollider>& t) {
    t.check([](const WaterCollider& w, engine::Validation& v) { requireTrigger(w, v); });
}

void WaterCollider::onTriggerBegin(const engine::Contact& contact) {
    // The event is static, one for all water surfaces, and its argument is the obstacle, not the
    // surface it entered.
    if (contact.otherTag == kObstacle) OnSurface.raise(contact.other);
}

void WaveCollider::describe(engine::TypeBuilder<WaveCollider>& t) {
    t.check([](const WaveCollider& w, engine::Validation& v) { requireTrigger(w, v); });
}

void WaveCollider::onTriggerBegin(const engine::Contact& contact) {
    if (contact.otherTag == kObstacle) OnWave.raise(contact.other);
}
