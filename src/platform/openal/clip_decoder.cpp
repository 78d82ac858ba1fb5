/*
 * Loads an Ogg Vorbis file whole into memory and decodes it on request into interleaved 16-bit
 * samples. open() hands back a stream only once its channels, rate and length have passed the
 * checks; read() then moves the position on, and rewind() and seek() reset it. The decoder keeps
 * reading from data_, so those bytes must stay unchanged until it is closed.
 */
#include "platform/openal/clip_decoder.h"

#include <cstdio>

extern "C" {
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>
}

namespace platform {

std::unique_ptr<ClipStream> ClipStream::open(const std::filesystem::path& file, std::string& error) {
    const std::string unreadable =
        file.string() + ": cannot be read as a sound (not a readable Ogg Vorbis file)";
    // Read whole and decoded from memory: stb_vorbis reads a file a byte at a time.
    std::unique_ptr<ClipStream> clip(new ClipStream());
    if (std::FILE* f = std::fopen(file.c_str(), "rb")) {
        unsigned char buffer[65536];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            clip->data_.insert(clip->data_.end(), buffer, buffer + n);
        // A read error also ends the loop above; dropping the partial bytes sends it down the
        // unreadable path instead of yielding a cut clip.
        const bool failed = std::ferror(f) != 0;
        std::fclose(f);
        if (failed) clip->data_.clear();
    }
    int err = 0;
    if (!clip->data_.empty())
        clip->vorbis_ =
            stb_vorbis_open_memory(clip->data_.data(), static_cast<int>(clip->data_.size()), &err, nullptr);
    if (clip->vorbis_ == nullptr) {
        error = unreadable;
        return nullptr;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(clip->vorbis_);
    clip->channels_ = info.channels;
    clip->sampleRate_ = static_cast<int>(info.sample_rate);
    clip->frames_ = stb_vorbis_stream_length_in_samples(clip->vorbis_);
    if (clip->channels_ < 1 || clip->channels_ > 2 || clip->frames_ <= 0 || clip->sampleRate_ <= 0) {
        error = file.string() + ": a sound clip must be mono or stereo and not empty (it has " +
                std::to_string(clip->channels_) + " channels, " + std::to_string(clip->frames_) + " frames)";
        // The destructor closes the decoder opened above.
        return nullptr;
    }
    return clip;
}

ClipStream::~ClipStream() {
    if (vorbis_ != nullptr) stb_vorbis_close(vorbis_);
}

int ClipStream::read(std::int16_t* out, int frames) {
    int done = 0;
    // The decoder hands out what one packet holds; ask again until the request or the clip ends.
    while (done < frames) {
        // The size counts shorts, the result frames: stereo with 1000 of 8192 frames done offers
        // 14384 shorts, starting at out + 2000.
        const int n = stb_vorbis_get_samples_short_interleaved(vorbis_, channels_, out + done * channels_,
                                                               (frames - done) * channels_);
        if (n <= 0) break;
        done += n;
    }
    return done;
}

void ClipStream::rewind() {
    stb_vorbis_seek_start(vorbis_);
}

void ClipStream::seek(long long frame) {
    // A frame at or past the end starts over: of 100 frames, 99 is the last that seeks.
    if (frame <= 0 || frame >= frames_) {
        rewind();
        return;
    }
    stb_vorbis_seek(vorbis_, static_cast<unsigned int>(frame));
}

} // namespace platform
