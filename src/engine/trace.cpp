/*
 * Builds one JSON line at a time in a buffer held by the trace and writes it out when the record
 * ends. record() starts the line with the counters and type, the chained Record calls append to
 * that same buffer, and end() closes it, writes it and calls the watcher. Because records share
 * the buffer, one must be ended before the next is started; an unended one is dropped by the next
 * record(). The first write error is kept for finish() while tracing goes on.
 */
#include "engine/trace.h"

#include "engine/scene_object.h"

#include <cerrno>
#include <cmath>
#include <cstdio>

namespace engine {

Trace::Trace(std::FILE* out) : out_(out) {
    line_.reserve(256);
}

Trace::~Trace() {
    // Another trace may have been made active since; that one must stay.
    if (active_ == this) active_ = nullptr;
    if (out_ != nullptr) std::fflush(out_);
}

int Trace::finish() {
    // Buffered output may fail only here, at the flush. An errno of 0 becomes EIO so that a
    // failure never reads as success.
    if (out_ != nullptr && std::fflush(out_) != 0 && writeError_ == 0) writeError_ = errno != 0 ? errno : EIO;
    return writeError_;
}

void Trace::appendEscaped(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative,
            // pass this test and be escaped instead of copied as it is.
            if (static_cast<unsigned char>(c) < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
                out += buf;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void Trace::appendNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buf[32];
    // Whole numbers keep all their digits this way: 1234567891 would come out of %.9g as
    // 1.23456789e+09.
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        std::snprintf(buf, sizeof buf, "%.0f", value);
    } else {
        // Nine significant digits round-trip a float, which is what the game computes in.
        std::snprintf(buf, sizeof buf, "%.9g", value);
    }
    out += buf;
}

Trace::Record Trace::record(std::string_view type) {
    line_.clear();
    type_.assign(type);
    name_.clear();
    line_ += "{\"f\":";
    appendNumber(line_, frame_ ? static_cast<double>(*frame_) : 0.0);
    line_ += ",\"s\":";
    appendNumber(line_, steps_ ? static_cast<double>(*steps_) : 0.0);
    line_ += ",\"t\":";
    appendEscaped(line_, type);
    return Record(*this);
}

void Trace::Record::sep() {
    if (!firstInArray_) trace_.line_ += ',';
    firstInArray_ = false;
}

Trace::Record& Trace::Record::num(std::string_view key, double value) {
    trace_.line_ += ',';
    appendEscaped(trace_.line_, key);
    trace_.line_ += ':';
    appendNumber(trace_.line_, value);
    return *this;
}

Trace::Record& Trace::Record::integer(std::string_view key, long long value) {
    trace_.line_ += ',';
    appendEscaped(trace_.line_, key);
    trace_.line_ += ':';
    trace_.line_ += std::to_string(value);
    return *this;
}

Trace::Record& Trace::Record::boolean(std::string_view key, bool value) {
    trace_.line_ += ',';
    appendEscaped(trace_.line_, key);
    trace_.line_ += value ? ":true" : ":false";
    return *this;
}

// Also picks the name the watcher gets: "name" replaces what is there, "key" and "anim" only fill
// a gap, so "name" wins in either order.
Trace::Record& Trace::Record::str(std::string_view key, std::string_view value) {
    // Records without a name are watched by their key or animation state (store, player).
    if (key == "name" || ((key == "key" || key == "anim") && trace_.name_.empty()))
        trace_.name_.assign(value);
    trace_.line_ += ',';
    appendEscaped(trace_.line_, key);
    trace_.line_ += ':';
    appendEscaped(trace_.line_, value);
    return *this;
}

Trace::Record& Trace::Record::beginArray(std::string_view key) {
    trace_.line_ += ',';
    appendEscaped(trace_.line_, key);
    trace_.line_ += ":[";
    firstInArray_ = true;
    return *this;
}

Trace::Record& Trace::Record::item(double value) {
    sep();
    appendNumber(trace_.line_, value);
    return *this;
}

Trace::Record& Trace::Record::item(int value) {
    sep();
    trace_.line_ += std::to_string(value);
    return *this;
}

Trace::Record& Trace::Record::item(bool value) {
    sep();
    trace_.line_ += value ? "true" : "false";
    return *this;
}

Trace::Record& Trace::Record::item(const SceneObject* value) {
    sep();
    if (value == nullptr) {
        trace_.line_ += "null";
    } else {
        appendEscaped(trace_.line_, value->name());
    }
    return *this;
}

Trace::Record& Trace::Record::endArray() {
    trace_.line_ += ']';
    return *this;
}

void Trace::Record::end() {
    trace_.line_ += "}\n";
    if (trace_.out_ != nullptr &&
        std::fwrite(trace_.line_.data(), 1, trace_.line_.size(), trace_.out_) != trace_.line_.size() &&
        trace_.writeError_ == 0)
        trace_.writeError_ = errno != 0 ? errno : EIO;
    // Called without a file and after a failed write too. The arguments are views of members that
    // the next record() overwrites, so a watcher must copy what it keeps.
    if (trace_.watcher_) trace_.watcher_(trace_.type_, trace_.name_);
}

} // namespace engine
