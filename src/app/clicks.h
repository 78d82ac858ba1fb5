// Script clicks: finds the button a click command names and presses it as a finger would, at a point of
// the button that a press reaches through the UI's hit test. A press and a release go into the input of the
// next frame, so a recording of the session holds them and replays them.
#pragma once

#include "app/script.h"
#include "engine/runtime.h"

#include <optional>
#include <string>

class ClickQueue : public engine::System {
public:
    // Finds the button now and presses it in the next frame; the error says why it cannot.
    std::optional<std::string> queue(engine::Runtime& runtime, const ScriptCommand& command);
};

// Presses and releases, in the next frame, the one button the command names that a finger could reach.
// A fault when none is active, when every one it names is covered (naming them), or when a press
// reaches more than one (naming them: a name two answers share must not pick one of them).
std::optional<std::string> pressCommandButton(engine::Runtime& runtime, const ScriptCommand& command);
