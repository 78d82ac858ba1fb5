// Reading and writing clips as sound files (OGG Vorbis out; anything libsndfile reads in).
#pragma once

#include "dsp.h"

#include <filesystem>
#include <stdexcept>
#include <string>

namespace synth {

// A sound file that cannot be read or written. what() names the file.
class AudioFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Decoded {
    int sampleRate = 0;
    Channels audio; // one vector per channel
};

// Encodes the audio as OGG Vorbis at `quality` (0..1), or as 16-bit WAV when the path ends in ".wav" (for
// listening to a recipe without the codec). Writes beside the target and renames, so a failed write never
// leaves a half file under the final name. Makes the folder when missing.
void writeAudio(const std::filesystem::path& path, const Channels& audio, int sampleRate, double quality);

Decoded readAudio(const std::filesystem::path& path);

} // namespace synth
