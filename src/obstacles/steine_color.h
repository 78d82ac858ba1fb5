// SteineColor: a stone. It keeps a reference to its own picture; its look comes from the scene.
#pragma once

#include "engine/behaviour.h"
#include "engine/draw/sprite_renderer.h"

class SteineColor : public engine::Behaviour {
public:
    static void describe(engine::TypeBuilder<SteineColor>& t);

protected:
    void onCreate() override;

private:
    engine::SpriteRenderer* render = nullptr; // its own sprite renderer, taken when created
};
