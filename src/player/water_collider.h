// WaterCollider: the water surface trigger; reports obstacles that enter it.
#pragma once

#include "engine/behaviour.h"

class WaterCollider : public engine::Behaviour {
public:
    using OnWaterDelegate = engine::Event<WaterCollider, engine::SceneObject*>; // (Obj)
    static inline OnWaterDelegate OnSurface{"WaterCollider.OnSurface"};

    static void describe(engine::TypeBuilder<WaterCollider>& t);

protected:
    void onTriggerBegin(const engine::Contact& contact) override;
};
