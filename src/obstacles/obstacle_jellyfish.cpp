/*
 * Draws a random motion vector when movement starts and flips its vertical part at the surface;
 * both draws scale with movementMAX, so until start() has set it the motion would be zero.
 */
#include "obstacles/obstacle_jellyfish.h"

#include "engine/random.h"

void ObstacleJellyfish::describe(engine::TypeBuilder<ObstacleJellyfish>& t) {
    t.check(&checkVariants);
}

void ObstacleJellyfish::start() {
    movementMAX = 50.0f;
}

void ObstacleJellyfish::enable() {
}

void ObstacleJellyfish::StartMovement() {
    applyDepthLimit();
    // Drawn before upDown; swapping the two changes a seeded run.
    const float across = random().range(-0.2f * movementMAX, 0.2f * movementMAX);
    const float upDown = random().range(-2.0f * movementMAX, 2.0f * movementMAX);
    spmovement = {0.1f * across, 0.1f * upDown, 0.0f}; // horizontal -1 to 1, vertical -10 to 10
}

void ObstacleJellyfish::SurfaceBehaviour() {
    spmovement.y = -spmovement.y;
    setVelocityFrom(*ACRigidbody, spmovement);
}

void ObstacleJellyfish::WaveBehaviour(engine::SceneObject*) {
}
