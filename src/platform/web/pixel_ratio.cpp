#include "platform/web/pixel_ratio.h"

#include "engine/log.h"
#include "engine/printable.h"
#include "engine/trace.h"
#include "platform/host.h"
#include "platform/web/pixel_ratio_rule.h"

#include <cstdint>
#include <cstdlib>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

// The page's side: pixel_ratio.js.
extern "C" {
char* undertow_readForcedRatio(); // the page's ?dpr= value as written (malloc'd), or null when it has none
void undertow_setPageRatio(double ratio);
double undertow_deviceRatio();
}

namespace platform {
namespace {

std::unique_ptr<PixelRatioRule> gRule;

void say(double was) {
    if (engine::Trace* trace = engine::Trace::active()) {
        trace->record("pixels")
            .num("ratio", gRule->ratio())
            .num("was", was)
            .num("device", undertow_deviceRatio())
            .str("why", gRule->reason())
            .end();
    }
    std::ostringstream line;
    line << "drawing at " << gRule->ratio() << " pixels a CSS pixel (" << gRule->reason();
    if (gRule->reason() == "slow frames")
        line << ": " << static_cast<int>(gRule->missedShare() * 100.0 + 0.5)
             << " % of two seconds' frames took " << static_cast<int>(PixelRatioRule::kFrameBudget * 1000.0)
             << " ms or more";
    line << ")";
    engine::logLine(line.str());
}

} // namespace

void choosePixelRatio() {
    std::optional<std::string> forced;
    if (char* text = undertow_readForcedRatio()) {
        forced = text;
        std::free(text);
    }
    gRule = std::make_unique<PixelRatioRule>(undertow_deviceRatio(), forced);
    if (!gRule->refused().empty()) engine::logLine("page: ignoring " + engine::printable(gRule->refused()));
    undertow_setPageRatio(gRule->ratio());
}

void pixelRatioFrame(HostWindow* window, bool paused) {
    static double last = 0.0;
    static std::uint64_t shown = 0;
    static std::string firstScene;
    if (gRule == nullptr || window == nullptr) return;
    if (firstScene.empty()) {
        if (window->framesShown() == 0) return;
        firstScene = window->sceneShown();
        say(gRule->ratio());
    }
    // SDL's software renderer draws a CSS pixel a pixel whatever the ratio: a lower one saves it
    // nothing, and would leave it a buffer larger than what it fills.
    if (!window->accelerated()) return;
    const double now = emscripten_get_now();
    const bool wasShown = window->framesShown() != shown;
    shown = window->framesShown();
    const double seconds = (now - last) / 1000.0;
    last = now;
    // Frames are judged from the start screen on: the loading screen's frames carry the load's pieces.
    // Frames held back while pictures are rasterised, and a paused game, say nothing of a frame's cost.
    if (!wasShown || paused || window->sceneShown() == firstScene) {
        gRule->interrupt();
        return;
    }
    const double was = gRule->ratio();
    if (!gRule->frameShown(seconds)) return;
    undertow_setPageRatio(gRule->ratio());
    window->remakeDrawingBuffer();
    say(was);
}

} // namespace platform
