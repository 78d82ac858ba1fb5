#include "engine/json_text.h"

#include <algorithm>

namespace engine {
namespace {
std::size_t lineAt(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    return 1 + static_cast<std::size_t>(
                   std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}
} // namespace

JsonText parseJsonText(std::string_view text, int depthLimit) {
    JsonText out;
    bool tooDeep = false;
    // The callback sees each value's depth as the parser meets it; dropping what lies deeper keeps the
    // document shallow while the parser (which keeps its own stack) reads on to the end.
    auto limit = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        if (depth >= depthLimit && (event == nlohmann::json::parse_event_t::object_start ||
                                    event == nlohmann::json::parse_event_t::array_start)) {
            tooDeep = true;
            return false;
        }
        return true;
    };
    try {
        out.value = nlohmann::json::parse(text.begin(), text.end(), limit);
    } catch (const nlohmann::json::parse_error& e) {
        out.error = "not valid JSON";
        out.line = lineAt(text, e.byte == 0 ? 0 : e.byte - 1);
        return out;
    } catch (const nlohmann::json::out_of_range& e) {
        // A number beyond double's range; the library names it as 'text' in its message.
        const std::string_view what = e.what();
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
    } catch (const nlohmann::json::exception&) {
        out.error = "not valid JSON";
        return out;
    }
    if (tooDeep) {
        out.value = nullptr;
        out.error = "nested deeper than " + std::to_string(depthLimit) + " levels";
    }
    return out;
}

} // namespace engine
