/*
 * Limits this kind's load checks to those all obstacles share.
 */
#include "obstacles/obstacle_ground.h"

void ObstacleGround::describe(engine::TypeBuilder<ObstacleGround>& t) {
    t.check(&checkVariants);
}
