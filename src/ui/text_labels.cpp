/*
 * Four labels write the game manager's numbers into the Text component on their own object. They
 * differ in when they refresh: the score on every fixed step, the run's coins on events, the coin
 * total by counting towards each new value, and the high score whenever the label is enabled. Each
 * finds its Text and the game manager in its first frame, so nothing may be written through those
 * pointers earlier.
 */
#include "ui/text_labels.h"

#include "core/game_manager.h"
#include "engine/find.h"
#include "engine/math.h"
#include "world/coin_control.h"

#include <algorithm>
#include <string>

void ui_labels::requireText(const engine::Component& label, engine::Validation& v) {
    // The labels use their Text without a null test, so each describe calls this check.
    v.requireComponent<engine::Text>(label.object(), "Text", "the label it writes");
}

// ---- TextScore -------------------------------------------------------------------------------------------

void TextScore::describe(engine::TypeBuilder<TextScore>& t) {
    t.check([](const TextScore& c, engine::Validation& v) { ui_labels::requireText(c, v); });
}

void TextScore::onFirstFrame() {
    text = object().getComponent<engine::Text>();
    GameManager = findObjectOfType<::GameManager>();
    text->text = "0";
}

void TextScore::onFixedStep() {
    text->text = std::to_string(GameManager->Score);
}

// ---- TextCoins -------------------------------------------------------------------------------------------

float TextCoins::fontSizeFor(int coins) {
    // Shrinks the font as the number grows: 200 coins give 20 - 1 = 19, 1000 give 15, and
    // kMinFontSize is the floor.
    return std::max(20.0f - 0.005f * static_cast<float>(coins), ui_labels::kMinFontSize);
}

void TextCoins::describe(engine::TypeBuilder<TextCoins>& t) {
    t.op("SetText", &TextCoins::SetText).check([](const TextCoins& c, engine::Validation& v) {
        ui_labels::requireText(c, v);
    });
}

void TextCoins::onFirstFrame() {
    text = object().getComponent<engine::Text>();
    GameManager = findObjectOfType<::GameManager>();
    CoinControl::CollectCoin.subscribe(this, &TextCoins::SetText);
    // The same handler serves the run start, so the label then shows the run's current count
    // without waiting for a first coin.
    GameManager::OnGameStart.subscribe(this, &TextCoins::SetText);
    text->text = "0";
}

void TextCoins::SetText() {
    text->text = std::to_string(GameManager->CoinsCollected);
    text->fontSize = fontSizeFor(GameManager->CoinsCollected);
}

// ---- TextCoins2 ------------------------------------------------------------------------------------------

float TextCoins2::fontSizeFor(int coins) {
    // A gentler slope than TextCoins uses: 1000 coins give 19.2 and 5000 give 16.
    return std::max(20.0f - 0.0008f * static_cast<float>(coins), ui_labels::kMinFontSize);
}

void TextCoins2::describe(engine::TypeBuilder<TextCoins2>& t) {
    t.check([](const TextCoins2& c, engine::Validation& v) { ui_labels::requireText(c, v); });
}

void TextCoins2::onCreate() {
    // Subscribed once, here: a subscription on every showing would grow the list and start one count
    // per entry on each change, all writing the same numbers.
    GameManager::OnCoinsChanged.subscribe(this, &TextCoins2::UpdateCoins);
}

void TextCoins2::onFirstFrame() {
    text = object().getComponent<engine::Text>();
    GameManager = findObjectOfType<::GameManager>();
    showTotal();
}

void TextCoins2::onEnable() {
    // The first enabling comes before the first frame, when the game manager is not known yet.
    if (GameManager != nullptr) showTotal();
}

void TextCoins2::showTotal() {
    text->text = std::to_string(GameManager->CoinsTotal);
    text->fontSize = fontSizeFor(GameManager->CoinsTotal);
}

void TextCoins2::UpdateCoins(int CoinsOld, int CoinsNew) {
    coinsNew = CoinsNew;
    coinsOld = CoinsOld;
    // A hidden label starts no count; onEnable writes the current total when it is shown again.
    if (object().activeInHierarchy()) startRoutine("LowerNumber", LowerNumber());
}

engine::Routine TextCoins2::LowerNumber() {
    // Kept apart because coinsOld is overwritten on every pass; interpolating from that would bend
    // the count.
    const int start = coinsOld;
    float timer = 0.0f;
    while (timer < duration) {
        // The target is read on every pass, so a newer total steers a running count.
        const float s = static_cast<float>(start);
        // From 500 down to 300, half the duration gives 400. The cast drops any fraction, and the
        // first pass, with timer 0, shows the start value.
        coinsOld = static_cast<int>(engine::lerp(s, static_cast<float>(coinsNew), timer / duration));
        text->text = std::to_string(coinsOld);
        co_await engine::NextFrame{};
        timer += time().deltaTime();
    }
    // The loop ends once timer reaches duration, usually without having shown the target, so the
    // exact number is written here.
    coinsOld = coinsNew;
    text->text = std::to_string(coinsNew);
}

// ---- TextHighScore ---------------------------------------------------------------------------------------

void TextHighScore::describe(engine::TypeBuilder<TextHighScore>& t) {
    t.check([](const TextHighScore& c, engine::Validation& v) { ui_labels::requireText(c, v); });
}

void TextHighScore::onFirstFrame() {
    text = object().getComponent<engine::Text>();
    GameManager = findObjectOfType<::GameManager>();
    showHighScore();
}

void TextHighScore::onEnable() {
    // The first enabling finds no game manager yet and leaves the text to onFirstFrame; later ones
    // pick up a record set while the label was hidden.
    if (GameManager != nullptr) showHighScore();
}

void TextHighScore::showHighScore() {
    text->text = "HIGHSCORE: " + std::to_string(GameManager->HighScore);
}
