// BubbleControl: the swimmer's air supply and its bar.
#pragma once

#include "engine/behaviour.h"

class BubbleControl : public engine::Behaviour {
public:
    static inline engine::Event<BubbleControl> OnSuffocate{"BubbleControl.OnSuffocate"};
    using OnVariableChangedDelegate = engine::Event<BubbleControl, bool>; // (newValue)
    static inline OnVariableChangedDelegate OnVariableChanged{"BubbleControl.OnVariableChanged"};
};
