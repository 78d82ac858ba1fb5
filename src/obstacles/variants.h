// Variant children: the alternative looks of an obstacle or an oil slick, of which one is shown at a time.
#pragma once

#include "engine/random.h"
#include "engine/scene_object.h"

#include <vector>

// The object's children, child i at index i.
std::vector<engine::SceneObject*> variantChildren(const engine::SceneObject& owner);

// Draws a variant from 0 to count - 2 inclusive: the exclusive bound is count - 1, so the last variant is
// never shown unless it is the only one. That is part of the game's look: scenes put a spare look last.
int drawVariant(engine::Random& random, std::size_t count);

// Makes every variant inactive, then shows a drawn one and returns it (null when there are none).
engine::SceneObject* showDrawnVariant(const std::vector<engine::SceneObject*>& variants,
                                      engine::Random& random);
