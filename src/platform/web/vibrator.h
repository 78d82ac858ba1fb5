// The swimmer's death buzzes a phone that has a vibrator, once the player has touched the page (a
// browser allows no buzz before).
#pragma once

namespace engine {
class Runtime;
}

namespace platform {

void connectVibrator(engine::Runtime& runtime);

} // namespace platform
