// The sound device as the engine core sees it: numbered playback channels (voices), each with one clip,
// volume, pitch and loop flag. The OpenAL back end lives in the platform library; the core carries only
// the silent stand-in below, which headless runs and tests use.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace engine {

struct VoiceSettings {
    std::filesystem::path clipFile; // empty: no clip, the voice never sounds
    float volume = 1.0f;            // gain, 0..1
    float pitch = 1.0f;             // playback rate, 1 = as recorded
    bool loop = false;
};

class AudioDevice {
public:
    using Voice = std::uint32_t; // 0 is no voice

    AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;
    virtual ~AudioDevice() = default;

    // Tells devices apart over the life of the process, also a new one made at a freed one's address.
    std::uint64_t serial() const { return serial_; }

    virtual Voice createVoice(const VoiceSettings& settings) = 0;
    virtual void destroyVoice(Voice voice) = 0;
    // A new clip stops the voice.
    virtual void setClip(Voice voice, const std::filesystem::path& clipFile) = 0;
    virtual void setVolume(Voice voice, float volume) = 0;
    virtual void setPitch(Voice voice, float pitch) = 0;
    virtual void setLoop(Voice voice, bool loop) = 0;
    // From the beginning of the clip, also when the voice is playing.
    virtual void play(Voice voice) = 0;
    virtual void stop(Voice voice) = 0;
    virtual bool isPlaying(Voice voice) const = 0;
    // Seconds into the clip (0 when stopped).
    virtual double playbackTime(Voice voice) const = 0;
    // Once per frame, with the frame's real seconds.
    virtual void update(double /*realSeconds*/) {}

private:
    std::uint64_t serial_;
};

// No device at all. It keeps the playing state the way a device would, from the frame times it is
// given: a one-shot ends after its clip's length at its pitch, a loop plays until stopped. The stand-in
// reads no files, so every clip counts as clipSeconds long (one second unless told otherwise). The
// game's rules never read the playing state, so this length shapes no trace.
class NullAudioDevice final : public AudioDevice {
public:
    static constexpr double kNominalClipSeconds = 1.0;

    explicit NullAudioDevice(double clipSeconds = kNominalClipSeconds);

    Voice createVoice(const VoiceSettings& settings) override;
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

    std::size_t voiceCount() const;

private:
    struct State {
        bool used = false;
        bool hasClip = false;
        bool loop = false;
        bool playing = false;
        float pitch = 1.0f;
        double time = 0.0; // seconds into the clip
    };
    State* find(Voice voice);
    const State* find(Voice voice) const;

    double clipSeconds_;
    std::vector<State> voices_;
};

} // namespace engine
