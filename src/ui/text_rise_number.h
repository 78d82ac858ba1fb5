// TextRiseNumber: an end-of-run number (the score, or the run's coins) that counts up from 0 each time
// its panel is shown, with score-counter ticks rising in pitch.
#pragma once

#include "engine/behaviour.h"
#include "engine/ui/text.h"

class AudioManager;
class GameManager;

class TextRiseNumber : public engine::Behaviour {
public:
    static inline engine::Event<TextRiseNumber> OnTextFinished{"TextRiseNumber.OnTextFinished"};

    static constexpr int kTickEvery = 5; // passes of the count between two ticks

    bool coin = false; // true: count up to the run's coins; false: to the run's score

    static void describe(engine::TypeBuilder<TextRiseNumber>& t);

protected:
    void onCreate() override;
    void onFirstFrame() override;
    void onEnable() override;

private:
    engine::Routine RiseNumber();

    engine::Text* text = nullptr;
    int max = 0;
    float duration = 0.0f; // timer units: one fixed step length per frame of the count
    int Score = 0;         // the number shown now
    ::GameManager* GameManager = nullptr;
    ::AudioManager* Audio = nullptr;
};
