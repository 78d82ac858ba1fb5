// SkinManager: the skin catalogue (prices, ownership, the selected skin).
#pragma once

#include "engine/behaviour.h"

class SkinManager : public engine::Behaviour {
public:
    static inline SkinManager* Instance = nullptr;
    using SkinChangedDelegate = engine::Event<SkinManager, int>; // (index)
    static inline SkinChangedDelegate OnSkinChanged{"SkinManager.OnSkinChanged"};
};
