// Sound clips (Ogg Vorbis, mono or stereo) as 16-bit samples. One decoder, stb_vorbis, on every platform:
// the browser build has no libsndfile, and the game's clips are all Vorbis. A short clip is decoded whole;
// a long one (the music loops, megabytes each decoded) is read a piece at a time from its compressed
// file, which is held in memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct stb_vorbis;

namespace platform {

class ClipStream {
public:
    // Null with the one-line reason, naming the file, when the clip cannot be read.
    static std::unique_ptr<ClipStream> open(const std::filesystem::path& file, std::string& error);
    ClipStream(const ClipStream&) = delete;
    ClipStream& operator=(const ClipStream&) = delete;
    ~ClipStream();

    int channels() const { return channels_; }
    int sampleRate() const { return sampleRate_; } // frames per second
    long long frames() const { return frames_; }   // the clip's length
    // Decodes the next frames into out (interleaved, room for frames x channels); fewer than asked only
    // at the end of the clip, 0 there.
    int read(std::int16_t* out, int frames);
    // Back to the first frame.
    void rewind();
    // To that frame (within the clip), where the next read() starts.
    void seek(long long frame);

private:
    ClipStream() = default;

    std::vector<unsigned char> data_; // the compressed file
    stb_vorbis* vorbis_ = nullptr;
    int channels_ = 0;
    int sampleRate_ = 0;
    long long frames_ = 0;
};

} // namespace platform
