#include "platform/openal/device.h"

#include "engine/log.h"
#include "platform/openal/clip_decoder.h"

#include <AL/al.h>
#include <AL/alc.h>
// The loopback device (a silent, deterministic mix for machines without a sound card, and for tests) is
// OpenAL Soft's extension; a browser always has an output, and emscripten's OpenAL lacks it.
#ifndef __EMSCRIPTEN__
#define UNDERTOW_OPENAL_LOOPBACK 1
#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>
#endif
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <unistd.h>

namespace engine {
namespace fs = std::filesystem;

namespace {

// While the default device is opened, the sound libraries report a missing card in a dozen lines of
// their own; the game says it once. Someone debugging the sound sets ALSOFT_LOGLEVEL and sees them all.
class QuietStderr {
public:
    QuietStderr() {
        if (std::getenv("ALSOFT_LOGLEVEL") != nullptr) return;
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ < 0 || null < 0) {
            if (null >= 0) close(null);
            if (saved_ >= 0) close(saved_);
            saved_ = -1;
            return;
        }
        dup2(null, STDERR_FILENO);
        close(null);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;
    ~QuietStderr() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }

private:
    int saved_ = -1;
};

struct VoiceSlot {
    bool used = false;
    ALuint source = 0; // 0: the library gave no source; the voice stays silent
    ALuint buffer = 0;
};

} // namespace

struct OpenAlDevice::Impl {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    bool keepTime = false;
    int rate = 0;
    double pendingFrames = 0.0;
    std::vector<float> scratch;
    std::vector<VoiceSlot> voices;
    std::map<std::string, ALuint> buffers; // by file; 0 marks a file that could not be read

    void makeCurrent() const {
        if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
    }
    const VoiceSlot* find(Voice voice) const {
        if (voice == 0 || voice > voices.size() || !voices[voice - 1].used) return nullptr;
        return &voices[voice - 1];
    }
    ALuint sourceOf(Voice voice) const {
        const VoiceSlot* v = find(voice);
        if (v == nullptr || v->source == 0) return 0;
        makeCurrent();
        return v->source;
    }
    ALuint bufferFor(const fs::path& file);
};

namespace {

// Decodes the whole clip into a 16-bit buffer; logs one line naming the file when it cannot.
ALuint loadClip(const fs::path& file) {
    DecodedClip clip;
    if (auto err = decodeClip(file, clip)) {
        logLine(*err);
        return 0;
    }
    const std::vector<std::int16_t>& pcm = clip.samples;
    const int channels = clip.channels;
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)), clip.sampleRate);
    if (const ALenum err = alGetError(); err != AL_NO_ERROR) {
        logLine(file.string() + ": the sound library refused the clip (" + alGetString(err) + ")");
        if (alIsBuffer(buffer)) alDeleteBuffers(1, &buffer);
        return 0;
    }
    return buffer;
}

} // namespace

ALuint OpenAlDevice::Impl::bufferFor(const fs::path& file) {
    if (file.empty()) return 0;
    auto it = buffers.find(file.string());
    if (it != buffers.end()) return it->second;
    makeCurrent();
    const ALuint b = loadClip(file);
    buffers.emplace(file.string(), b);
    return b;
}

OpenAlDevice::OpenAlDevice(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
    impl_->makeCurrent();
    // A 2D game: no distance fades; every source sits on the listener.
    alDistanceModel(AL_NONE);
}

OpenAlDevice::~OpenAlDevice() {
    impl_->makeCurrent();
    for (VoiceSlot& v : impl_->voices) {
        if (v.used && v.source != 0) {
            alSourceStop(v.source);
            alDeleteSources(1, &v.source);
        }
    }
    for (auto& [file, buffer] : impl_->buffers) {
        if (buffer != 0) alDeleteBuffers(1, &buffer);
    }
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(impl_->context);
    alcCloseDevice(impl_->device);
}

std::unique_ptr<OpenAlDevice> OpenAlDevice::openDefault() {
    auto impl = std::make_unique<Impl>();
    {
        QuietStderr quiet;
        impl->device = alcOpenDevice(nullptr);
        if (impl->device == nullptr) return nullptr;
        impl->context = alcCreateContext(impl->device, nullptr);
    }
    if (impl->context == nullptr) {
        alcCloseDevice(impl->device);
        return nullptr;
    }
    ALCint rate = 0;
    alcGetIntegerv(impl->device, ALC_FREQUENCY, 1, &rate);
    impl->rate = rate;
    return std::unique_ptr<OpenAlDevice>(new OpenAlDevice(std::move(impl)));
}

std::unique_ptr<OpenAlDevice> OpenAlDevice::openLoopback(int sampleRate) {
#ifdef UNDERTOW_OPENAL_LOOPBACK
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (impl->device == nullptr) return nullptr;
    if (alcIsRenderFormatSupportedSOFT(impl->device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) !=
        ALC_TRUE) {
        alcCloseDevice(impl->device);
        return nullptr;
    }
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 sampleRate,
                                 0};
    impl->context = alcCreateContext(impl->device, attributes);
    if (impl->context == nullptr) {
        alcCloseDevice(impl->device);
        return nullptr;
    }
    impl->loopback = true;
    impl->rate = sampleRate;
    impl->scratch.resize(2 * 1024);
    return std::unique_ptr<OpenAlDevice>(new OpenAlDevice(std::move(impl)));
#else
    (void)sampleRate;
    return nullptr;
#endif
}

AudioDevice::Voice OpenAlDevice::createVoice(const VoiceSettings& settings) {
    impl_->makeCurrent();
    VoiceSlot slot;
    slot.used = true;
    alGetError();
    alGenSources(1, &slot.source);
    if (alGetError() != AL_NO_ERROR) {
        logOnce("the sound library has no more sources; some sounds stay silent");
        slot.source = 0;
    }
    if (slot.source != 0) {
        alSourcei(slot.source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(slot.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(slot.source, AL_GAIN, settings.volume);
        alSourcef(slot.source, AL_PITCH, settings.pitch);
        alSourcei(slot.source, AL_LOOPING, settings.loop ? AL_TRUE : AL_FALSE);
        slot.buffer = impl_->bufferFor(settings.clipFile);
        alSourcei(slot.source, AL_BUFFER, static_cast<ALint>(slot.buffer));
    }
    for (std::size_t i = 0; i < impl_->voices.size(); ++i) {
        if (!impl_->voices[i].used) {
            impl_->voices[i] = slot;
            return static_cast<Voice>(i + 1);
        }
    }
    impl_->voices.push_back(slot);
    return static_cast<Voice>(impl_->voices.size());
}

void OpenAlDevice::destroyVoice(Voice voice) {
    if (impl_->find(voice) == nullptr) return;
    VoiceSlot& v = impl_->voices[voice - 1];
    if (v.source != 0) {
        impl_->makeCurrent();
        alSourceStop(v.source);
        alDeleteSources(1, &v.source);
    }
    v = VoiceSlot{};
}

void OpenAlDevice::setClip(Voice voice, const fs::path& clipFile) {
    const ALuint source = impl_->sourceOf(voice);
    if (source == 0) return;
    VoiceSlot& v = impl_->voices[voice - 1];
    alSourceStop(source);
    v.buffer = impl_->bufferFor(clipFile);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(v.buffer));
}

void OpenAlDevice::setVolume(Voice voice, float volume) {
    if (const ALuint source = impl_->sourceOf(voice)) alSourcef(source, AL_GAIN, std::max(volume, 0.0f));
}

void OpenAlDevice::setPitch(Voice voice, float pitch) {
    // OpenAL rejects a pitch below zero and stalls at zero.
    if (const ALuint source = impl_->sourceOf(voice)) alSourcef(source, AL_PITCH, std::max(pitch, 0.001f));
}

void OpenAlDevice::setLoop(Voice voice, bool loop) {
    if (const ALuint source = impl_->sourceOf(voice))
        alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void OpenAlDevice::play(Voice voice) {
    const ALuint source = impl_->sourceOf(voice);
    if (source == 0 || impl_->voices[voice - 1].buffer == 0) return;
    // Stop first: play on a playing source restarts it by the standard, and this says so in every version.
    alSourceStop(source);
    alSourcePlay(source);
}

void OpenAlDevice::stop(Voice voice) {
    if (const ALuint source = impl_->sourceOf(voice)) alSourceStop(source);
}

bool OpenAlDevice::isPlaying(Voice voice) const {
    const ALuint source = impl_->sourceOf(voice);
    if (source == 0) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

double OpenAlDevice::playbackTime(Voice voice) const {
    if (!isPlaying(voice)) return 0.0;
    ALfloat seconds = 0.0f;
    alGetSourcef(impl_->sourceOf(voice), AL_SEC_OFFSET, &seconds);
    return seconds;
}

void OpenAlDevice::update(double realSeconds) {
    if (!impl_->loopback || !impl_->keepTime) return;
    // Mix the frame's time and drop it; a stall of more than a second is not caught up.
    impl_->pendingFrames =
        std::min(impl_->pendingFrames + realSeconds * impl_->rate, static_cast<double>(impl_->rate));
    int frames = static_cast<int>(impl_->pendingFrames);
    impl_->pendingFrames -= frames;
    impl_->makeCurrent();
    const int chunk = static_cast<int>(impl_->scratch.size() / 2);
    while (frames > 0) {
        const int n = std::min(frames, chunk);
#ifdef UNDERTOW_OPENAL_LOOPBACK
        alcRenderSamplesSOFT(impl_->device, impl_->scratch.data(), n);
#endif
        frames -= n;
    }
}

bool OpenAlDevice::isLoopback() const {
    return impl_->loopback;
}

int OpenAlDevice::sampleRate() const {
    return impl_->rate;
}

std::string OpenAlDevice::deviceName() const {
    const ALCchar* name = alcGetString(impl_->device, ALC_DEVICE_SPECIFIER);
    return name != nullptr ? name : "";
}

void OpenAlDevice::render(std::vector<float>& out, int frames) {
    out.assign(static_cast<std::size_t>(std::max(frames, 0)) * 2, 0.0f);
    if (!impl_->loopback || frames <= 0) return;
    impl_->makeCurrent();
#ifdef UNDERTOW_OPENAL_LOOPBACK
    alcRenderSamplesSOFT(impl_->device, out.data(), frames);
#endif
}

void OpenAlDevice::setKeepTime(bool keep) {
    impl_->keepTime = keep;
}

std::unique_ptr<AudioDevice> openAudioDevice(bool headless) {
    if (headless) return std::make_unique<NullAudioDevice>();
    if (auto device = OpenAlDevice::openDefault()) return device;
    if (auto device = OpenAlDevice::openLoopback()) {
        device->setKeepTime(true);
        logLine("no sound device could be opened; the game plays on without sound");
        return device;
    }
    logLine("no sound device could be opened (and OpenAL offers no silent stand-in); the game plays on "
            "without sound");
    return std::make_unique<NullAudioDevice>();
}

} // namespace engine
