/*
 * Adds the five widget component types to the registry passed in, each under a name equal to its
 * class name.
 */
#include "engine/engine_types.h"
#include "engine/ui_button.h"
#include "engine/ui_canvas.h"
#include "engine/ui_image.h"
#include "engine/ui_rect.h"
#include "engine/ui_text.h"

namespace engine {

void registerWidgetTypes(TypeRegistry& registry) {
    registry.add<Canvas>("Canvas");
    registry.add<UiRect>("UiRect");
    registry.add<Image>("Image");
    registry.add<Text>("Text");
    registry.add<Button>("Button");
}

} // namespace engine
