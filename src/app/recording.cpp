#include "app/recording.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/runtime.h"

namespace {
constexpr int kFormatVersion = 1;

void appendDouble(std::string& out, double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v); // round-trips exactly
    out += buf;
}
} // namespace

std::variant<Recorder*, std::string> Recorder::open(const std::string& path, const RecordingHeader& header) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return path + ": cannot be written";
    nlohmann::json h = {{"undertow", "recording"}, {"version", kFormatVersion}, {"seed", header.seed},
                        {"scene", header.scene}, {"dev", header.dev}};
    const std::string text = h.dump() + "\n";
    std::fwrite(text.data(), 1, text.size(), f);
    return new Recorder(f);
}

Recorder::~Recorder() {
    if (file_ != nullptr) std::fclose(file_);
}

void Recorder::frame(const engine::Runtime& runtime, double seconds) {
    const engine::Input& in = runtime.input();
    line_.assign("{\"dt\":");
    appendDouble(line_, seconds);
    line_ += ",\"touch\":" + std::to_string(in.touchCount());
    if (in.backPressed()) line_ += ",\"back\":true";
    if (runtime.applicationPaused() != paused_) {
        paused_ = runtime.applicationPaused();
        line_ += paused_ ? ",\"pause\":true" : ",\"pause\":false";
    }
    const engine::Vec2 view = runtime.viewSize();
    if (view.x != view_.x || view.y != view_.y) {
        view_ = view;
        line_ += ",\"view\":[";
        appendDouble(line_, view.x);
        line_ += ',';
        appendDouble(line_, view.y);
        line_ += ']';
    }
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
            line_ += ']';
        }
        line_ += ']';
    }
    line_ += "}\n";
    std::fwrite(line_.data(), 1, line_.size(), file_);
    // A crash keeps everything up to the frame before it.
    std::fflush(file_);
}

std::variant<Recording, std::string> readRecording(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return path + ": cannot be opened";
    Recording rec;
    std::string line;
    int lineNo = 0;
    auto fault = [&](const std::string& why) { return path + ":" + std::to_string(lineNo) + ": " + why; };
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty()) continue;
        const auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object()) return fault("not a JSON object");
        if (lineNo == 1) {
            if (j.value("undertow", "") != "recording") return fault("not an undertow recording");
            if (j.value("version", 0) != kFormatVersion)
                return fault("recording version " + j.value("version", nlohmann::json()).dump() + " is not supported");
            if (!j.contains("seed") || !j["seed"].is_number_unsigned()) return fault("seed: expected a whole number");
            rec.header.seed = j["seed"].get<std::uint64_t>();
            rec.header.scene = j.value("scene", "");
            rec.header.dev = j.value("dev", false);
            continue;
        }
        RecordedFrame f;
        if (!j.contains("dt") || !j["dt"].is_number() || !(j["dt"].get<double>() >= 0.0) || j["dt"].get<double>() > 10.0)
            return fault("dt: expected seconds from 0 to 10");
        f.seconds = j["dt"].get<double>();
        if (!j.contains("touch") || !j["touch"].is_number_integer() || j["touch"].get<int>() < 0 ||
            j["touch"].get<int>() > 10)
            return fault("touch: expected a whole number from 0 to 10");
        f.touches = j["touch"].get<int>();
        if (j.contains("back")) {
            if (!j["back"].is_boolean()) return fault("back: expected true or false");
            f.back = j["back"].get<bool>();
        }
        if (j.contains("pause")) {
            if (!j["pause"].is_boolean()) return fault("pause: expected true or false");
            f.pause = j["pause"].get<bool>() ? 1 : 0;
        }
        if (j.contains("view")) {
            const auto& v = j["view"];
            if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number() || v[0].get<double>() < 1 ||
                v[1].get<double>() < 1)
                return fault("view: expected [width, height]");
            f.view = {v[0].get<float>(), v[1].get<float>()};
        }
        if (j.contains("ptr")) {
            if (!j["ptr"].is_array()) return fault("ptr: expected a list of presses");
            for (const auto& p : j["ptr"]) {
                if (!p.is_array() || p.size() != 3 || !p[0].is_string() || !p[1].is_number() || !p[2].is_number() ||
                    (p[0] != "d" && p[0] != "u"))
                    return fault("ptr: expected [\"d\" or \"u\", x, y]");
                f.pointers.push_back({p[0] == "d" ? engine::PointerEvent::Kind::Down : engine::PointerEvent::Kind::Up,
                                      {p[1].get<float>(), p[2].get<float>()}});
            }
        }
        rec.frames.push_back(std::move(f));
    }
    if (lineNo == 0) return path + ":1: empty recording";
    return rec;
}
