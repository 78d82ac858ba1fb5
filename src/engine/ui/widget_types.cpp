/*
 * Enters the canvas, rectangle, image, text and button components in the given type registry, each
 * under its own class name.
 */
#include "engine/engine_types.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect.h"
#include "engine/ui/text.h"

namespace engine {

void registerWidgetTypes(TypeRegistry& registry) {
    registry.add<Canvas>("Canvas");
    registry.add<UiRect>("UiRect");
    registry.add<Image>("Image");
    registry.add<Text>("Text");
    registry.add<Button>("Button");
}

} // namespace engine
