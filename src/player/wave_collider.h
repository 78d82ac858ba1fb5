// WaveCollider: a wave trigger; reports obstacles that enter it.
#pragma once

#include "engine/behaviour.h"

class WaveCollider : public engine::Behaviour {
public:
    using OnWaveDelegate = engine::Event<WaveCollider, engine::SceneObject*>; // (Obj)
    static inline OnWaveDelegate OnWave{"WaveCollider.OnWave"};

    static void describe(engine::TypeBuilder<WaveCollider>& t);

protected:
    void onTriggerBegin(const engine::Contact& contact) override;
};
