// Shared pieces of the world tests: a fixed step of 1/64 s (exact in binary, so positions land exactly on
// the marks), scene text for a manager and a conveyor, and a trace capture for the conveyor's records.
#pragma once

#include "engine/trace.h"
#include "support/game_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

class WorldTest : public GameTest {
protected:
    static constexpr double kStep = 1.0 / 64.0;

    WorldTest() { rt().clock().setFixedStep(kStep); }

    // Starts over with a new runtime (for table cases): empty event lists, no manager, the same seed.
    void freshRuntime() {
        runtime_.reset();
        engine::EventRegistry::clearAll();
        runtime_ = std::make_unique<engine::Runtime>(config());
        registerGameTypes(rt().types());
        rt().clock().setFixedStep(kStep);
    }

    // Frames of one fixed step each.
    void run(int n) {
        for (int i = 0; i < n; ++i)
            rt().frame(kStep);
    }

    static std::string managerJson(float scrollingSpeed) {
        return R"({"name": "GameManager", "tag": "GameManager",
                   "components": [{"type": "GameManager", "ScrollingSpeed": )" +
               std::to_string(scrollingSpeed) + "}]}";
    }

    // A conveyor with `pool` segments; segment i starts at (100 + i, 1.5), a scene position of its own.
    static std::string conveyorJson(int pool, float sceneSize) {
        std::string s = R"({"name": "Conveyor", "components": [{"type": "SceneAdmin", "SceneSize": )" +
                        std::to_string(sceneSize) + R"(}], "children": [)";
        for (int i = 0; i < pool; ++i) {
            if (i > 0) s += ",";
            s += R"({"name": "S)" + std::to_string(i) + R"(", "position": [)" + std::to_string(100 + i) +
                 R"(, 1.5], "components": [{"type": "SceneControl"}]})";
        }
        return s + "]}";
    }

    static std::string sceneJson(const std::vector<std::string>& objects) {
        std::string s = R"({"scene": "Test", "objects": [)";
        for (std::size_t i = 0; i < objects.size(); ++i)
            s += (i > 0 ? "," : "") + objects[i];
        return s + "]}";
    }
};

// Collects the trace's records in memory while it lives.
class TraceCapture {
public:
    explicit TraceCapture(engine::Runtime& rt) : file_(open_memstream(&buffer_, &size_)), trace_(file_) {
        trace_.setCounters(rt.frameCounter(), rt.stepCounter());
        engine::Trace::setActive(&trace_);
    }
    ~TraceCapture() {
        engine::Trace::setActive(nullptr);
        std::fclose(file_);
        std::free(buffer_);
    }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    // The records of one type written so far, and forgets every record.
    std::vector<nlohmann::json> take(const std::string& type) {
        std::fflush(file_);
        std::vector<nlohmann::json> out;
        std::istringstream lines(std::string(buffer_, size_));
        for (std::string line; std::getline(lines, line);) {
            auto j = nlohmann::json::parse(line);
            if (j["t"] == type) out.push_back(std::move(j));
        }
        std::rewind(file_);
        return out;
    }

private:
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* file_;
    engine::Trace trace_;
};
