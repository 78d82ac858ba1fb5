/*
 * Counts a text up to the run's score or coins in a routine started on enabling. The first frame
 * looks up the text, the game manager and the audio manager, and an enabling before that starts
 * nothing. One timer drives both the number and the tick's pitch, so the two rise together.
 */
#include "ui/text_rise_number.h"

#include "audio/audio_manager.h"
#include "core/game_manager.h"
#include "engine/find.h"
#include "engine/math.h"
#include "ui/text_labels.h"

#include <string>

void TextRiseNumber::describe(engine::TypeBuilder<TextRiseNumber>& t) {
    t.field("coin", &TextRiseNumber::coin).check([](const TextRiseNumber& c, engine::Validation& v) {
        ui_labels::requireText(c, v);
    });
}

void TextRiseNumber::onCreate() {
    duration = 2.0f;
}

void TextRiseNumber::onFirstFrame() {
    text = object().getComponent<engine::Text>();
    GameManager = findObjectOfType<::GameManager>();
    Audio = findObjectOfType<::AudioManager>();
}

void TextRiseNumber::onEnable() {
    // The first enabling comes before the first frame, when the game manager is not known yet.
    if (GameManager == nullptr) return;
    text->text = "0";
    // The target is fixed here, before the routine's one-second wait; later changes to the total
    // do not reach this count.
    max = coin ? GameManager->CoinsCollected : GameManager->Score;
    startRoutine("RiseNumber", RiseNumber());
}

engine::Routine TextRiseNumber::RiseNumber() {
    co_await engine::WaitRealSeconds{1.0f};
    const int start = 0;
    const float startPitch = 0.8f;
    const float maxPitch = 1.7f;
    Sound* s = Audio->FindSound("ScoreCounter");
    int count = 0;
    float timer = 0.0f;
    while (timer < duration) {
        const float t = timer / duration;
        Score = static_cast<int>(engine::lerp(static_cast<float>(start), static_cast<float>(max), t));
        const float pitch = engine::lerp(startPitch, maxPitch, t);
        text->text = std::to_string(Score);
        if (Audio->playScoreCounter && count >= kTickEvery - 1) {
            Audio->PlayScoreCounter(pitch, s);
            // The increment below turns -1 into 0, so with the sound on throughout, ticks fall on
            // passes 5, 10, 15 and so on.
            count = -1;
        }
        count += 1;
        co_await engine::NextFrame{};
        // Fixed step lengths, not frame times: the count lasts duration / step frames however long they are.
        timer += time().fixedDeltaTime();
    }
    OnTextFinished.raise();
    // The loop ends with t still below 1 and its cast truncates, so the exact total is written
    // here.
    Score = max;
    text->text = std::to_string(max);
}
