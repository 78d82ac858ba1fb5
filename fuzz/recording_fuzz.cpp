// Recordings of input: any text reads as a recording or is refused with "FILE:LINE: reason".
#include "app/recording.h"
#include "fuzz_check.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Reads the bytes as a recording and checks either outcome: a refusal by the form of its message,
// an accepted recording by the values in its frames. A failed check aborts the process, so a
// return of 0 means they all held.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto read = readRecordingText(text, "fuzz.rec");
    if (const auto* err = std::get_if<std::string>(&read)) {
        fuzz::expectClearMessage(*err, "fuzz.rec:");
        return 0;
    }
    for (const RecordedFrame& f : std::get<Recording>(read).frames) {
        // Written as a negated range so that NaN, which fails both comparisons, is a fault too.
        if (!(f.seconds >= 0.0 && f.seconds <= 10.0)) fuzz::fault("a frame time out of range");
        if (f.touches < 0 || f.touches > 10) fuzz::fault("a touch count out of range");
        if (!std::isfinite(f.view.x) || !std::isfinite(f.view.y))
            fuzz::fault("a view size that is not finite");
        for (const auto& p : f.pointers) {
            if (!std::isfinite(p.position.x) || !std::isfinite(p.position.y))
                fuzz::fault("a press that is not finite");
        }
    }
    return 0;
}
