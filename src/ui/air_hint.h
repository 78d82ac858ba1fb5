// AirHint: the first-run hint about air ("Swim up to breathe"). Its first child, the hint, shows during runs
// until the player has once reached the surface in a run; from then on it never shows again (the settings
// store keeps "Surfaced" = 1, also across a reset: it is no progress, only a lesson learnt).
#pragma once

#include "engine/behaviour.h"

class AirHint : public engine::Behaviour {
public:
    static constexpr const char* kKey = "Surfaced";

    static void describe(engine::TypeBuilder<AirHint>& t);

protected:
    void onCreate() override;
    void onEnable() override;

private:
    void Surfaced();
};
