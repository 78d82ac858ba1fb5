/*
 * Drives a run from StartGame to its end and keeps score, coins and high score in the settings
 * store. Fixed steps raise the score while CountScore is set, and CoinCollected counts coins as
 * their event arrives. EndGame and AbandonGame both stop the run and bank its coins, but only
 * EndGame compares the high score and schedules an end-of-run screen. GameHasEnded and GamePlaying
 * keep one run from being banked twice, since CoinsCollected is not cleared until the next
 * StartGame or Reset.
 */
#include "core/game_manager.h"

#include "audio/audio_manager.h"
#include "engine/clock.h"
#include "engine/runtime.h"
#include "engine/settings_store.h"
#include "player/bubble_control.h"
#include "player/player_control.h"
#include "world/coin_control.h"

// EndGame passes two of these op names to invoke as strings, so a rename here has to be made there
// too.
void GameManager::describe(engine::TypeBuilder<GameManager>& t) {
    t.field("PlayerSpeed", &GameManager::PlayerSpeed)
        .field("ScrollingSpeed", &GameManager::ScrollingSpeed, {.max = 0.0})
        .field("restartDelay", &GameManager::restartDelay, {.min = 0.0})
        .op("StartGame", &GameManager::StartGame)
        .op("EndGame", &GameManager::EndGame)
        .op("AbandonGame", &GameManager::AbandonGame)
        .op("Reset", &GameManager::Reset)
        .op("SetMusic", &GameManager::SetMusic)
        .op("SetSound", &GameManager::SetSound)
        .op("ExitGame", &GameManager::ExitGame)
        .op("LoadGameOverMenuG", &GameManager::LoadGameOverMenuG)
        .op("LoadHighScoreMenuG", &GameManager::LoadHighScoreMenuG);
}

void GameManager::onCreate() {
    if (Instance != nullptr) {
        // A second manager object (a scene loaded again) removes itself before it subscribes anything.
        destroyObject();
        return;
    }
    Instance = this;
    object().markPersistent();
    GameHasEnded = false;
    GamePlaying = false;
    CoinsTotal = store().getInt("CoinsTotal", 0);
    CoinsCollected = 0;
    // Running out of air and dying share EndGame; if both arrive in one run, the second finds
    // GameHasEnded set and does nothing.
    CoinControl::CollectCoin.subscribe(this, &GameManager::CoinCollected);
    Score = 0;
    HighScore = store().getInt("HighScore", 0);
    CountScore = false;
    count = 0;
    BubbleControl::OnSuffocate.subscribe(this, &GameManager::EndGame);
    PlayerControl::OnPlayerDead.subscribe(this, &GameManager::EndGame);
}

void GameManager::onFirstFrame() {
    soundOn = true;
    musicOn = true;
    // The member has the same name as its class, so the leading :: is needed to reach the type.
    // The result may be null, which both toggles check for.
    AudioManager = object().getComponent<::AudioManager>();
}

void GameManager::onDestroy() {
    // A duplicate is also destroyed through here, and must not clear the pointer to the manager
    // that stays.
    if (Instance == this) Instance = nullptr;
}

void GameManager::onFixedStep() {
    // The clock runs between runs too, so a run's first point may come before its tenth step.
    ++count;
    // StartGame leaves count alone: if it stands at 7 when a run begins, the third step scores,
    // and after a long wait in the menu the very first one does.
    if (count >= kScoreSteps && CountScore) {
        count = 0;
        setScore(engine::saturatingAdd(Score, 1));
    }
}

void GameManager::setScore(int score) {
    if (score == Score) return;
    Score = score;
    if (auto* t = engine::Trace::active()) t->record("score").integer("value", Score).end();
}

void GameManager::traceCoins() const {
    if (auto* t = engine::Trace::active())
        t->record("coins").integer("run", CoinsCollected).integer("total", CoinsTotal).end();
}

void GameManager::StartGame() {
    time().setTimeScale(1.0f);
    // Remembered before the count is cleared, so a trace record is written only for a real change
    // and shows the new value 0.
    const bool coinsChange = CoinsCollected != 0;
    CoinsCollected = 0;
    if (coinsChange) traceCoins();
    setScore(0);
    GameHasEnded = false;
    GamePlaying = true;
    CountScore = true;
    // Raised last, so that handlers find the score, coins and flags of the new run already in
    // place.
    OnGameStart.raise();
}

void GameManager::EndGame() {
    if (GameHasEnded) return;
    // Set before OnGameStop is raised, so a handler that leads back into EndGame returns at once.
    // Handlers still see CoinsTotal without this run's coins.
    GameHasEnded = true;
    GamePlaying = false;
    OnGameStop.raise();
    CoinsTotal = engine::saturatingAdd(CoinsTotal, CoinsCollected);
    store().setInt("CoinsTotal", CoinsTotal);
    if (CoinsCollected != 0) traceCoins();
    CountScore = false;
    // Strictly greater: with a high score of 100, a run of 101 is stored and gets the high score
    // screen, while a run of 100 gets the game over screen.
    if (Score > HighScore) {
        HighScore = Score;
        store().setInt("HighScore", HighScore);
        invoke("LoadHighScoreMenuG", restartDelay);
    } else {
        invoke("LoadGameOverMenuG", restartDelay);
    }
}

void GameManager::AbandonGame() {
    if (!GamePlaying) return;
    GameHasEnded = true; // a death behind the title screen cannot end it again
    GamePlaying = false;
    CountScore = false;
    OnGameStop.raise();
    // The coins were picked up and stay the player's; the score of an unfinished run is not a result.
    CoinsTotal = engine::saturatingAdd(CoinsTotal, CoinsCollected);
    store().setInt("CoinsTotal", CoinsTotal);
    if (CoinsCollected != 0) traceCoins();
}

void GameManager::LoadGameOverMenuG() {
    sendMessage(object(), "LoadGameOverMenu");
}

void GameManager::LoadHighScoreMenuG() {
    sendMessage(object(), "LoadHighScoreMenu");
}

void GameManager::CoinCollected() {
    CoinsCollected = engine::saturatingAdd(CoinsCollected, 1);
    traceCoins();
}

int GameManager::getCoinsTotal() {
    // The store, not the field, is the truth for the shops (the developer grant writes only the store).
    CoinsTotal = store().getInt("CoinsTotal", 0);
    return CoinsTotal;
}

void GameManager::setCoinsTotal(int i) {
    // Raised before the field changes, so handlers get old and new amounts as arguments and still
    // read the old one from CoinsTotal.
    OnCoinsChanged.raise(CoinsTotal, i);
    CoinsTotal = i;
    store().setInt("CoinsTotal", i);
    traceCoins();
}

void GameManager::Reset() {
    CoinsTotal = 0;
    CoinsCollected = 0;
    store().setInt("CoinsTotal", 0);
    HighScore = 0;
    store().setInt("HighScore", 0);
    setScore(0);
    traceCoins();
    soundOn = true;
    musicOn = true;
    // The toggles are set back above without calling AudioManager; handlers of this event run last
    // and read the restored defaults.
    OnReset.raise();
}

void GameManager::SetMusic() {
    musicOn = !musicOn;
    if (AudioManager != nullptr)
        AudioManager->SetMusic(musicOn);
    else
        engine::logOnce("the music toggle has no AudioManager next to the GameManager to switch");
}

void GameManager::SetSound() {
    soundOn = !soundOn;
    if (AudioManager != nullptr)
        AudioManager->SetSound(soundOn);
    else
        engine::logOnce("the sound toggle has no AudioManager next to the GameManager to switch");
}

void GameManager::onAppPause(bool paused) {
    // A paused app may be ended without another call, so the settings are saved now; resuming
    // needs nothing.
    if (paused) store().save();
}

void GameManager::ExitGame() {
    rt().requestQuit();
}
