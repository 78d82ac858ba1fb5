#include "engine/printable.h"

namespace engine {
namespace {

// The length of the well-formed UTF-8 sequence at the start of `s` (no overlong form, no surrogate, nothing
// beyond U+10FFFF), or 0; its code point in `code`.
std::size_t utf8Sequence(std::string_view s, char32_t& code) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = b(0);
    std::size_t length = 0;
    if (lead >= 0xc2 && lead <= 0xdf)
        length = 2;
    else if (lead >= 0xe0 && lead <= 0xef)
        length = 3;
    else if (lead >= 0xf0 && lead <= 0xf4)
        length = 4;
    else
        return 0;
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    code = lead & (0x7f >> length);
    if (s.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((b(i) & 0xc0) != 0x80) return 0;
        code = (code << 6) | (b(i) & 0x3f);
    }
    if (code < kLeast[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
    return length;
}

void escapeByte(std::string& out, unsigned char u) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    out += kHex[u >> 4];
    out += kHex[u & 15];
}

} // namespace

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80) {
            if (c == '\n')
                out += "\\n";
            else if (c == '\t')
                out += "\\t";
            else if (c == '\r')
                out += "\\r";
            else if (u < 0x20 || u == 0x7f)
                escapeByte(out, u);
            else
                out += c;
            ++i;
            continue;
        }
        char32_t code = 0;
        const std::size_t length = utf8Sequence(text.substr(i), code);
        if (length == 0) {
            // Not UTF-8: a terminal in an 8-bit mode takes 0x9b for an escape, so no stray byte goes out.
            escapeByte(out, u);
            ++i;
        } else if (code <= 0x9f) {
            // The C1 controls (U+0080 to U+009F): U+009B opens an escape sequence as ESC [ does.
            for (std::size_t k = 0; k < length; ++k)
                escapeByte(out, static_cast<unsigned char>(text[i + k]));
            i += length;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

} // namespace engine
