#include "engine/json_text.h"

#include <algorithm>

namespace engine {
namespace {
std::size_t lineAt(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    return 1 + static_cast<std::size_t>(
                   std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

using Json = nlohmann::json;

// Builds the document through the library's event interface, so that a fault is reported to us instead
// of thrown: the browser build has no exception catching, and a bad file must never end the game. The
// nesting limit is kept here too: the document stays shallow, and reading stops at the first level too
// deep.
class Reader : public nlohmann::detail::json_sax_dom_parser<Json> {
public:
    Reader(Json& into, int depthLimit) : json_sax_dom_parser(into, false), depthLimit_(depthLimit) {}

    bool start_object(std::size_t size) { return deeper() && json_sax_dom_parser::start_object(size); }
    bool end_object() {
        --depth_;
        return json_sax_dom_parser::end_object();
    }
    bool start_array(std::size_t size) { return deeper() && json_sax_dom_parser::start_array(size); }
    bool end_array() {
        --depth_;
        return json_sax_dom_parser::end_array();
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& fault) {
        failed = true;
        byte = position;
        id = fault.id;
        what = fault.what();
        return false;
    }

    bool tooDeep = false;
    bool failed = false;
    std::size_t byte = 0;
    int id = 0;
    std::string what;

private:
    bool deeper() {
        if (++depth_ <= depthLimit_) return true;
        tooDeep = true;
        return false;
    }
    int depth_ = 0;
    int depthLimit_;
};

constexpr int kNumberOverflow = 406; // the library's id of "number overflow parsing '...'"

} // namespace

JsonText parseJsonText(std::string_view text, int depthLimit) {
    JsonText out;
    Reader reader(out.value, depthLimit);
    const bool read = Json::sax_parse(text.begin(), text.end(), &reader);
    if (reader.tooDeep) {
        out.value = nullptr;
        out.error = "nested deeper than " + std::to_string(depthLimit) + " levels";
        return out;
    }
    if (read && !reader.failed) return out;
    out.value = nullptr;
    if (reader.id == kNumberOverflow) {
        // The library names the number between quotes in its message.
        const std::string_view what = reader.what;
        const auto close = what.rfind('\'');
        const auto open = close == std::string_view::npos ? close : what.rfind('\'', close - 1);
        if (open != std::string_view::npos) {
            const std::string_view number = what.substr(open + 1, close - open - 1);
            out.error = "the number " + std::string(number) + " is out of range";
            if (const auto at = text.find(number); at != std::string_view::npos) out.line = lineAt(text, at);
        } else {
            out.error = "a number is out of range";
        }
        return out;
    }
    out.error = "not valid JSON";
    out.line = lineAt(text, reader.byte == 0 ? 0 : reader.byte - 1);
    return out;
}

} // namespace engine
