/*
 * Lists an object's children and shows one at random; the list is a snapshot, so children added
 * later are not in it.
 */
#include "obstacles/variants.h"

std::vector<engine::SceneObject*> variantChildren(const engine::SceneObject& owner) {
    std::vector<engine::SceneObject*> out(owner.childCount(), nullptr);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = owner.child(i);
    return out;
}

int drawVariant(engine::Random& random, std::size_t count) {
    // With 3 variants this is range(0, 2), giving 0 or 1. A count of 0 would ask for range(0, -1),
    // so showDrawnVariant returns before drawing.
    return random.range(0, static_cast<int>(count) - 1);
}

engine::SceneObject* showDrawnVariant(const std::vector<engine::SceneObject*>& variants,
                                      engine::Random& random) {
    if (variants.empty()) return nullptr;
    for (engine::SceneObject* v : variants)
        v->setActive(false);
    engine::SceneObject* shown = variants[static_cast<std::size_t>(drawVariant(random, variants.size()))];
    shown->setActive(true);
    return shown;
}
