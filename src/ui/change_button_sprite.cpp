/*
 * Flips a toggle's picture between two sprites, with the image's current sprite as the only state.
 * ChangeImage compares that sprite with onSprite to pick the next one, and a game reset forces the
 * on sprite; both write through SetImage.
 */
#include "ui/change_button_sprite.h"

#include "core/game_manager.h"
#include "engine/draw/sprite_renderer.h"
#include "engine/scene_file.h"
#include "engine/ui/image.h"

void ChangeButtonSprite::describe(engine::TypeBuilder<ChangeButtonSprite>& t) {
    t.field("onSprite", &ChangeButtonSprite::onSprite)
        .field("offSprite", &ChangeButtonSprite::offSprite)
        .field("button", &ChangeButtonSprite::button)
        .op("ChangeImage", &ChangeButtonSprite::ChangeImage)
        .check([](const ChangeButtonSprite& c, engine::Validation& v) {
            if (c.onSprite == nullptr || c.offSprite == nullptr)
                v.fail("onSprite and offSprite must both be set");
            // Tested before the component check, which dereferences the button to reach its
            // object.
            if (c.button == nullptr)
                v.fail("button must name the toggle's button");
            else
                v.requireComponent<engine::Image>(c.button->object(), "Image",
                                                  "the picture the toggle flips");
        });
}

void ChangeButtonSprite::onFirstFrame() {
    GameManager::OnReset.subscribe(this, &ChangeButtonSprite::Reset);
}

void ChangeButtonSprite::SetImage(bool on) {
    // No null test here: button and its image are what describe's check requires.
    button->image()->sprite = on ? onSprite : offSprite;
}

void ChangeButtonSprite::ChangeImage() {
    // Anything but the on sprite (the off sprite or a stray one) flips to on.
    SetImage(button->image()->sprite != onSprite);
}

void ChangeButtonSprite::Reset() {
    SetImage(true);
}
