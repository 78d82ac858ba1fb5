// GameManager runs the runs: starts them, counts the score, ends them once, banks the coins, keeps the
// high score, and after a short delay asks the menus for the end-of-run screen. It also keeps the music
// and sound toggles and resets all progress.
#pragma once

#include "engine/behaviour.h"

class AudioManager;

class GameManager : public engine::Behaviour {
public:
    static inline GameManager* Instance = nullptr;

    static inline engine::Event<GameManager> OnGameStart{"GameManager.OnGameStart"};
    static inline engine::Event<GameManager> OnGameStop{"GameManager.OnGameStop"};
    static inline engine::Event<GameManager> OnReset{"GameManager.OnReset"};
    using OnCoinsChangedD = engine::Event<GameManager, int, int>; // (coinsOld, coinsNew)
    static inline OnCoinsChangedD OnCoinsChanged{"GameManager.OnCoinsChanged"};

    static constexpr int kScoreSteps = 10; // fixed steps per score point

    bool GamePlaying = false;
    float PlayerSpeed = 0.0f;    // units per second; copied into the swimmer's nominal speed
    float ScrollingSpeed = 0.0f; // units per second along x, negative: the world moves left
    float restartDelay = 1.0f;   // scaled seconds from the end of a run to its end-of-run screen
    int CoinsTotal = 0;
    int CoinsCollected = 0;
    int Score = 0;
    int HighScore = 0;

    void StartGame();
    void EndGame();
    // Leaves a run that is under way without a result (home from the pause screen): the world stops,
    // the coins picked up are banked, the score is no high score and no end-of-run screen follows.
    void AbandonGame();
    void CoinCollected();
    int getCoinsTotal();
    void setCoinsTotal(int i);
    void Reset();
    void SetMusic();
    void SetSound();
    bool GetSoundOn() const { return soundOn; }
    bool GetMusicOn() const { return musicOn; }
    void ExitGame();

    static void describe(engine::TypeBuilder<GameManager>& t);

protected:
    void onCreate() override;
    void onFirstFrame() override;
    void onFixedStep() override;
    void onAppPause(bool paused) override;
    void onDestroy() override;

private:
    void LoadGameOverMenuG();
    void LoadHighScoreMenuG();
    void setScore(int score);
    void traceCoins() const;

    bool GameHasEnded = false;
    bool CountScore = false;
    int count = 0;
    ::AudioManager* AudioManager = nullptr;
    bool soundOn = false;
    bool musicOn = false;
};
