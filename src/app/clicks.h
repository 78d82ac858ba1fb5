// Script clicks: finds the button a click command names and presses it as a finger would, at a point of
// the button that a press reaches through the UI's hit test. A press and a release go into the input of the
// next frame, so a recording of the session holds them and replays them.
#pragma once

#include <optional>
#include <string>

#include "app/script.h"
#include "engine/runtime.h"

namespace engine {
class Button;
}

class ClickQueue : public engine::System {
public:
    // Finds the button now and presses it in the next frame; the error says why it cannot (none shown,
    // or hidden under another widget everywhere).
    std::optional<std::string> queue(engine::Runtime& runtime, const ScriptCommand& command);
};

// The first button in scene order, active in the hierarchy, that a click command names (null: none).
engine::Button* findCommandButton(const engine::Runtime& runtime, const ScriptCommand& command);
// Presses and releases the button in the next frame at a point a press reaches; false when no point of it
// does (it is covered).
bool pressButton(engine::Runtime& runtime, const engine::Button& button);
