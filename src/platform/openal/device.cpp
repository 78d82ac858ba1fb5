#include "platform/openal/device.h"

#include "engine/late_files.h"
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
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <unistd.h>
#include <utility>

namespace platform {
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

// A long clip played from its compressed file: a few pieces queued ahead on the voice's source, each
// decoded again as soon as it has been played, in the frame's audio update (no thread, as in the browser).
// The mix is the same sample for sample as the whole clip's, across its loop point too.
struct Stream {
    static constexpr int kPieces = 6;
    static constexpr int kPieceFrames = 8192; // a fifth of a second at 44.1 kHz: 1.1 s queued ahead
    std::unique_ptr<ClipStream> clip;
    std::array<ALuint, kPieces> buffers{};
    std::array<int, kPieces> piecesFrames{}; // frames each buffer holds
    std::vector<std::int16_t> piece;         // one piece being decoded, room kept
    bool loop = false;
    bool playing = false;       // started, and neither stopped nor played to its end
    bool drained = false;       // a one-shot's last frames are queued
    long long framesPlayed = 0; // in the buffers played through since the start

    ~Stream() { alDeleteBuffers(kPieces, buffers.data()); }
    int indexOf(ALuint buffer) const {
        return static_cast<int>(std::find(buffers.begin(), buffers.end(), buffer) - buffers.begin());
    }
    // Decodes the next piece into buffer i, from the start again at a loop's end; false when nothing is
    // left to play.
    bool fill(int i) {
        const int channels = clip->channels();
        int n = 0;
        bool rewound = false; // and nothing read since: a clip that yields nothing must not spin
        while (n < kPieceFrames && !drained) {
            const int got = clip->read(piece.data() + n * channels, kPieceFrames - n);
            n += got;
            if (n == kPieceFrames) break;
            if (got > 0) rewound = false;
            if (!loop || rewound) {
                drained = true;
                break;
            }
            clip->rewind();
            rewound = true;
        }
        if (n == 0) return false;
        alBufferData(buffers[static_cast<std::size_t>(i)],
                     channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, piece.data(),
                     static_cast<ALsizei>(n * channels * static_cast<int>(sizeof(std::int16_t))),
                     clip->sampleRate());
        piecesFrames[static_cast<std::size_t>(i)] = n;
        return true;
    }
};

struct VoiceSlot {
    bool used = false;
    ALuint source = 0;              // 0: the library gave no source; the voice stays silent
    ALuint buffer = 0;              // a short clip, whole
    double seconds = 0.0;           // its length
    std::unique_ptr<Stream> stream; // or a long one
    // The clip is on its way (LateFiles): attached when it arrives, and then played from the place it
    // would have reached if play was asked meanwhile and no stop came after it.
    fs::path awaited;
    bool playAsked = false;
    double askedAt = 0.0; // device seconds
};

// A clip as the device keeps it, by file.
struct Clip {
    ALuint buffer = 0;    // the whole clip; 0 when it is streamed or could not be read
    double seconds = 0.0; // its length, when whole
    bool stream = false;  // longer than the device decodes whole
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
    std::map<std::string, Clip> clips; // by file
    double streamLongerThan = kStreamSeconds;
    double now = 0.0;      // seconds of update() so far: when late clips were asked to play
    bool awaiting = false; // some voice waits for its clip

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
    const Clip& clipFor(const fs::path& file);
    void attach(VoiceSlot& v, const fs::path& file, bool loop);
    void detach(VoiceSlot& v);
    void start(VoiceSlot& v, long long fromFrame = 0);
    void startAt(VoiceSlot& v, double seconds);
    void arrivals();
    void refill(VoiceSlot& v);
    void refillAll() {
        for (VoiceSlot& v : voices) {
            if (v.stream != nullptr && v.stream->playing) refill(v);
        }
    }
};

namespace {

// The whole clip in one 16-bit buffer; 0 with one line naming the file when the library refuses it.
ALuint loadWhole(const fs::path& file, ClipStream& clip) {
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(clip.frames()) *
                                  static_cast<std::size_t>(clip.channels()));
    const int frames = clip.read(pcm.data(), static_cast<int>(clip.frames()));
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, clip.channels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm.data(),
                 static_cast<ALsizei>(static_cast<std::size_t>(frames) *
                                      static_cast<std::size_t>(clip.channels()) * sizeof(std::int16_t)),
                 clip.sampleRate());
    if (const ALenum err = alGetError(); err != AL_NO_ERROR) {
        engine::logLine(file.string() + ": the sound library refused the clip (" + alGetString(err) + ")");
        if (alIsBuffer(buffer)) alDeleteBuffers(1, &buffer);
        return 0;
    }
    return buffer;
}

} // namespace

const Clip& OpenAlDevice::Impl::clipFor(const fs::path& file) {
    auto it = clips.find(file.string());
    if (it != clips.end()) return it->second;
    Clip made;
    std::string error;
    if (auto clip = ClipStream::open(file, error)) {
        made.stream = static_cast<double>(clip->frames()) > streamLongerThan * clip->sampleRate();
        if (!made.stream) {
            makeCurrent();
            made.buffer = loadWhole(file, *clip);
            made.seconds = static_cast<double>(clip->frames()) / clip->sampleRate();
        }
    } else {
        engine::logLine(error); // once: the file is remembered as unreadable
    }
    return clips.emplace(file.string(), made).first->second;
}

void OpenAlDevice::Impl::attach(VoiceSlot& v, const fs::path& file, bool loop) {
    if (file.empty() || v.source == 0) return;
    if (engine::lateFiles().onItsWay(file)) {
        v.awaited = file;
        awaiting = true;
        return;
    }
    const Clip& clip = clipFor(file);
    makeCurrent();
    if (clip.stream) {
        std::string error;
        auto opened = ClipStream::open(file, error);
        if (opened == nullptr) { // it was read a moment ago
            engine::logOnce(error);
            return;
        }
        auto stream = std::make_unique<Stream>();
        alGetError();
        alGenBuffers(Stream::kPieces, stream->buffers.data());
        if (alGetError() != AL_NO_ERROR) {
            engine::logOnce("the sound library has no room to play " + file.string() + "; it stays silent");
            stream->buffers.fill(0);
            return;
        }
        stream->piece.resize(static_cast<std::size_t>(Stream::kPieceFrames) *
                             static_cast<std::size_t>(opened->channels()));
        stream->clip = std::move(opened);
        stream->loop = loop;
        v.stream = std::move(stream);
        alSourcei(v.source, AL_LOOPING, AL_FALSE); // the pieces are queued again, not the queue looped
        return;
    }
    v.buffer = clip.buffer;
    v.seconds = clip.seconds;
    alSourcei(v.source, AL_BUFFER, static_cast<ALint>(v.buffer));
}

void OpenAlDevice::Impl::detach(VoiceSlot& v) {
    if (v.source != 0) {
        makeCurrent();
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0); // a stopped source lets go of its buffers, queued ones too
    }
    v.buffer = 0;
    v.seconds = 0.0;
    v.stream.reset();
    v.awaited.clear();
    v.playAsked = false;
}

void OpenAlDevice::Impl::start(VoiceSlot& v, long long fromFrame) {
    Stream& s = *v.stream;
    makeCurrent();
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, 0);
    s.clip->seek(fromFrame);
    s.drained = false;
    s.framesPlayed = fromFrame > 0 && fromFrame < s.clip->frames() ? fromFrame : 0;
    s.playing = false;
    for (int i = 0; i < Stream::kPieces && s.fill(i); ++i) {
        alSourceQueueBuffers(v.source, 1, &s.buffers[static_cast<std::size_t>(i)]);
        s.playing = true;
    }
    if (s.playing) alSourcePlay(v.source);
}

// A clip that arrived late starts where it would be had it been here when play was asked: `seconds`
// into it, wrapped round for a loop; a one-shot that would have ended by now stays silent.
void OpenAlDevice::Impl::startAt(VoiceSlot& v, double seconds) {
    makeCurrent();
    ALint looping = AL_FALSE;
    alGetSourcei(v.source, AL_LOOPING, &looping);
    if (v.stream != nullptr) {
        const long long length = v.stream->clip->frames();
        long long frame = std::llround(seconds * v.stream->clip->sampleRate());
        if (frame >= length) {
            if (!v.stream->loop) return;
            frame %= length;
        }
        start(v, frame);
        return;
    }
    if (v.buffer == 0 || v.seconds <= 0.0) return;
    if (seconds >= v.seconds) {
        if (looping != AL_TRUE) return;
        seconds = std::fmod(seconds, v.seconds);
    }
    alSourceStop(v.source);
    alSourcePlay(v.source);
    // Set once playing: both OpenAL Soft and the browser's OpenAL move a playing source at once.
    alSourcef(v.source, AL_SEC_OFFSET, static_cast<ALfloat>(seconds));
}

// Attaches the clips that have come since the last look. One clip new to the device a frame at most:
// decoding it is the costly part, and a page's pack of clips arrives in bursts.
void OpenAlDevice::Impl::arrivals() {
    if (!awaiting) return;
    awaiting = false;
    bool decoded = false;
    for (VoiceSlot& v : voices) {
        if (!v.used || v.awaited.empty()) continue;
        const engine::LateFiles::State state = engine::lateFiles().state(v.awaited);
        const bool known = clips.contains(v.awaited.string());
        if (state == engine::LateFiles::State::OnItsWay ||
            (state == engine::LateFiles::State::Here && !known && decoded)) {
            awaiting = true;
            continue;
        }
        const fs::path file = std::move(v.awaited);
        v.awaited.clear();
        const bool asked = std::exchange(v.playAsked, false);
        // A failed one stays silent: the runtime reports the fault.
        if (state != engine::LateFiles::State::Here) continue;
        decoded = decoded || !known;
        makeCurrent();
        ALint looping = AL_FALSE;
        alGetSourcei(v.source, AL_LOOPING, &looping);
        ALfloat pitch = 1.0f;
        alGetSourcef(v.source, AL_PITCH, &pitch);
        attach(v, file, looping == AL_TRUE);
        if (asked) startAt(v, (now - v.askedAt) * static_cast<double>(pitch));
    }
}

void OpenAlDevice::Impl::refill(VoiceSlot& v) {
    Stream& s = *v.stream;
    makeCurrent();
    ALint processed = 0;
    alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; --processed) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(v.source, 1, &buffer);
        const int i = s.indexOf(buffer);
        if (i >= Stream::kPieces) continue;
        s.framesPlayed += s.piecesFrames[static_cast<std::size_t>(i)];
        if (s.fill(i)) alSourceQueueBuffers(v.source, 1, &buffer);
    }
    ALint state = AL_STOPPED;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) return;
    ALint queued = 0;
    alGetSourcei(v.source, AL_BUFFERS_QUEUED, &queued);
    if (queued > 0)
        alSourcePlay(v.source); // it ran dry (a long frame): on from where the pieces go on
    else
        s.playing = false; // a one-shot played to its end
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
    for (VoiceSlot& v : impl_->voices)
        v.stream.reset(); // their buffers, now that no source holds them
    for (auto& [file, clip] : impl_->clips) {
        if (clip.buffer != 0) alDeleteBuffers(1, &clip.buffer);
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

engine::AudioDevice::Voice OpenAlDevice::createVoice(const engine::VoiceSettings& settings) {
    impl_->makeCurrent();
    VoiceSlot slot;
    slot.used = true;
    alGetError();
    alGenSources(1, &slot.source);
    if (alGetError() != AL_NO_ERROR) {
        engine::logOnce("the sound library has no more sources; some sounds stay silent");
        slot.source = 0;
    }
    if (slot.source != 0) {
        alSourcei(slot.source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(slot.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(slot.source, AL_GAIN, settings.volume);
        alSourcef(slot.source, AL_PITCH, settings.pitch);
        alSourcei(slot.source, AL_LOOPING, settings.loop ? AL_TRUE : AL_FALSE);
        impl_->attach(slot, settings.clipFile, settings.loop);
    }
    for (std::size_t i = 0; i < impl_->voices.size(); ++i) {
        if (!impl_->voices[i].used) {
            impl_->voices[i] = std::move(slot);
            return static_cast<Voice>(i + 1);
        }
    }
    impl_->voices.push_back(std::move(slot));
    return static_cast<Voice>(impl_->voices.size());
}

void OpenAlDevice::destroyVoice(Voice voice) {
    if (impl_->find(voice) == nullptr) return;
    VoiceSlot& v = impl_->voices[voice - 1];
    impl_->detach(v);
    if (v.source != 0) alDeleteSources(1, &v.source);
    v = VoiceSlot{};
}

void OpenAlDevice::setClip(Voice voice, const fs::path& clipFile) {
    const ALuint source = impl_->sourceOf(voice);
    if (source == 0) return;
    VoiceSlot& v = impl_->voices[voice - 1];
    ALint looping = AL_FALSE;
    alGetSourcei(source, AL_LOOPING, &looping);
    const bool loop = v.stream != nullptr ? v.stream->loop : looping == AL_TRUE;
    impl_->detach(v);
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    impl_->attach(v, clipFile, loop);
}

void OpenAlDevice::setVolume(Voice voice, float volume) {
    if (const ALuint source = impl_->sourceOf(voice)) alSourcef(source, AL_GAIN, std::max(volume, 0.0f));
}

void OpenAlDevice::setPitch(Voice voice, float pitch) {
    // OpenAL rejects a pitch below zero and stalls at zero.
    if (const ALuint source = impl_->sourceOf(voice)) alSourcef(source, AL_PITCH, std::max(pitch, 0.001f));
}

void OpenAlDevice::setLoop(Voice voice, bool loop) {
    const ALuint source = impl_->sourceOf(voice);
    if (source == 0) return;
    if (Stream* s = impl_->voices[voice - 1].stream.get())
        s->loop = loop; // from the next piece on
    else
        alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void OpenAlDevice::play(Voice voice) {
    const ALuint source = impl_->sourceOf(voice);
    if (source == 0) return;
    VoiceSlot& v = impl_->voices[voice - 1];
    if (!v.awaited.empty()) {
        v.playAsked = true;
        v.askedAt = impl_->now;
        return;
    }
    if (v.stream != nullptr) {
        impl_->start(v);
        return;
    }
    if (v.buffer == 0) return;
    // Stop first: play on a playing source restarts it by the standard, and this says so in every version.
    alSourceStop(source);
    alSourcePlay(source);
}

void OpenAlDevice::stop(Voice voice) {
    const ALuint source = impl_->sourceOf(voice);
    if (source == 0) return;
    impl_->voices[voice - 1].playAsked = false; // a clip on its way will not start when it comes
    alSourceStop(source);
    if (Stream* s = impl_->voices[voice - 1].stream.get()) {
        alSourcei(source, AL_BUFFER, 0);
        s->playing = false;
    }
}

bool OpenAlDevice::isPlaying(Voice voice) const {
    const ALuint source = impl_->sourceOf(voice);
    if (source == 0) return false;
    // Asked to play and waiting for its clip: playing, as far as the game can tell.
    if (!impl_->voices[voice - 1].awaited.empty()) return impl_->voices[voice - 1].playAsked;
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    const Stream* s = impl_->voices[voice - 1].stream.get();
    if (s == nullptr || state == AL_PLAYING) return state == AL_PLAYING;
    if (!s->playing) return false;
    // Stopped with its pieces all played: a one-shot at its end, or one that ran dry and goes on.
    ALint queued = 0;
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    return !(s->drained && processed == queued);
}

double OpenAlDevice::playbackTime(Voice voice) const {
    if (!isPlaying(voice)) return 0.0;
    const ALuint source = impl_->sourceOf(voice);
    if (const VoiceSlot& v = impl_->voices[voice - 1]; !v.awaited.empty()) {
        ALfloat pitch = 1.0f;
        alGetSourcef(source, AL_PITCH, &pitch);
        return (impl_->now - v.askedAt) * static_cast<double>(pitch); // its length is not known yet
    }
    if (const Stream* s = impl_->voices[voice - 1].stream.get()) {
        ALint offset = 0; // frames into the queued pieces
        alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
        const long long frame = (s->framesPlayed + offset) % s->clip->frames();
        return static_cast<double>(frame) / s->clip->sampleRate();
    }
    ALfloat seconds = 0.0f;
    alGetSourcef(source, AL_SEC_OFFSET, &seconds);
    return seconds;
}

void OpenAlDevice::setStreamLongerThan(double seconds) {
    impl_->streamLongerThan = seconds;
}

void OpenAlDevice::update(double realSeconds) {
    impl_->now += realSeconds;
    impl_->arrivals();
    impl_->refillAll();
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
        impl_->refillAll(); // a second mixed at once would play a stream's queue dry
    }
}

bool OpenAlDevice::isLoopback() const {
    return impl_->loopback;
}

int OpenAlDevice::sampleRate() const {
    return impl_->rate;
}

void OpenAlDevice::render(std::vector<float>& out, int frames) {
    out.assign(static_cast<std::size_t>(std::max(frames, 0)) * 2, 0.0f);
    if (!impl_->loopback || frames <= 0) return;
    // In pieces, with the streams refilled between them, as the frames' updates would.
    constexpr int kChunk = 1024;
    for (int done = 0; done < frames; done += kChunk) {
        impl_->refillAll();
        impl_->makeCurrent();
#ifdef UNDERTOW_OPENAL_LOOPBACK
        alcRenderSamplesSOFT(impl_->device, out.data() + static_cast<std::ptrdiff_t>(done) * 2,
                             std::min(kChunk, frames - done));
#endif
    }
}

void OpenAlDevice::setKeepTime(bool keep) {
    impl_->keepTime = keep;
}

std::unique_ptr<engine::AudioDevice> openAudioDevice(bool headless) {
    if (headless) return std::make_unique<engine::NullAudioDevice>();
    if (auto device = OpenAlDevice::openDefault()) return device;
    if (auto device = OpenAlDevice::openLoopback()) {
        device->setKeepTime(true);
        engine::logLine("no sound device could be opened; the game plays on without sound");
        return device;
    }
    engine::logLine(
        "no sound device could be opened (and OpenAL offers no silent stand-in); the game plays on "
        "without sound");
    return std::make_unique<engine::NullAudioDevice>();
}

} // namespace platform
