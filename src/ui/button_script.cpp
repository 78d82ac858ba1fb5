/*
 * Turns a click into a call of the operation whose registered name equals MethodName. describe
 * registers the names, the first frame finds the managers and adds the click listener, and Method
 * then invokes the operation and plays the sound. The actions hold almost no logic: they hand over
 * to the menu manager, the game manager or, for Exit, the runtime.
 */
#include "ui/button_script.h"

#include "audio/audio_manager.h"
#include "core/game_manager.h"
#include "engine/find.h"
#include "ui/menu_manager.h"

void ButtonScript::describe(engine::TypeBuilder<ButtonScript>& t) {
    // These strings are what MethodName is matched against, so after renaming one, a scene button
    // that still carries the old name fails the check below.
    t.field("MethodName", &ButtonScript::MethodName)
        .op("LoadPauseMenu", &ButtonScript::LoadPauseMenu)
        .op("Resume", &ButtonScript::Resume)
        .op("LoadStartMenu", &ButtonScript::LoadStartMenu)
        .op("LoadSettingsMenu", &ButtonScript::LoadSettingsMenu)
        .op("UnloadSettingsMenu", &ButtonScript::UnloadSettingsMenu)
        .op("LoadPlayMenu", &ButtonScript::LoadPlayMenu)
        .op("LoadStore", &ButtonScript::LoadStore)
        .op("UnloadStore", &ButtonScript::UnloadStore)
        .op("ResetGame", &ButtonScript::ResetGame)
        .op("LoadLeafShop", &ButtonScript::LoadLeafShop)
        .op("LoadSkinShop", &ButtonScript::LoadSkinShop)
        .op("SetMusic", &ButtonScript::SetMusic)
        .op("SetSound", &ButtonScript::SetSound)
        .op("Exit", &ButtonScript::Exit)
        .check([](const ButtonScript& b, engine::Validation& v) {
            v.requireComponent<engine::Button>(b.object(), "Button", "the button it listens to");
            // A misspelt action would only make the button click and do nothing: say so at load.
            if (b.type()->findOperation(b.MethodName) == nullptr)
                v.fail("MethodName \"" + b.MethodName + "\" is not an action of ButtonScript");
        });
}

void ButtonScript::onFirstFrame() {
    button = object().getComponent<engine::Button>();
    MenuManager = findObjectOfType<::MenuManager>();
    GameManager = findObjectOfType<::GameManager>();
    Audio = findObjectOfType<::AudioManager>();
    // Added last, so no click can reach Method before the lookups above have run.
    action = button->addListener(*this, [this] { Method(); });
}

void ButtonScript::Method() {
    invoke(MethodName, 0.0f);
    Audio->Play("buttonClick");
}

void ButtonScript::LoadPauseMenu() {
    // Outside a run the click is ignored, as pausing would set the time scale to 0 with no run to
    // resume. Method still plays the sound.
    if (GameManager->GamePlaying) MenuManager->LoadPauseMenu();
}

void ButtonScript::Resume() {
    MenuManager->Resume();
}
void ButtonScript::LoadStartMenu() {
    MenuManager->LoadStartMenu();
}
void ButtonScript::LoadSettingsMenu() {
    MenuManager->LoadSettingsMenu();
}
void ButtonScript::UnloadSettingsMenu() {
    MenuManager->UnloadSettingsMenu();
}
void ButtonScript::LoadPlayMenu() {
    // Goes to the game manager, not the menu manager: the play panel is opened by
    // MenuManager::LoadPlayMenu, which listens to GameManager::OnGameStart.
    GameManager->StartGame();
}
void ButtonScript::LoadStore() {
    MenuManager->LoadStore();
}
void ButtonScript::UnloadStore() {
    MenuManager->UnloadStore();
}
void ButtonScript::ResetGame() {
    // Resets at once; the question beforehand is a separate operation,
    // MenuManager::LoadResetQuestion.
    GameManager->Reset();
}
void ButtonScript::LoadLeafShop() {
    // Only hides the skin shop lying over the leaf content; the shop panel itself must already be
    // open through LoadStore.
    MenuManager->LoadLeafShop();
}
void ButtonScript::LoadSkinShop() {
    MenuManager->LoadSkinShop();
}
void ButtonScript::SetMusic() {
    GameManager->SetMusic();
}
void ButtonScript::SetSound() {
    GameManager->SetSound();
}
void ButtonScript::Exit() {
    rt().requestQuit();
}
