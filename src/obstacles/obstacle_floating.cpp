#include "obstacles/obstacle_floating.h"

#include "engine/clock.h"
#include "engine/random.h"
#include "engine/scene_file.h"
#include "world/scene_admin.h"

void ObstacleFloating::describe(engine::TypeBuilder<ObstacleFloating>& t) {
    t.field("SurfacePossible", &ObstacleFloating::SurfacePossible).check(&checkVariants);
}

void ObstacleFloating::start() {
    if (SceneAdmin != nullptr) surfacespeed = SceneAdmin->surfacespeed;
}

void ObstacleFloating::enable() {
    isSurface = false;
}

void ObstacleFloating::StartMovement() {
    if (!SurfacePossible) applyDepthLimit();
    ACRigidbody->setAngularVelocity(random().range(-drehmax, drehmax));
    const float x = random().range(-speedmax, speedmax); // x first, then y
    const float y = random().range(-speedmax, speedmax);
    spmovement = {x, y, 0.0f};
}

void ObstacleFloating::SurfaceBehaviour() {
    if (SurfacePossible) return; // it rises on
    // Half the rising velocity (a velocity, not a motion vector) becomes the motion vector's sinking part.
    spmovement.y = -0.5f * ACRigidbody->velocity().y;
    setVelocityFrom(*ACRigidbody, spmovement);
}

void ObstacleFloating::WaveBehaviour(engine::SceneObject* obj) {
    if (!isSurface && object().activeInHierarchy() && obj == ActiveChild && SurfacePossible)
        startRoutine("WaveMovement", WaveMovement());
}

// The first steps run at once, inside the wave report; the reversals then go on in real time, so they go
// on while the game is paused (when nothing moves). Deactivating the segment ends the routine.
engine::Routine ObstacleFloating::WaveMovement() {
    isSurface = true;
    ACRigidbody->setAngularVelocity(0.0f);
    const float dt = time().deltaTime();
    ACRigidbody->setVelocity({ACRigidbody->velocity().x * dt, surfacespeed * dt});
    for (;;) {
        if (!ActiveChild->activeInHierarchy()) co_return;
        ACRigidbody->setVelocity(ACRigidbody->velocity() * -1.0f);
        co_await engine::WaitRealSeconds{kSwingSeconds};
    }
}
