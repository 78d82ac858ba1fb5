// AudioManager: every sound of the game, played by name from the scene's table.
#pragma once

#include "engine/behaviour.h"

class AudioManager : public engine::Behaviour {
public:
    static inline AudioManager* Instance = nullptr;

    void SetMusic(bool on);
    void SetSound(bool on);
};
