// TextRiseNumber: an end-of-run number that counts up with rising ticks.
#pragma once

#include "engine/behaviour.h"

class TextRiseNumber : public engine::Behaviour {
public:
    static inline engine::Event<TextRiseNumber> OnTextFinished{"TextRiseNumber.OnTextFinished"};
};
