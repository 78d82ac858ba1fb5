// ButtonScript: the one behaviour of every menu button. A click plays the button sound and runs the
// action `MethodName` names, through a zero-delay call so it also runs while the time scale is 0.
#pragma once

#include "engine/behaviour.h"
#include "engine/ui/button.h"

#include <string>

class AudioManager;
class GameManager;
class MenuManager;

class ButtonScript : public engine::Behaviour {
public:
    std::string MethodName; // the exact name of one of the actions below

    void UnloadSettingsMenu();

    static void describe(engine::TypeBuilder<ButtonScript>& t);

protected:
    void onFirstFrame() override;

private:
    void Method();

    void LoadPauseMenu();
    void Resume();
    void LoadStartMenu();
    void LoadSettingsMenu();
    void LoadPlayMenu();
    void LoadStore();
    void UnloadStore();
    void ResetGame();
    void LoadLeafShop();
    void LoadSkinShop();
    void SetMusic();
    void SetSound();
    void Exit();

    ::MenuManager* MenuManager = nullptr;
    ::GameManager* GameManager = nullptr;
    ::AudioManager* Audio = nullptr;
    engine::Button* button = nullptr;
    engine::Button::ListenerId action = 0;
};
