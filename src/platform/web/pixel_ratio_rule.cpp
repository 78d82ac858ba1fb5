#include "platform/web/pixel_ratio_rule.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform {

PixelRatioRule::PixelRatioRule(double deviceRatio, const std::optional<std::string>& forced) {
    if (!(deviceRatio > 0.0) || !std::isfinite(deviceRatio)) deviceRatio = 1.0;
    ratio_ = std::min(deviceRatio, kCap);
    reason_ = deviceRatio > kCap ? "cap" : "device";
    // Later steps only go down from where the ratio starts.
    while (nextStep_ < static_cast<int>(std::size(kSteps)) && kSteps[nextStep_] >= ratio_)
        ++nextStep_;
    if (!forced) return;
    char* end = nullptr;
    const double value = std::strtod(forced->c_str(), &end);
    if (forced->empty() || end != forced->c_str() + forced->size() || !std::isfinite(value) ||
        value < kLowest || value > kHighest) {
        refused_ = "?dpr=" + *forced + " is not a ratio from 0.5 to 4";
        return;
    }
    ratio_ = value;
    forced_ = true;
    reason_ = "forced";
}

bool PixelRatioRule::frameShown(double seconds) {
    if (forced_ || nextStep_ >= static_cast<int>(std::size(kSteps))) return false;
    if (fresh_ || seconds >= kStall || !(seconds >= 0.0)) {
        // The time since an interruption, or a stall, says nothing of what a frame costs.
        interrupt();
        fresh_ = false;
        return false;
    }
    span_ += seconds;
    ++frames_;
    if (seconds >= kFrameBudget) ++missed_;
    if (span_ < kWindow) return false;
    lastShare_ = static_cast<double>(missed_) / frames_;
    const bool drop = lastShare_ >= kMissedShare;
    span_ = 0.0;
    frames_ = 0;
    missed_ = 0;
    if (!drop) return false;
    ratio_ = kSteps[nextStep_++];
    reason_ = "slow frames";
    fresh_ = true; // the change's own frames (pictures rasterised again) are not judged
    return true;
}

void PixelRatioRule::interrupt() {
    fresh_ = true;
    span_ = 0.0;
    frames_ = 0;
    missed_ = 0;
}

} // namespace platform
