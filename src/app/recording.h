// Records the input of a session (windowed or headless) so that it can be played back headless to the
// same trace. One JSON object a line: a header, then one line per frame with the frame's real seconds
// and what the input was at its start.
#pragma once

#include "engine/input.h"
#include "engine/math.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {
class Runtime;
}

struct RecordingHeader {
    std::uint64_t seed = 1;
    std::string scene; // the scene file given with --scene, empty for the loading scene
    bool dev = false;
};

struct RecordedFrame {
    double seconds = 0.0;
    int touches = 0;
    bool back = false;
    int pause = -1;                  // -1: unchanged, 0: resumed, 1: paused before this frame
    engine::Vec2 view{0.0f, 0.0f};   // (0, 0): unchanged
    engine::Vec2 output{0.0f, 0.0f}; // the whole output around the view; (0, 0): unchanged
    std::vector<engine::PointerEvent> pointers;
};

class Recorder {
public:
    // Opens the file; the error names it when that fails.
    static std::variant<Recorder*, std::string> open(const std::string& path, const RecordingHeader& header);
    ~Recorder();
    // Called before each frame, after the platform fed the input for it.
    void frame(const engine::Runtime& runtime, double seconds);
    // Closes the file; the error number of the first write that failed (a full disk), or 0.
    int finish();

private:
    explicit Recorder(std::FILE* file) : file_(file) {}
    void put(const std::string& text);
    std::FILE* file_;
    int error_ = 0;
    std::string line_;
    bool paused_ = false;
    engine::Vec2 view_{0.0f, 0.0f};
    engine::Vec2 output_{0.0f, 0.0f};
};

struct Recording {
    RecordingHeader header;
    std::vector<RecordedFrame> frames;
};

// Reads a whole recording; the error reads "FILE:LINE: reason".
std::variant<Recording, std::string> readRecording(const std::string& path);
// The same from the text of a recording; path only names it in errors.
std::variant<Recording, std::string> readRecordingText(std::string_view text, const std::string& path);
