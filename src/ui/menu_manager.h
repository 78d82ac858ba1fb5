// MenuManager: which panel is shown, the pause time scale and the in-run music level. Buttons call its
// operations; the game manager reaches it through the run-start event and the end-of-run messages.
#pragma once

#include "engine/behaviour.h"

class AudioManager;

class MenuManager : public engine::Behaviour {
public:
    static inline MenuManager* Instance = nullptr;
    static inline engine::Event<MenuManager> OnStartMenu{"MenuManager.OnStartMenu"};
    static inline engine::Event<MenuManager> OnPlay{"MenuManager.OnPlay"};
    static inline engine::Event<MenuManager> OnShopMenu{"MenuManager.OnShopMenu"};
    static inline engine::Event<MenuManager> OnResume{"MenuManager.OnResume"};

    engine::SceneObject* SkinShop = nullptr; // shown over the shop panel's leaf content
    // The question the settings panel's reset button asks first ("Reset all progress?"); its yes button
    // resets, its no button closes it. Optional scene content: without it the reset button asks nothing.
    engine::SceneObject* ResetQuestion = nullptr;
    // True from a run's play panel until the next start panel: which music the music toggle restarts.
    bool theme = false;

    void LoadStartMenu();
    void LoadPlayMenu();
    void LoadPauseMenu();
    void Resume();
    void LoadSettingsMenu();
    void UnloadSettingsMenu();
    void LoadStore();
    void UnloadStore();
    void LoadLeafShop();
    void LoadSkinShop();
    void LoadResetQuestion();
    void UnloadResetQuestion();
    void LoadGameOverMenu();
    void Replay();
    // Pauses a run that is under way and not paused yet (the application sent to the background, a phone
    // held upright): the player comes back to the pause screen, not to a run that went on (or ended) unseen.
    // A countdown in progress is ended; the next resume counts from 3 again.
    void PauseRun();

    static void describe(engine::TypeBuilder<MenuManager>& t);

protected:
    void onCreate() override;
    void onFirstFrame() override;
    void onAppPause(bool paused) override;
    void onDestroy() override;

private:
    void LoadHighScoreMenu();

    engine::SceneObject* PauseMenu = nullptr;
    engine::SceneObject* Countdown = nullptr;
    engine::SceneObject* StartMenu = nullptr;
    engine::SceneObject* PlayMenu = nullptr;
    engine::SceneObject* SettingsMenu = nullptr;
    engine::SceneObject* GameOverMenu = nullptr;
    engine::SceneObject* HighScoreMenu = nullptr;
    engine::SceneObject* ShopMenu = nullptr;
    bool loadStartMenu = false; // the settings panel hid the start panel and shows it again on close
    ::AudioManager* Audio = nullptr;
};
