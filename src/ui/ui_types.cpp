/*
 * Ties UI component classes to the string names under which the given registry holds them. It
 * keeps no state of its own and does nothing until registerUiTypes is called with a registry.
 */
#include "core/game_types.h"
#include "ui/air_hint.h"
#include "ui/button_script.h"
#include "ui/camera_position.h"
#include "ui/change_button_sprite.h"
#include "ui/countdown_control.h"
#include "ui/givememoney.h"
#include "ui/load_scene.h"
#include "ui/menu_manager.h"
#include "ui/screen_effects.h"
#include "ui/text_labels.h"
#include "ui/text_rise_number.h"
#include "ui/turn_phone_hint.h"

// Each name is a literal written by hand, so renaming a class leaves its registered name as it was
// until the string is changed too.
void registerUiTypes(engine::TypeRegistry& registry) {
    registry.add<MenuManager>("MenuManager");
    registry.add<ButtonScript>("ButtonScript");
    registry.add<ChangeButtonSprite>("ChangeButtonSprite");
    registry.add<CountdownControl>("CountdownControl");
    registry.add<ChangeColor>("ChangeColor");
    registry.add<transparencyShift>("transparencyShift");
    registry.add<TextScore>("TextScore");
    registry.add<TextCoins>("TextCoins");
    registry.add<TextCoins2>("TextCoins2");
    registry.add<TextHighScore>("TextHighScore");
    registry.add<TextRiseNumber>("TextRiseNumber");
    registry.add<LoadScene>("LoadScene");
    registry.add<CameraPosition>("CameraPosition");
    registry.add<GIVEMEMONEY>("GIVEMEMONEY");
    registry.add<TurnPhoneHint>("TurnPhoneHint");
    registry.add<AirHint>("AirHint");
}
