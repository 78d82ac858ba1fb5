// LoadScene: the loading screen. After one real second it loads "MainScene" in the background and fills
// its bar with the progress; the main scene replaces the loading scene when it is ready.
#pragma once

#include "engine/behaviour.h"
#include "engine/ui/image.h"

class LoadScene : public engine::Behaviour {
public:
    static constexpr const char* kMainScene = "MainScene";

    engine::Image* loadingBar = nullptr; // its fill amount shows the progress

    static void describe(engine::TypeBuilder<LoadScene>& t);

protected:
    void onCreate() override;

private:
    engine::Routine Loading();
};
