// SkinSelectedUI: a skin's select button. A click asks the catalogue to select its skin; its picture is
// opaque while its skin is the one shown and transparent (still clickable) otherwise.
#pragma once

#include "engine/behaviour.h"
#include "engine/ui/button.h"

namespace engine {
class Image;
}

class SkinSelectedUI : public engine::Behaviour {
public:
    using SkinButtonPressDelegate = engine::Event<SkinSelectedUI, int>; // (index)
    static inline SkinButtonPressDelegate OnSkinButtonPress{"SkinSelectedUI.OnSkinButtonPress"};

    int index = 0; // the skin this button selects, 0 to 8

    void SelectSkin();
    void ShowImage(int ind);

    static void describe(engine::TypeBuilder<SkinSelectedUI>& t);

protected:
    void onCreate() override;

private:
    engine::Button* button = nullptr;
    engine::Button::ListenerId action = 0;
    engine::Image* Image = nullptr;
};
