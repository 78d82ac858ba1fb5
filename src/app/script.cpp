/*
 * Turns script text into a list of ScriptCommand values for HeadlessDriver::runScript, without
 * running anything. Lines are cut at '#', split into words and matched on the first word, which
 * decides which fields of the command are filled. The first fault ends the parse and replaces the
 * whole script, so no part of a faulty script is returned. The driver relies on the limits set
 * here, such as the touch count and the plain screenshot name.
 */
#include "app/script.h"

#include "engine/printable.h"

#include <charconv>
#include <sstream>

namespace {

// Extraction skips whitespace of any length, including the "\r" that a file with Windows line ends
// leaves on each line.
std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> out;
    std::istringstream in{std::string(line)};
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

bool wholeNumber(const std::string& s, long long& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    // from_chars accepts a minus sign for a signed type, so the sign is tested after the parse.
    return ec == std::errc() && p == end && out >= 0;
}

// Screenshot names become file names: keep them to one plain path component.
bool safeFileName(const std::string& s) {
    // "." and ".." consist of allowed characters and would pass the loop below, so they are
    // refused by name.
    if (s.empty() || s == "." || s == ".." || s.size() > 128) return false;
    for (char c : s) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '_' || c == '.';
        if (!ok) return false;
    }
    return true;
}

} // namespace

std::variant<Script, std::string> parseScript(std::string_view text, const std::string& file) {
    Script script;
    script.file = file;
    int lineNo = 0;
    std::size_t pos = 0;
    // The <= gives the text after the last newline a pass too, even when empty. For "quit\n", 5
    // bytes long, pos goes 0, 5, 6: the second pass sees an empty line and the third does not
    // happen.
    while (pos <= text.size()) {
        const std::size_t eol = text.find('\n', pos);
        std::string_view line =
            text.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
        pos = eol == std::string_view::npos ? text.size() + 1 : eol + 1;
        ++lineNo;
        // There is no quoting or escape, so '#' ends the line even inside a word: "click button
        // A#1" names "A".
        if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        const std::vector<std::string> w = words(line);
        if (w.empty()) continue;
        // Words come from the file: shown escaped, so a NUL does not cut the message and no byte of it
        // reaches the terminal as a control sequence.
        auto fault = [&](const std::string& reason) {
            return engine::printable(file + ":" + std::to_string(lineNo) + ": " + reason);
        };
        ScriptCommand c;
        // Kept for faults found while the script runs, which quote the same line number.
        c.line = lineNo;
        const std::string& verb = w[0];
        auto expectCount = [&](std::size_t n) { return w.size() == n; };
        if (verb == "frames" || verb == "touch") {
            c.kind = verb == "frames" ? ScriptCommand::Kind::Frames : ScriptCommand::Kind::Touch;
            // The count is tested first, so w[1] exists when it is read.
            if (!expectCount(2) || !wholeNumber(w[1], c.number))
                return fault("\"" + verb + "\" needs one whole number of 0 or more");
            // The same limit that readRecordingText sets, so a recorded script can be read back.
            if (c.kind == ScriptCommand::Kind::Touch && c.number > 10)
                return fault("\"touch\" holds at most 10 touches");
        } else if (verb == "click") {
            c.kind = ScriptCommand::Kind::Click;
            if (w.size() == 2 && w[1] == "grant") {
                c.target = ScriptCommand::Target::Grant;
            } else if (w.size() == 3 && w[1] == "action") {
                c.target = ScriptCommand::Target::Action;
                c.text = w[2];
            } else if (w.size() >= 3 && w[1] == "button") {
                // A scene path as the faults print it; a name with a space in it ("Main Camera") keeps one.
                c.target = ScriptCommand::Target::Button;
                // The words were split at whitespace, so "Main Camera" arrives as two and is
                // joined again; several spaces in a row come back as one.
                for (std::size_t i = 2; i < w.size(); ++i)
                    c.text += (i > 2 ? " " : "") + w[i];
            } else if (w.size() == 3 && (w[1] == "skin-buy" || w[1] == "skin-select" || w[1] == "leaf-buy")) {
                // The condition above admits three names, so the last branch can only be
                // "leaf-buy".
                c.target = w[1] == "skin-buy"      ? ScriptCommand::Target::SkinBuy
                           : w[1] == "skin-select" ? ScriptCommand::Target::SkinSelect
                                                   : ScriptCommand::Target::LeafBuy;
                // Only the lower bound is checked; the parser does not know how many items there
                // are.
                if (!wholeNumber(w[2], c.number))
                    return fault("\"click " + w[1] + "\" needs an index of 0 or more");
            } else {
                return fault(
                    "\"click\" needs \"action NAME\", \"button PATH\", \"skin-buy I\", \"skin-select I\", "
                    "\"leaf-buy I\" or \"grant\"");
            }
        } else if (verb == "until") {
            c.kind = ScriptCommand::Kind::Until;
            // The limit without "max": at the default 1/60 second a frame, about 28 minutes of
            // game time.
            c.number = 100000;
            if (w.size() == 5 && w[3] == "max") {
                // Refusing 0 means the driver's wait has room for at least one frame.
                if (!wholeNumber(w[4], c.number) || c.number == 0)
                    return fault("\"max\" needs a whole number above 0");
            } else if (w.size() != 3) {
                // Also catches four words, as in "until TYPE NAME max", and five whose fourth is
                // not "max".
                return fault("\"until\" needs TYPE NAME [max N]");
            }
            c.text = w[1];
            c.name = w[2];
        } else if (verb == "app") {
            if (!expectCount(2) || (w[1] != "pause" && w[1] != "resume"))
                return fault("\"app\" needs \"pause\" or \"resume\"");
            c.kind = w[1] == "pause" ? ScriptCommand::Kind::AppPause : ScriptCommand::Kind::AppResume;
        } else if (verb == "screenshot") {
            c.kind = ScriptCommand::Kind::Screenshot;
            if (!expectCount(2) || !safeFileName(w[1]))
                return fault("\"screenshot\" needs one NAME of letters, digits, '-', '_' and '.'");
            c.text = w[1];
        } else if (verb == "quit") {
            c.kind = ScriptCommand::Kind::Quit;
            if (!expectCount(1)) return fault("\"quit\" takes nothing after it");
        } else {
            return fault("unknown command \"" + verb + "\"");
        }
        script.commands.push_back(std::move(c));
    }
    // Text with nothing but blanks and comments gives an empty script, which is not a fault.
    return script;
}
