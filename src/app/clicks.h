// Script clicks: finds the button a click command names and clicks it in the input pass of the next
// frame, as a finger would.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/script.h"
#include "engine/runtime.h"

namespace engine {
class Button;
}

class ClickQueue : public engine::System {
public:
    // Finds the button now; the error says why there is none.
    std::optional<std::string> queue(engine::Runtime& runtime, const ScriptCommand& command);
    void input(engine::Runtime& runtime) override;
    void forget(engine::Component& component) override;

private:
    std::vector<engine::Button*> due_;
};

// The first button in scene order, active in the hierarchy, that a click command names (null: none).
engine::Button* findCommandButton(const engine::Runtime& runtime, const ScriptCommand& command);
