// SkinSelectedUI: a skin's select button.
#pragma once

#include "engine/behaviour.h"

class SkinSelectedUI : public engine::Behaviour {
public:
    using SkinButtonPressDelegate = engine::Event<SkinSelectedUI, int>; // (index)
    static inline SkinButtonPressDelegate OnSkinButtonPress{"SkinSelectedUI.OnSkinButtonPress"};
};
