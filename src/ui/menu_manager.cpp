#include "ui/menu_manager.h"

#include "audio/audio_manager.h"
#include "core/game_manager.h"
#include "engine/find.h"
#include "world/scene_admin.h"

namespace {
constexpr float kThemeVolume = 0.3f;       // the in-run music at its normal level
constexpr float kThemeVolumeQuiet = 0.05f; // under the pause and end-of-run panels

// The panels are scene content; a missing one has been reported once and is left alone.
void show(engine::SceneObject* panel, bool visible) {
    if (panel != nullptr) panel->setActive(visible);
}
} // namespace

void MenuManager::describe(engine::TypeBuilder<MenuManager>& t) {
    t.field("SkinShop", &MenuManager::SkinShop)
        .field("ResetQuestion", &MenuManager::ResetQuestion)
        .op("LoadStartMenu", &MenuManager::LoadStartMenu)
        .op("LoadPlayMenu", &MenuManager::LoadPlayMenu)
        .op("LoadPauseMenu", &MenuManager::LoadPauseMenu)
        .op("Resume", &MenuManager::Resume)
        .op("LoadSettingsMenu", &MenuManager::LoadSettingsMenu)
        .op("UnloadSettingsMenu", &MenuManager::UnloadSettingsMenu)
        .op("LoadStore", &MenuManager::LoadStore)
        .op("UnloadStore", &MenuManager::UnloadStore)
        .op("LoadLeafShop", &MenuManager::LoadLeafShop)
        .op("LoadSkinShop", &MenuManager::LoadSkinShop)
        .op("LoadResetQuestion", &MenuManager::LoadResetQuestion)
        .op("UnloadResetQuestion", &MenuManager::UnloadResetQuestion)
        .op("LoadGameOverMenu", &MenuManager::LoadGameOverMenu)
        .op("LoadHighScoreMenu", &MenuManager::LoadHighScoreMenu)
        .op("Replay", &MenuManager::Replay)
        .check([](const MenuManager& m, engine::Validation& v) {
            if (m.SkinShop == nullptr) v.fail("SkinShop must name the skin shop panel");
        });
}

void MenuManager::onCreate() {
    if (Instance != nullptr && Instance != this) {
        // A second manager object (a scene loaded again) removes itself before it subscribes anything.
        destroyObject();
        return;
    }
    Instance = this;
    object().markPersistent();
    GameManager::OnGameStart.subscribe(this, &MenuManager::LoadPlayMenu);
    theme = false;
}

void MenuManager::onDestroy() {
    if (Instance == this) Instance = nullptr;
}

void MenuManager::onFirstFrame() {
    auto find = [](const char* tag) {
        engine::SceneObject* panel = findWithTag(tag);
        if (panel == nullptr)
            engine::logLine(std::string("MenuManager: the scene has no active panel tagged \"") + tag + "\"");
        else
            panel->setTracedPanel(true);
        return panel;
    };
    PauseMenu = find("PauseMenu");
    Countdown = find("Countdown");
    StartMenu = find("StartMenu");
    PlayMenu = find("PlayMenu");
    SettingsMenu = find("SettingsMenu");
    GameOverMenu = find("GameOverMenu");
    HighScoreMenu = find("HighScoreMenu");
    ShopMenu = find("ShopMenu");
    if (SkinShop != nullptr) SkinShop->setTracedPanel(true);
    if (ResetQuestion != nullptr) ResetQuestion->setTracedPanel(true);
    Audio = findObjectOfType<::AudioManager>();
    LoadStartMenu();
    loadStartMenu = false;
}

void MenuManager::LoadStartMenu() {
    // Home from the pause screen leaves the run: nothing of it may go on behind the title screen.
    if (GameManager::Instance != nullptr) GameManager::Instance->AbandonGame();
    OnStartMenu.raise();
    time().setTimeScale(1.0f);
    show(PauseMenu, false);
    show(Countdown, false);
    show(StartMenu, true);
    show(PlayMenu, false);
    show(SettingsMenu, false);
    show(GameOverMenu, false);
    show(HighScoreMenu, false);
    show(ShopMenu, false);
    sendMessage(object(), "PlayTitle");
    Audio->SetVolume("Theme", kThemeVolume);
    Audio->StopScoreCounter();
    theme = false;
}

void MenuManager::LoadPlayMenu() {
    OnPlay.raise();
    show(PauseMenu, false);
    show(Countdown, false);
    show(StartMenu, false);
    show(PlayMenu, true);
    show(SettingsMenu, false);
    show(GameOverMenu, false);
    show(HighScoreMenu, false);
    show(ShopMenu, false);
    theme = true;
}

void MenuManager::LoadPauseMenu() {
    // A pause during the 3-2-1 ends that count: hiding its label stops the routine before it lets the run
    // go on behind the pause panel, and the next resume counts from 3 again.
    if (Countdown != nullptr && Countdown->activeSelf()) {
        show(Countdown, false);
        if (Countdown->childCount() > 0) Countdown->child(0)->setActive(false);
    }
    time().setTimeScale(0.0f);
    show(PauseMenu, true);
    Audio->SetVolume("Theme", kThemeVolumeQuiet);
}

void MenuManager::Resume() {
    show(PauseMenu, false);
    show(Countdown, true);
    // The countdown's routine can only start on an active label, so the event comes last.
    if (Countdown != nullptr && Countdown->childCount() > 0) Countdown->child(0)->setActive(true);
    OnResume.raise();
}

void MenuManager::LoadSettingsMenu() {
    store().save();
    if (StartMenu != nullptr && StartMenu->activeSelf()) {
        loadStartMenu = true;
        show(StartMenu, false);
    }
    show(ResetQuestion, false); // the settings open without a question left from the last time
    show(SettingsMenu, true);
}

void MenuManager::UnloadSettingsMenu() {
    if (loadStartMenu) {
        show(StartMenu, true);
        loadStartMenu = false;
    }
    show(SettingsMenu, false);
}

void MenuManager::LoadResetQuestion() {
    if (ResetQuestion == nullptr) {
        engine::logOnce("MenuManager: the scene has no ResetQuestion for the reset button to show");
        return;
    }
    show(ResetQuestion, true);
}

void MenuManager::UnloadResetQuestion() {
    show(ResetQuestion, false);
}

void MenuManager::LoadStore() {
    show(StartMenu, false);
    show(ShopMenu, true);
    show(SkinShop, false);
    OnShopMenu.raise();
}

void MenuManager::UnloadStore() {
    show(ShopMenu, false);
    show(StartMenu, true);
}

void MenuManager::LoadLeafShop() {
    show(SkinShop, false);
}

void MenuManager::LoadSkinShop() {
    show(SkinShop, true);
}

void MenuManager::LoadGameOverMenu() {
    show(PlayMenu, false);
    show(GameOverMenu, true);
    sendMessage(object(), "PlayGameOver");
    Audio->SetVolume("Theme", kThemeVolumeQuiet);
    Audio->playScoreCounter = true;
}

void MenuManager::LoadHighScoreMenu() {
    show(PlayMenu, false);
    show(HighScoreMenu, true);
    Audio->SetVolume("Theme", kThemeVolumeQuiet);
    sendMessage(object(), "PlayHighscore");
    Audio->playScoreCounter = true;
}

void MenuManager::Replay() {
    if (auto* admin = findObjectOfType<SceneAdmin>()) admin->ResetScenes();
    // The swimmer is not put back: the next run goes on from where it lies.
    sendMessage(object(), "StartGame");
}

void MenuManager::onAppPause(bool paused) {
    if (paused) PauseRun();
}

void MenuManager::PauseRun() {
    if (GameManager::Instance == nullptr || !GameManager::Instance->GamePlaying) return;
    if (PauseMenu == nullptr || PauseMenu->activeSelf()) return;
    LoadPauseMenu();
}
