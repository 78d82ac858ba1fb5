// ChangeButtonSprite: the picture of a music or sound toggle, flipped between its on and off sprites by
// clicks and put back to on when the game is reset.
#pragma once

#include "engine/assets.h"
#include "engine/behaviour.h"
#include "engine/ui/button.h"

class ChangeButtonSprite : public engine::Behaviour {
public:
    engine::Sprite onSprite = nullptr;
    engine::Sprite offSprite = nullptr;
    engine::Button* button = nullptr; // the toggle whose image shows the picture

    void SetImage(bool on);
    // The click target the scene binds on the toggle.
    void ChangeImage();

    static void describe(engine::TypeBuilder<ChangeButtonSprite>& t);

protected:
    void onFirstFrame() override;

private:
    void Reset();
};
