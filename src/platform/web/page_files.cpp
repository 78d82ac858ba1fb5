// What the page says of the files it downloads after the game has started (page/packs.js): which are
// on their way, before main() runs, and each one's arrival or failure. The game's side of it is
// engine::LateFiles.
#include "engine/late_files.h"

#include <emscripten.h>

extern "C" {

EMSCRIPTEN_KEEPALIVE void undertowFileExpected(const char* path) {
    engine::lateFiles().expect(path);
}

EMSCRIPTEN_KEEPALIVE void undertowFileArrived(const char* path) {
    engine::lateFiles().arrived(path);
}

EMSCRIPTEN_KEEPALIVE void undertowFileFailed(const char* path, const char* reason) {
    engine::lateFiles().failed(path, reason);
}

} // extern "C"
