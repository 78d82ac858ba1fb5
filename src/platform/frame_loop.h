// The platform's frame loop: it calls `frame` once per displayed frame until `frame` returns false. On the
// desktop that is a plain loop and the call returns; in a browser each call is one animation frame, the
// page keeps running after main() has handed the loop over, and the call never returns (so whatever the
// caller keeps on its stack lives on).
#pragma once

#include <functional>

namespace platform {

void runFrameLoop(std::function<bool()> frame);

} // namespace platform
