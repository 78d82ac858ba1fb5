// Sound clips (Ogg Vorbis, mono or stereo) decoded whole into 16-bit samples. One decoder, stb_vorbis, on
// every platform: the browser build has no libsndfile, and the game's clips are all Vorbis.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct DecodedClip {
    int channels = 0;
    int sampleRate = 0;                // frames per second
    std::vector<std::int16_t> samples; // interleaved
};

// The one-line reason, naming the file, when the clip cannot be decoded.
std::optional<std::string> decodeClip(const std::filesystem::path& file, DecodedClip& out);

} // namespace engine
