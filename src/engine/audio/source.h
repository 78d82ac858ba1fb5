// A sound on a scene object: one clip with volume, pitch and loop flag, played from the start and stopped
// on the runtime's sound device. Every start, stop and volume change is written to the trace, so each
// caller shows up there without code of its own.
#pragma once

#include "engine/audio/device.h"
#include "engine/component.h"
#include "engine/type_registry.h"

#include <cstdint>
#include <optional>
#include <string>

namespace engine {

class LoadContext;
class Runtime;

// A sound clip as fields hold it: its name, which the assets resolve to sounds/<name>.ogg.
struct AudioClip {
    std::string name;
    bool empty() const { return name.empty(); }
    bool operator==(const AudioClip&) const = default;
};

struct AudioSourceSettings {
    AudioClip clip;
    float volume = 1.0f; // 0..1
    float pitch = 1.0f;  // playback rate
    bool loop = false;
    std::string name; // what the trace calls it; empty: the clip's name
};

class AudioSource : public Component {
public:
    static constexpr float kMinPitch = 0.01f;
    static constexpr float kMaxPitch = 10.0f;

    AudioSource() = default;
    explicit AudioSource(AudioSourceSettings settings);

    const AudioClip& clip() const { return clip_; }
    // A new clip stops the source.
    void setClip(AudioClip clip);
    float volume() const { return volume_; }
    // Clamped to 0..1; traced.
    void setVolume(float volume);
    float pitch() const { return pitch_; }
    // Clamped to kMinPitch..kMaxPitch.
    void setPitch(float pitch);
    bool loop() const { return loop_; }
    void setLoop(bool loop);
    const std::string& name() const { return name_.empty() ? clip_.name : name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // Starts the clip from the beginning, also when it is playing. A source that is not active and
    // enabled does not start.
    void play();
    void stop();
    bool isPlaying() const;
    // Seconds into the clip.
    double time() const;

    static void describe(TypeBuilder<AudioSource>& type);

protected:
    void onCreate() override;
    void onDisable() override;
    void onDestroy() override;

private:
    // The device with this source's voice on it, made on first use; null outside a running scene.
    AudioDevice* voiceDevice();
    const AudioDevice* currentDevice() const;
    void trace(const char* op) const;

    AudioClip clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    std::string name_;
    bool live_ = false; // created and not yet destroyed: may hold a voice
    AudioDevice::Voice voice_ = 0;
    std::uint64_t deviceSerial_ = 0;
};

// A clip name; with installed assets the clip file must exist or be on its way (LateFiles). null is no
// clip.
template <>
struct FieldCodec<AudioClip> {
    static std::optional<std::string> read(AudioClip& out, const nlohmann::json& j, LoadContext& ctx);
};

} // namespace engine
