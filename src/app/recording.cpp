/*
 * Writes session input as JSON Lines and reads it back into a Recording. Recorder::open writes the
 * header, then Recorder::frame adds a line for each frame, leaving out a size or pause state that
 * has not changed since the last line. The reader checks each member before using it and leaves
 * absent ones at the RecordedFrame defaults that mean "unchanged". The member names are spelled
 * out separately on both sides and must stay the same. Write errors do not interrupt the session:
 * the first is kept and comes back from finish().
 */
#include "app/recording.h"

#include "engine/input_file.h"
#include "engine/json_text.h"
#include "engine/runtime.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <nlohmann/json.hpp>

namespace {
// The reader demands exactly this number, so raising it makes existing recordings unreadable.
constexpr int kFormatVersion = 1;
// Bounds both the sizes and the pointer coordinates, the latter in either direction from zero.
constexpr double kLargestView = 1.0e6; // pixels

// The value must be finite: "%g" prints infinities and NaN as words, which JSON does not have.
void appendDouble(std::string& out, double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v); // round-trips exactly
    out += buf;
}

// A size the recording repeats only when it changed: `"name":[w,h]`.
void appendSizeIfChanged(std::string& out, const char* name, engine::Vec2 size, engine::Vec2& last) {
    // last is the Recorder's own copy and starts at (0, 0), so the first frame writes any real
    // size.
    if (size.x == last.x && size.y == last.y) return;
    last = size;
    out += ",\"";
    out += name;
    out += "\":[";
    appendDouble(out, size.x);
    out += ',';
    appendDouble(out, size.y);
    out += ']';
}
} // namespace

std::variant<Recorder*, std::string> Recorder::open(const std::string& path, const RecordingHeader& header) {
    // "wb" empties an existing file, and binary mode keeps "\n" as a single byte on Windows.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return path + ": cannot be written";
    nlohmann::json h = {{"undertow", "recording"},
                        {"version", kFormatVersion},
                        {"seed", header.seed},
                        {"scene", header.scene},
                        {"dev", header.dev}};
    auto* recorder = new Recorder(f);
    // A failed header write does not fail open(); it shows in the result of finish(). The caller
    // owns the returned Recorder.
    recorder->put(h.dump() + "\n");
    return recorder;
}

Recorder::~Recorder() {
    finish();
}

// Needs an open file; frame() checks for that. error_ keeps the first failure, and EIO stands in
// when errno is 0, because 0 would read as success.
void Recorder::put(const std::string& text) {
    // Flushed: a crash keeps everything up to the frame before it.
    if ((std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fflush(file_) != 0) &&
        error_ == 0)
        error_ = errno != 0 ? errno : EIO;
}

int Recorder::finish() {
    // error_ is tested last, so the file is closed even after an earlier write has failed.
    if (file_ != nullptr && std::fclose(file_) != 0 && error_ == 0) error_ = errno != 0 ? errno : EIO;
    // Makes a second call harmless: the destructor calls finish() again, and it then just returns
    // the stored error.
    file_ = nullptr;
    return error_;
}

void Recorder::frame(const engine::Runtime& runtime, double seconds) {
    const engine::Input& in = runtime.input();
    // "dt" and "touch" are written for every frame because the reader requires both; the members
    // after them are optional. Reusing line_ keeps its memory from frame to frame.
    line_.assign("{\"dt\":");
    appendDouble(line_, seconds);
    line_ += ",\"touch\":" + std::to_string(in.touchCount());
    if (in.backPressed()) line_ += ",\"back\":true";
    if (runtime.applicationPaused() != paused_) {
        paused_ = runtime.applicationPaused();
        line_ += paused_ ? ",\"pause\":true" : ",\"pause\":false";
    }
    appendSizeIfChanged(line_, "view", runtime.viewSize(), view_);
    appendSizeIfChanged(line_, "out", runtime.outputSize(), output_);
    // A mouse press at (120, 45.5) gives ["d",120,45.5]; the same from finger 3 gives
    // ["d",120,45.5,3]. The reader tells the two apart by length alone.
    if (!in.pointerEvents().empty()) {
        line_ += ",\"ptr\":[";
        bool first = true;
        for (const engine::PointerEvent& e : in.pointerEvents()) {
            if (!first) line_ += ',';
            first = false;
            line_ += e.kind == engine::PointerEvent::Kind::Down ? "[\"d\"," : "[\"u\",";
            appendDouble(line_, e.position.x);
            line_ += ',';
            appendDouble(line_, e.position.y);
            // A finger's press carries its id (fingers press on their own); the mouse's has none.
            if (e.source == engine::TouchSource::Finger) line_ += ',' + std::to_string(e.id);
            line_ += ']';
        }
        line_ += ']';
    }
    line_ += "}\n";
    // After finish() the file is null and further frames are dropped.
    if (file_ != nullptr) put(line_);
}

// 256 MiB at 35 bytes a line is about 7.7 million frames, or some 35 hours at 60 frames a second.
std::variant<Recording, std::string> readRecording(const std::string& path) {
    // Some 35 bytes a frame: a day and more of play.
    constexpr std::size_t kLargestRecording = 256u << 20;
    std::string text;
    if (auto fault = engine::readInputFile(path, kLargestRecording, "recording", text))
        return path + ": " + fault->reason;
    return readRecordingText(text, path);
}

std::variant<Recording, std::string> readRecordingText(std::string_view text, const std::string& path) {
    Recording rec;
    bool haveHeader = false;
    int lineNo = 0;
    auto fault = [&](const std::string& why) { return path + ":" + std::to_string(lineNo) + ": " + why; };
    // A member of the wrong type is a fault of the file, not an exception.
    auto holds = [](const nlohmann::json& j, const char* key, bool (nlohmann::json::*is)() const noexcept) {
        // An absent member passes. contains() must come first, as operator[] on a const object
        // needs an existing key.
        return !j.contains(key) || (j[key].*is)();
    };
    std::size_t pos = 0;
    while (pos < text.size()) {
        // A last line without a newline gives npos, which min turns into the text's length; pos
        // then lands one past the end and the loop stops.
        const std::size_t eol = std::min(text.find('\n', pos), text.size());
        const std::string_view line = text.substr(pos, eol - pos);
        pos = eol + 1;
        ++lineNo;
        // Blank lines are skipped but counted, so the line numbers in faults match the file.
        if (line.empty()) continue;
        const engine::JsonText parsed = engine::parseJsonText(line);
        // A valid value that is not an object and plain bad JSON get the same message; another
        // reason from the parser is passed on.
        if (!parsed.ok() || !parsed.value.is_object())
            return fault(parsed.ok() || parsed.error == "not valid JSON" ? "not a JSON object"
                                                                         : parsed.error);
        const nlohmann::json& j = parsed.value;
        if (!haveHeader) {
            haveHeader = true;
            if (!j.contains("undertow") || j["undertow"] != "recording")
                return fault("not an undertow recording");
            if (!j.contains("version") || j["version"] != kFormatVersion)
                return fault("recording version " + (j.contains("version") ? j["version"].dump() : "(none)") +
                             " is not supported");
            // The JSON library types a whole number from 0 to 2^64 - 1 as unsigned, so -1, 1.5 and
            // larger numbers are refused.
            if (!j.contains("seed") || !j["seed"].is_number_unsigned())
                return fault("seed: expected a whole number");
            if (!holds(j, "scene", &nlohmann::json::is_string)) return fault("scene: expected a file name");
            if (!holds(j, "dev", &nlohmann::json::is_boolean)) return fault("dev: expected true or false");
            rec.header.seed = j["seed"].get<std::uint64_t>();
            // value() throws on a member of the wrong type, hence the two holds() checks before
            // it.
            rec.header.scene = j.value("scene", "");
            rec.header.dev = j.value("dev", false);
            continue;
        }
        RecordedFrame f;
        if (!j.contains("dt") || !j["dt"].is_number() || !(j["dt"].get<double>() >= 0.0) ||
            j["dt"].get<double>() > 10.0)
            return fault("dt: expected seconds from 0 to 10");
        f.seconds = j["dt"].get<double>();
        // Checked as long long before narrowing: 4294967297 would otherwise become 1 as an int and
        // pass.
        if (!j.contains("touch") || !j["touch"].is_number_integer() || j["touch"].get<long long>() < 0 ||
            j["touch"].get<long long>() > 10)
            return fault("touch: expected a whole number from 0 to 10");
        f.touches = j["touch"].get<int>();
        if (j.contains("back")) {
            if (!j["back"].is_boolean()) return fault("back: expected true or false");
            f.back = j["back"].get<bool>();
        }
        if (j.contains("pause")) {
            if (!j["pause"].is_boolean()) return fault("pause: expected true or false");
            // Stays -1 when the member is absent, which the replay takes as no change.
            f.pause = j["pause"].get<bool>() ? 1 : 0;
        }
        // Coordinates stay far inside float's range, so nothing downstream meets an infinity.
        auto pixels = [](const nlohmann::json& v) {
            return v.is_number() && std::fabs(v.get<double>()) <= kLargestView;
        };
        if (j.contains("view")) {
            const auto& v = j["view"];
            // The array and length tests guard the indexing. A side below 1 is refused, which
            // keeps (0, 0) free to mean "unchanged".
            if (!v.is_array() || v.size() != 2 || !pixels(v[0]) || !pixels(v[1]) || v[0].get<double>() < 1 ||
                v[1].get<double>() < 1)
                return fault("view: expected [width, height]");
            f.view = {v[0].get<float>(), v[1].get<float>()};
        }
        if (j.contains("out")) {
            const auto& v = j["out"];
            if (!v.is_array() || v.size() != 2 || !pixels(v[0]) || !pixels(v[1]) || v[0].get<double>() < 1 ||
                v[1].get<double>() < 1)
                return fault("out: expected [width, height]");
            f.output = {v[0].get<float>(), v[1].get<float>()};
        }
        if (j.contains("ptr")) {
            if (!j["ptr"].is_array()) return fault("ptr: expected a list of presses");
            for (const auto& p : j["ptr"]) {
                // The order matters: p[0] to p[2] are read only once the length is known to be 3
                // or 4, and p[3] only when it is 4.
                if (!p.is_array() || (p.size() != 3 && p.size() != 4) || !p[0].is_string() || !pixels(p[1]) ||
                    !pixels(p[2]) || (p[0] != "d" && p[0] != "u") ||
                    (p.size() == 4 && !p[3].is_number_integer()))
                    return fault(
                        "ptr: expected [\"d\" or \"u\", x, y] or, for a finger, [\"d\" or \"u\", x, y, id]");
                engine::PointerEvent e{p[0] == "d" ? engine::PointerEvent::Kind::Down
                                                   : engine::PointerEvent::Kind::Up,
                                       {p[1].get<float>(), p[2].get<float>()}};
                if (p.size() == 4) {
                    e.source = engine::TouchSource::Finger;
                    e.id = p[3].get<std::int64_t>();
                }
                f.pointers.push_back(e);
            }
        }
        rec.frames.push_back(std::move(f));
    }
    if (!haveHeader) return path + ":1: empty recording";
    // A header with no frames after it is a valid recording.
    return rec;
}
