// The renderer's texts: each text drawn once per font and size into a texture kept while it is shown, and
// the fonts opened at each size asked for; both trimmed of what has not been drawn for a while.
#include "engine/log.h"
#include "platform/sdl/renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <cstdio>

namespace platform {
namespace fs = std::filesystem;

namespace {

// Decodes one UTF-8 character; malformed bytes come out as U+FFFD, one byte at a time.
std::uint32_t nextCodepoint(std::string_view s, std::size_t& i) {
    // Needs i < s.size(). The lead byte's top bits give the number of bytes to follow, 0 to 3, or
    // -1 for a stray continuation byte or an impossible lead.
    const auto b = static_cast<unsigned char>(s[i]);
    int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
    // A sequence that would run past the end of the text counts as malformed, so the loop below
    // never reads beyond it.
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size() + (extra == 0 ? 1 : 0)) {
        ++i;
        return extra == 0 ? b : 0xFFFD;
    }
    // The mask keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 following bytes. For C3
    // A9, 0xC3 & 0x1F is 3, and (3 << 6) | 0x29 gives U+00E9.
    std::uint32_t cp = extra == 0 ? b : (b & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k) {
        const auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((c >> 6) != 0x2) {
            // Steps over the lead byte alone, so the byte that broke the sequence is decoded
            // afresh as a possible lead.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

} // namespace

std::optional<std::string> Renderer::checkDefaultFont() {
    const fs::path file = assets_.fontPath(kDefaultFont);
    std::error_code ec;
    if (!fs::exists(file, ec))
        return "the font " + file.string() +
               " is missing (it comes from Debian's fonts-comfortaa package; "
               "install it and configure the build again)";
    if (font(kDefaultFont, 32) == nullptr)
        return "the font " + file.string() + " cannot be read: " + TTF_GetError();
    return std::nullopt;
}

// The cache owns the returned font: trimTextCache may close it, so ask again rather than keep the
// pointer. A failed open is stored as null too, which spares a retry at each call while the entry
// lasts.
TTF_Font* Renderer::font(std::string_view name, int size) {
    auto key = std::make_pair(std::string(name), size);
    if (auto it = fonts_.find(key); it != fonts_.end()) {
        it->second.used = frame_;
        return it->second.font;
    }
    const fs::path file = assets_.fontPath(name);
    TTF_Font* f = TTF_WasInit() != 0 ? TTF_OpenFont(file.string().c_str(), size) : nullptr;
    if (f == nullptr)
        engine::logOnce("the font " + file.string() + " cannot be opened: " + TTF_GetError());
    else
        TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    fonts_.emplace(std::move(key), OpenFont{f, frame_});
    return f;
}

// On a miss the text is rendered and stored, even when that fails: the entry then has a null
// texture, which callers must expect. Don't hold the reference across trimTextCache, which may
// erase the entry.
const Renderer::TextTexture& Renderer::textTexture(std::string_view fontName, int size,
                                                   std::string_view text) {
    const TextKeyView view{fontName, size, text};
    if (auto it = texts_.find(view); it != texts_.end()) {
        // Only the text is marked as used, not its font. The font may thus be closed while its
        // texts are still shown, which does no harm as the textures don't depend on it.
        it->second.used = frame_;
        return it->second;
    }
    TextTexture made;
    made.used = frame_;
    if (TTF_Font* f = font(fontName, size)) {
        for (std::size_t i = 0; i < text.size();) {
            const std::uint32_t cp = nextCodepoint(text, i);
            // A newline is a line break, not a glyph to look up.
            if (cp != '\n' && TTF_GlyphIsProvided32(f, cp) == 0) {
                char code[16];
                std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
                engine::logOnce("the font " + std::string(fontName) + " has no glyph for " + code +
                                " (in \"" + std::string(text) + "\")");
            }
        }
        const std::string copy(text);
        // SDL's colour modulation multiplies, so a white texture can take any colour when drawn,
        // and the key needs none.
        const SDL_Color white{255, 255, 255, 255};
        // The plain call does not break lines; the wrapped one with width 0 breaks only at
        // newlines.
        SDL_Surface* surface = copy.find('\n') == std::string::npos
                                   ? TTF_RenderUTF8_Blended(f, copy.c_str(), white)
                                   : TTF_RenderUTF8_Blended_Wrapped(f, copy.c_str(), white, 0);
        if (surface != nullptr) {
            made.texture = SDL_CreateTextureFromSurface(renderer_, surface);
            made.width = surface->w;
            made.height = surface->h;
            SDL_FreeSurface(surface);
            if (made.texture != nullptr) SDL_SetTextureBlendMode(made.texture, SDL_BLENDMODE_BLEND);
        }
        // TTF_GetError is SDL's own error string, so it covers a failed render and a failed
        // texture alike.
        if (made.texture == nullptr)
            engine::logOnce("the text \"" + copy + "\" cannot be drawn: " + TTF_GetError());
    }
    return texts_.emplace(TextKey{std::string(fontName), size, std::string(text)}, made).first->second;
}

// The sizes are triggers, not caps: entries used within the last 30 frames stay, however many
// there are.
void Renderer::trimTextCache() {
    if (fonts_.size() > kFontCacheSize) {
        for (auto it = fonts_.begin(); it != fonts_.end();) {
            // At frame 100 an entry last used at 69 goes (99 < 100) and one used at 70 stays.
            if (it->second.used + 30 < frame_) {
                if (it->second.font != nullptr) TTF_CloseFont(it->second.font);
                it = fonts_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Texts change (scores, counters): forget the ones not shown for a while once the cache is full.
    if (texts_.size() <= kTextCacheSize) return;
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (it->second.used + 30 < frame_) {
            if (it->second.texture != nullptr) SDL_DestroyTexture(it->second.texture);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace platform
