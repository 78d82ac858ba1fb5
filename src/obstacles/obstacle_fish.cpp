#include "obstacles/obstacle_fish.h"

#include "engine/draw/sprite_renderer.h"
#include "engine/random.h"

#include <cmath>

namespace {

// The picture faces -x unmirrored, so for motion towards -x the nose points along the reversed vector.
float headingDegrees(engine::Vec3 motion) {
    const float radians = motion.x > 0.0f ? std::atan2(motion.y, motion.x) : std::atan2(-motion.y, -motion.x);
    return radians * engine::kRadToDeg;
}

} // namespace

void ObstacleFish::describe(engine::TypeBuilder<ObstacleFish>& t) {
    t.check([](const ObstacleFish& f, engine::Validation& v) {
        checkVariants(f, v);
        for (const auto& variant : f.object().children())
            v.requireComponent<engine::SpriteRenderer>(*variant, "SpriteRenderer",
                                                       "a fish's picture is mirrored along its path");
    });
}

void ObstacleFish::start() {
    movementMAX = 200.0f;
    movementMIN = 50.0f;
    angleStep = 100;
}

void ObstacleFish::enable() {
}

void ObstacleFish::StartMovement() {
    applyDepthLimit();
    // The order of the draws is part of a seeded run's course.
    const int sx = random().range(0, 2);
    const float h = random().range(0.2f * movementMIN, 0.2f * movementMAX);
    const int sy = random().range(0, 2);
    const float v = random().range(0.02f * movementMIN, 0.02f * movementMAX);
    spmovement = {(static_cast<float>(sx) - 0.5f) * 2.0f * h, (static_cast<float>(sy) - 0.5f) * 2.0f * v,
                  0.0f};

    ActiveChild->getComponent<engine::SpriteRenderer>()->flipX = spmovement.x > 0.0f;
    angleOld = headingDegrees(spmovement);
    setTilt(angleOld);
}

void ObstacleFish::SurfaceBehaviour() {
    spmovement.y = -spmovement.y;
    // The horizontal direction stays, and so does the mirroring.
    startRoutine("Rotate", Rotate(headingDegrees(spmovement)));
    setVelocityFrom(*ACRigidbody, spmovement);
}

void ObstacleFish::WaveBehaviour(engine::SceneObject*) {
}

// Runs in real time, so a turn goes on while the game is paused. The difference is used as it is, not
// reduced to the shorter direction: a start angle wrapped into 0..360 by an earlier turn can sweep the
// long way round.
engine::Routine ObstacleFish::Rotate(float angleNew) {
    engine::logVerbose("Rotate"); // the game's diagnostic note of a turn
    int counter = angleStep;
    const float step = (angleNew - angleOld) / static_cast<float>(angleStep);
    while (counter > 0) {
        angleOld += step;
        if (angleOld < 0.0f)
            angleOld += 360.0f;
        else if (angleOld > 360.0f)
            angleOld -= 360.0f;
        setTilt(angleOld);
        --counter;
        co_await engine::WaitRealSeconds{0.01f};
    }
}

void ObstacleFish::setTilt(float degrees) {
    ActiveChild->setRotation(degrees);
}
