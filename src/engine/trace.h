// The event trace: one JSON object per line, each with the frame ("f"), the fixed steps run so far ("s")
// and its type ("t"). With no trace active every trace point is a single null test.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class SceneObject;

class Trace {
public:
    class Record {
    public:
        Record& num(std::string_view key, double value);
        Record& integer(std::string_view key, long long value);
        Record& boolean(std::string_view key, bool value);
        Record& str(std::string_view key, std::string_view value);
        Record& beginArray(std::string_view key);
        Record& item(double value);
        Record& item(int value);
        Record& item(bool value);
        Record& item(const SceneObject* value);
        Record& endArray();
        void end();

    private:
        friend class Trace;
        explicit Record(Trace& trace) : trace_(trace) {}
        void sep();
        Trace& trace_;
        bool firstInArray_ = true;
    };

    // Writes to the file (may be null: records are then only watched). Not owned.
    explicit Trace(std::FILE* out);
    ~Trace();

    static Trace* active() { return active_; }
    static void setActive(Trace* trace) { active_ = trace; }

    // Frame and step counters come from the runtime that owns the clock.
    void setCounters(const std::uint64_t* frame, const std::uint64_t* steps) {
        frame_ = frame;
        steps_ = steps;
    }
    // Called after each record with its type and its "name" field (empty when it has none).
    void setWatcher(std::function<void(std::string_view type, std::string_view name)> watcher) {
        watcher_ = std::move(watcher);
    }
    Record record(std::string_view type);
    // Flushes the file; the error number of the first write that failed (a full disk), or 0.
    int finish();

private:
    static void appendEscaped(std::string& out, std::string_view text);
    static void appendNumber(std::string& out, double value);

    static inline Trace* active_ = nullptr;
    std::FILE* out_;
    const std::uint64_t* frame_ = nullptr;
    const std::uint64_t* steps_ = nullptr;
    std::string line_;
    std::string type_;
    std::string name_;
    int writeError_ = 0;
    std::function<void(std::string_view, std::string_view)> watcher_;
};

} // namespace engine
