// The labels that keep the game's numbers on screen: the run's score, the run's coins, the coin total
// (counting smoothly to a new total) and the high score.
#pragma once

#include "engine/behaviour.h"
#include "engine/ui/text.h"

class GameManager;

namespace ui_labels {
// The coin labels shrink as their numbers grow; below this size (reference pixels) they stay readable.
inline constexpr float kMinFontSize = 12.0f;
// Checks a label behaviour's scene object for the text it writes.
void requireText(const engine::Component& label, engine::Validation& v);
} // namespace ui_labels

class TextScore : public engine::Behaviour {
public:
    static void describe(engine::TypeBuilder<TextScore>& t);

protected:
    void onFirstFrame() override;
    void onFixedStep() override;

private:
    engine::Text* text = nullptr;
    ::GameManager* GameManager = nullptr;
};

class TextCoins : public engine::Behaviour {
public:
    // 20 at no coins, 0.005 smaller for each coin, never below the readable minimum.
    static float fontSizeFor(int coins);
    static void describe(engine::TypeBuilder<TextCoins>& t);

protected:
    void onFirstFrame() override;

private:
    void SetText();

    engine::Text* text = nullptr;
    ::GameManager* GameManager = nullptr;
};

class TextCoins2 : public engine::Behaviour {
public:
    // 20 at no coins, 0.0008 smaller for each coin, never below the readable minimum.
    static float fontSizeFor(int coins);
    static void describe(engine::TypeBuilder<TextCoins2>& t);

    void UpdateCoins(int CoinsOld, int CoinsNew);

protected:
    void onCreate() override;
    void onFirstFrame() override;
    void onEnable() override;

private:
    engine::Routine LowerNumber();
    void showTotal();

    engine::Text* text = nullptr;
    float duration = 2.0f; // scaled seconds a count takes
    int coinsNew = 0;      // the total being counted to
    int coinsOld = 0;      // the total shown now; where the next count starts
    ::GameManager* GameManager = nullptr;
};

class TextHighScore : public engine::Behaviour {
public:
    static void describe(engine::TypeBuilder<TextHighScore>& t);

protected:
    void onFirstFrame() override;
    void onEnable() override;

private:
    void showHighScore();

    engine::Text* text = nullptr;
    ::GameManager* GameManager = nullptr;
};
