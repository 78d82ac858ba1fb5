/*
 * Gives the runtime a callback that rounds seconds to whole milliseconds for the page, so 0.0296
 * becomes 30.
 */
#include "platform/web/vibrator.h"

#include "engine/runtime.h"

#include <cmath>

// The page's side: page_calls.js.
extern "C" void undertow_vibrate(int milliseconds);

namespace platform {

void connectVibrator(engine::Runtime& runtime) {
    runtime.setVibrator(
        [](double seconds) { undertow_vibrate(static_cast<int>(std::lround(seconds * 1000.0))); });
}

} // namespace platform
