// PlayerControl: the swimmer's body (push, damping, tilt, death, surface contacts).
#pragma once

#include "engine/behaviour.h"

class PlayerControl : public engine::Behaviour {
public:
    static inline engine::Event<PlayerControl> OnPlayerDead{"PlayerControl.OnPlayerDead"};
    static inline engine::Event<PlayerControl> EnterSurface{"PlayerControl.EnterSurface"};
    static inline engine::Event<PlayerControl> LeaveSurface{"PlayerControl.LeaveSurface"};
    static inline engine::Event<PlayerControl> OnPlayerSuffocate{"PlayerControl.OnPlayerSuffocate"};
};
