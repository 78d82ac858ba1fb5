/*
 * Writes and reads audio files through libsndfile, converting between its interleaved frames and
 * one sample array per channel. Both directions work in blocks of 4096 frames and report failure
 * by throwing AudioFileError with the path in the message. Writing goes to a neighbouring partial
 * file that is renamed over the target only once it is complete and closed.
 */
#include "audio_file.h"

#include <memory>
#include <sndfile.h>
#include <system_error>

namespace synth {

namespace {

// Lets File close the handle on every way out, including the throws in the middle of a write or
// read.
struct CloseFile {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using File = std::unique_ptr<SNDFILE, CloseFile>;

std::string describe(const std::filesystem::path& path, const std::string& reason) {
    return path.string() + ": " + reason;
}

} // namespace

// Channel 0 sets the number of frames, so every other channel must hold at least as many samples.
// When a write fails, the exception leaves before the rename and an existing file at path keeps
// its content.
void writeAudio(const std::filesystem::path& path, const Channels& audio, int sampleRate, double quality) {
    if (audio.empty() || audio[0].empty()) throw AudioFileError(describe(path, "no audio to write"));
    // The partial file sits in the target's own directory, so the final rename stays within one
    // directory.
    const std::filesystem::path partial = path.string() + ".part";
    if (path.has_parent_path()) {
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        if (error) throw AudioFileError(describe(path.parent_path(), "cannot be made: " + error.message()));
    }
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = static_cast<int>(audio.size());
    // The format follows the final path, since the partial name ends in .part. Any extension other
    // than exactly ".wav" gives Ogg Vorbis.
    const bool wav = path.extension() == ".wav";
    info.format = wav ? SF_FORMAT_WAV | SF_FORMAT_PCM_16 : SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    {
        // The enclosing block ends before the rename, so the file is closed and its last data
        // written out by then.
        File file(sf_open(partial.c_str(), SFM_WRITE, &info));
        if (!file)
            throw AudioFileError(
                describe(partial, std::string("cannot be written: ") + sf_strerror(nullptr)));
        double q = quality;
        if (!wav) sf_command(file.get(), SFC_SET_VBR_ENCODING_QUALITY, &q, sizeof q);
        const std::size_t frames = audio[0].size();
        const std::size_t channels = audio.size();
        constexpr std::size_t block = 4096;
        std::vector<double> interleaved(block * channels);
        for (std::size_t at = 0; at < frames; at += block) {
            // The last block may be short: 10000 frames are written as 4096, 4096 and 1808.
            const std::size_t n = std::min(block, frames - at);
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t c = 0; c < channels; ++c)
                    interleaved[i * channels + c] = audio[c][at + i];
            if (sf_writef_double(file.get(), interleaved.data(), static_cast<sf_count_t>(n)) !=
                static_cast<sf_count_t>(n))
                throw AudioFileError(
                    describe(partial, std::string("write failed: ") + sf_strerror(file.get())));
        }
    }
    std::error_code error;
    std::filesystem::rename(partial, path, error);
    if (error) throw AudioFileError(describe(path, "cannot be replaced: " + error.message()));
}

// Takes the sample rate and channel count from the file; the length isn't needed beforehand, as
// the channels grow block by block.
Decoded readAudio(const std::filesystem::path& path) {
    SF_INFO info{};
    File file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file) throw AudioFileError(describe(path, std::string("cannot be read: ") + sf_strerror(nullptr)));
    const auto channels = static_cast<std::size_t>(info.channels);
    Decoded decoded{info.samplerate, Channels(channels)};
    constexpr std::size_t block = 4096;
    std::vector<double> interleaved(block * channels);
    for (;;) {
        const sf_count_t n = sf_readf_double(file.get(), interleaved.data(), static_cast<sf_count_t>(block));
        if (n <= 0) break;
        for (sf_count_t i = 0; i < n; ++i)
            for (std::size_t c = 0; c < channels; ++c)
                decoded.audio[c].push_back(interleaved[static_cast<std::size_t>(i) * channels + c]);
    }
    // A read returns 0 both at the end and on an error, so the error state is what tells a
    // complete file from a broken one.
    if (sf_error(file.get()) != SF_ERR_NO_ERROR)
        throw AudioFileError(describe(path, std::string("read failed: ") + sf_strerror(file.get())));
    if (decoded.audio.empty() || decoded.audio[0].empty())
        throw AudioFileError(describe(path, "holds no audio"));
    return decoded;
}

} // namespace synth
