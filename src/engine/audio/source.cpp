/*
 * Keeps a sound's settings in the component and mirrors them to a voice on the runtime's device.
 * Setters store the value first and then go through voiceDevice, which makes the voice if needed,
 * so settings made before the source is live are not lost. Queries use currentDevice, which makes
 * nothing. live_ spans onCreate to onDestroy, and voice_ means something only together with
 * deviceSerial_, the device it was made on. The codec at the end checks clip names as a scene
 * loads.
 */
#include "engine/audio/source.h"

#include "engine/late_files.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/scene_file.h"
#include "engine/trace.h"

#include <algorithm>

namespace engine {

// Takes the same limits as the setters: a volume of 1.5 becomes 1, a pitch of 0 becomes 0.01.
AudioSource::AudioSource(AudioSourceSettings settings)
    : clip_(std::move(settings.clip)), volume_(std::clamp(settings.volume, 0.0f, 1.0f)),
      pitch_(std::clamp(settings.pitch, kMinPitch, kMaxPitch)), loop_(settings.loop),
      name_(std::move(settings.name)) {
}

AudioDevice* AudioSource::voiceDevice() {
    if (!live_) return nullptr;
    Runtime* rt = object().runtime();
    if (rt == nullptr) return nullptr;
    // Voice numbers belong to one device, so the serial is compared as well. A voice made again on
    // a new device gets the stored settings but is not started, even if the old one was playing.
    AudioDevice& device = rt->audio();
    // A device put in since the voice was made has none of ours: make it there.
    if (voice_ == 0 || deviceSerial_ != device.serial()) {
        VoiceSettings s;
        if (!clip_.empty()) s.clipFile = rt->assets().soundPath(clip_.name);
        s.volume = volume_;
        s.pitch = pitch_;
        s.loop = loop_;
        voice_ = device.createVoice(s);
        deviceSerial_ = device.serial();
    }
    // If the device gave no voice, voice_ stays 0 and the next call tries again.
    return voice_ != 0 ? &device : nullptr;
}

// For const queries: a source with no voice on the present device reports not playing and time 0
// instead of making one.
const AudioDevice* AudioSource::currentDevice() const {
    if (!live_ || voice_ == 0) return nullptr;
    const Runtime* rt = object().runtime();
    if (rt == nullptr || rt->audio().serial() != deviceSerial_) return nullptr;
    return &rt->audio();
}

void AudioSource::trace(const char* op) const {
    if (Trace* t = Trace::active()) {
        t->record("sound")
            .str("op", op)
            .str("name", name())
            .num("pitch", static_cast<double>(pitch_))
            .num("volume", static_cast<double>(volume_))
            .end();
    }
}

void AudioSource::setClip(AudioClip clip) {
    clip_ = std::move(clip);
    if (AudioDevice* d = voiceDevice()) {
        d->setClip(voice_, clip_.empty() ? std::filesystem::path{}
                                         : object().runtime()->assets().soundPath(clip_.name));
    }
}

void AudioSource::setVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    // Traced before the device is asked for, with the clamped value, so the record does not depend
    // on there being a voice.
    if (Trace* t = Trace::active())
        t->record("volume").str("name", name()).num("value", static_cast<double>(volume_)).end();
    if (AudioDevice* d = voiceDevice()) d->setVolume(voice_, volume_);
}

void AudioSource::setPitch(float pitch) {
    pitch_ = std::clamp(pitch, kMinPitch, kMaxPitch);
    if (AudioDevice* d = voiceDevice()) d->setPitch(voice_, pitch_);
}

void AudioSource::setLoop(bool loop) {
    loop_ = loop;
    if (AudioDevice* d = voiceDevice()) d->setLoop(voice_, loop_);
}

void AudioSource::play() {
    // An inactive source leaves no "play" record, only a log message; stop() has no such check and
    // is traced even then.
    if (!live_ || !isActiveAndEnabled()) {
        logOnce("sound \"" + name() + "\" not played: its source is not active");
        return;
    }
    trace("play");
    if (AudioDevice* d = voiceDevice()) d->play(voice_);
}

void AudioSource::stop() {
    trace("stop");
    if (AudioDevice* d = voiceDevice()) d->stop(voice_);
}

bool AudioSource::isPlaying() const {
    const AudioDevice* d = currentDevice();
    return d != nullptr && d->isPlaying(voice_);
}

double AudioSource::time() const {
    const AudioDevice* d = currentDevice();
    return d != nullptr ? d->playbackTime(voice_) : 0.0;
}

void AudioSource::onCreate() {
    // Must come before voiceDevice(), which returns null while live_ is false.
    live_ = true;
    // Making the voice now loads the clip before the first play asks for it.
    voiceDevice();
}

void AudioSource::onDisable() {
    // A source that goes out of the scene falls silent; the game did not ask for it, so nothing is traced.
    if (AudioDevice* d = voiceDevice()) d->stop(voice_);
}

void AudioSource::onDestroy() {
    if (live_ && voice_ != 0) {
        Runtime* rt = object().runtime();
        // After a change of device the old number may belong to another source's voice, so it is
        // destroyed only on the device that made it.
        if (rt != nullptr && rt->audio().serial() == deviceSerial_) rt->audio().destroyVoice(voice_);
    }
    // With both cleared, a later call such as stop() finds no device and cannot make a new voice.
    voice_ = 0;
    live_ = false;
}

void AudioSource::describe(TypeBuilder<AudioSource>& type) {
    type.field("clip", &AudioSource::clip_)
        .field("volume", &AudioSource::volume_, {.min = 0.0, .max = 1.0})
        .field("pitch", &AudioSource::pitch_, {.min = kMinPitch, .max = kMaxPitch})
        .field("loop", &AudioSource::loop_);
}

std::optional<std::string> FieldCodec<AudioClip>::read(AudioClip& out, const nlohmann::json& j,
                                                       LoadContext& ctx) {
    // null clears the clip and is accepted, while an empty string is refused as a mistake in the
    // scene.
    if (j.is_null()) {
        out = {};
        return std::nullopt;
    }
    if (!j.is_string() || j.get_ref<const std::string&>().empty())
        return std::string("expected the name of a sound clip");
    out.name = j.get<std::string>();
    // Without installed assets (tests that build scenes in memory) there is nothing to look in.
    if (const Assets* assets = ctx.assets(); assets != nullptr && !assets->root().empty()) {
        const auto file = assets->soundPath(out.name);
        // A file still being downloaded passes unchecked, since looking for it on disk would fail
        // a scene that is only early. A failed download is reported with its cause; other states
        // go on to the check on disk.
        switch (lateFiles().state(file)) {
        case LateFiles::State::OnItsWay: // its source waits for it
            return std::nullopt;
        case LateFiles::State::Failed:
            return "no sound clip \"" + out.name + "\" (" + file.string() +
                   " could not be downloaded: " + lateFiles().failure(file) + ")";
        default:
            break;
        }
        std::error_code ec;
        // A folder of that name does not count, and the error code form turns a file system error
        // into the same "missing" message instead of an exception.
        if (!std::filesystem::is_regular_file(file, ec))
            return "no sound clip \"" + out.name + "\" (" + file.string() + " is missing)";
    }
    return std::nullopt;
}

} // namespace engine
