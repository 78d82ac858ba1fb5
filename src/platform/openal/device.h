// The sound device on OpenAL Soft (emscripten's OpenAL in the browser), with clips read by stb_vorbis (Ogg
// Vorbis, mono or stereo): a short clip decoded whole into a buffer once, a long one (the music loops)
// played from its compressed file, refilled in each frame's update.
#pragma once

#include "engine/audio/device.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

// The device the program plays through; never null. Headless: no device at all (the silent stand-in).
// Otherwise the default OpenAL device, and when there is none (no sound card; OpenAL does not fall back
// by itself) OpenAL's loopback device, which reaches no speaker, after one warning line.
std::unique_ptr<engine::AudioDevice> openAudioDevice(bool headless);

class OpenAlDevice final : public engine::AudioDevice {
public:
    static constexpr int kLoopbackRate = 48000;    // frames per second
    static constexpr double kStreamSeconds = 10.0; // clips longer than this are streamed

    // The default output device; null when it cannot be opened (the library's own complaints about the
    // missing card are kept off the terminal).
    static std::unique_ptr<OpenAlDevice> openDefault();
    // OpenAL's loopback device: the mix goes nowhere until render() pulls it. Null when the library
    // lacks the loopback extension.
    static std::unique_ptr<OpenAlDevice> openLoopback(int sampleRate = kLoopbackRate);
    ~OpenAlDevice() override;

    Voice createVoice(const engine::VoiceSettings& settings) override;
    void destroyVoice(Voice voice) override;
    void setClip(Voice voice, const std::filesystem::path& clipFile) override;
    void setVolume(Voice voice, float volume) override;
    void setPitch(Voice voice, float pitch) override;
    void setLoop(Voice voice, bool loop) override;
    void play(Voice voice) override;
    void stop(Voice voice) override;
    bool isPlaying(Voice voice) const override;
    double playbackTime(Voice voice) const override;
    void update(double realSeconds) override;

    bool isLoopback() const;
    int sampleRate() const;
    // Loopback only: mixes the next frames into out as interleaved stereo floats (-1..1).
    void render(std::vector<float>& out, int frames);
    // Loopback only: update() mixes and drops each frame's real time, so sources end as on a sound card.
    void setKeepTime(bool keep);
    // Clips longer than this many seconds, read from now on, are streamed (tests hear both ways).
    void setStreamLongerThan(double seconds);

private:
    struct Impl;
    explicit OpenAlDevice(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
