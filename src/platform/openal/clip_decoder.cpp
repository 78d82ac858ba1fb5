#include "platform/openal/clip_decoder.h"

#include <cstdlib>

extern "C" {
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>
}

namespace engine {

std::optional<std::string> decodeClip(const std::filesystem::path& file, DecodedClip& out) {
    int channels = 0;
    int rate = 0;
    short* data = nullptr;
    const int frames = stb_vorbis_decode_filename(file.c_str(), &channels, &rate, &data);
    if (frames < 0 || data == nullptr) {
        std::free(data);
        return file.string() + ": cannot be read as a sound (not a readable Ogg Vorbis file)";
    }
    if (channels < 1 || channels > 2 || frames == 0 || rate <= 0) {
        std::free(data);
        return file.string() + ": a sound clip must be mono or stereo and not empty (it has " +
               std::to_string(channels) + " channels, " + std::to_string(frames) + " frames)";
    }
    out.channels = channels;
    out.sampleRate = rate;
    out.samples.assign(data, data + static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
    std::free(data);
    return std::nullopt;
}

} // namespace engine
