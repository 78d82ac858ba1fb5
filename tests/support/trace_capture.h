// Captures the event trace of a test's runtime and reads its records back as JSON.
#pragma once

#include "engine/runtime.h"
#include "engine/trace.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

class TraceCapture {
public:
    explicit TraceCapture(engine::Runtime& rt) : file_(std::tmpfile()), trace_(file_) {
        trace_.setCounters(rt.frameCounter(), rt.stepCounter());
        engine::Trace::setActive(&trace_);
    }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;
    ~TraceCapture() {
        engine::Trace::setActive(nullptr);
        if (file_ != nullptr) std::fclose(file_);
    }

    // Every record written since the last clear(), or only those of one type.
    std::vector<nlohmann::json> records(std::string_view type = {}) {
        std::vector<nlohmann::json> out;
        std::fflush(file_);
        std::fseek(file_, from_, SEEK_SET);
        std::string line;
        for (int c = std::fgetc(file_); c != EOF; c = std::fgetc(file_)) {
            if (c != '\n') {
                line += static_cast<char>(c);
                continue;
            }
            auto record = nlohmann::json::parse(line);
            if (type.empty() || record["t"] == type) out.push_back(std::move(record));
            line.clear();
        }
        std::fseek(file_, 0, SEEK_END);
        return out;
    }
    // The "sound" records as "play Name" / "stop Name".
    std::vector<std::string> sounds() {
        std::vector<std::string> out;
        for (const auto& r : records("sound"))
            out.push_back(r["op"].get<std::string>() + " " + r["name"].get<std::string>());
        return out;
    }
    // Later reads start after everything written so far.
    void clear() {
        std::fflush(file_);
        std::fseek(file_, 0, SEEK_END);
        from_ = std::ftell(file_);
    }

private:
    std::FILE* file_;
    long from_ = 0;
    engine::Trace trace_;
};
