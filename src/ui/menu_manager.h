// MenuManager: which panel is shown, the pause time scale and the in-run music level.
#pragma once

#include "engine/behaviour.h"

class MenuManager : public engine::Behaviour {
public:
    static inline MenuManager* Instance = nullptr;
    static inline engine::Event<MenuManager> OnStartMenu{"MenuManager.OnStartMenu"};
    static inline engine::Event<MenuManager> OnPlay{"MenuManager.OnPlay"};
    static inline engine::Event<MenuManager> OnShopMenu{"MenuManager.OnShopMenu"};
    static inline engine::Event<MenuManager> OnResume{"MenuManager.OnResume"};

    bool theme = false;
};
