/*
 * Gives every device a serial number and implements the silent device, which keeps voices as slots
 * in a vector and moves their clip times forward in update. Calls that take a voice go through
 * find, so an unknown or destroyed number does nothing, or reads as stopped.
 */
#include "engine/audio/device.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace engine {

namespace {
// Atomic, so devices made on different threads still get different numbers; counting starts at 1.
std::atomic<std::uint64_t> g_nextSerial{1};
} // namespace

AudioDevice::AudioDevice() : serial_(g_nextSerial++) {
}

// A length of zero would end every one-shot at once and stall the loops' wrap-around.
NullAudioDevice::NullAudioDevice(double clipSeconds) : clipSeconds_(std::max(clipSeconds, 1e-3)) {
}

NullAudioDevice::State* NullAudioDevice::find(Voice voice) {
    // A voice number is its slot index plus one, which leaves 0 free to mean no voice: voice 3 is
    // voices_[2].
    if (voice == 0 || voice > voices_.size() || !voices_[voice - 1].used) return nullptr;
    return &voices_[voice - 1];
}

const NullAudioDevice::State* NullAudioDevice::find(Voice voice) const {
    if (voice == 0 || voice > voices_.size() || !voices_[voice - 1].used) return nullptr;
    return &voices_[voice - 1];
}

AudioDevice::Voice NullAudioDevice::createVoice(const VoiceSettings& settings) {
    State s;
    s.used = true;
    s.hasClip = !settings.clipFile.empty();
    s.loop = settings.loop;
    s.pitch = settings.pitch;
    // Freed slots are reused so a long session of made and destroyed sources stays small.
    for (std::size_t i = 0; i < voices_.size(); ++i) {
        // The new voice takes over the freed number: destroy voice 2 of 3 and the next one made is
        // 2 again. Holders must therefore drop a number once it is destroyed.
        if (!voices_[i].used) {
            voices_[i] = s;
            return static_cast<Voice>(i + 1);
        }
    }
    voices_.push_back(s);
    return static_cast<Voice>(voices_.size());
}

void NullAudioDevice::destroyVoice(Voice voice) {
    if (State* s = find(voice)) *s = State{};
}

void NullAudioDevice::setClip(Voice voice, const std::filesystem::path& clipFile) {
    if (State* s = find(voice)) {
        s->hasClip = !clipFile.empty();
        s->playing = false;
        s->time = 0.0;
    }
}

// Volume has no bearing on when a clip ends, so none is kept.
void NullAudioDevice::setVolume(Voice, float) {
}

void NullAudioDevice::setPitch(Voice voice, float pitch) {
    if (State* s = find(voice)) s->pitch = pitch;
}

void NullAudioDevice::setLoop(Voice voice, bool loop) {
    if (State* s = find(voice)) s->loop = loop;
}

void NullAudioDevice::play(Voice voice) {
    State* s = find(voice);
    if (s == nullptr || !s->hasClip) return;
    s->playing = true;
    s->time = 0.0;
}

void NullAudioDevice::stop(Voice voice) {
    if (State* s = find(voice)) {
        s->playing = false;
        s->time = 0.0;
    }
}

bool NullAudioDevice::isPlaying(Voice voice) const {
    const State* s = find(voice);
    return s != nullptr && s->playing;
}

double NullAudioDevice::playbackTime(Voice voice) const {
    const State* s = find(voice);
    return s != nullptr && s->playing ? s->time : 0.0;
}

void NullAudioDevice::update(double realSeconds) {
    for (State& s : voices_) {
        if (!s.used || !s.playing) continue;
        // Pitch scales the clip's clock: at pitch 2, a frame of 0.25 s moves it 0.5 s.
        s.time += realSeconds * static_cast<double>(s.pitch);
        if (s.time < clipSeconds_) continue;
        if (s.loop) {
            // The remainder carries over and a long frame may span several rounds: with a
            // one-second clip, 3.5 becomes 0.5.
            s.time = std::fmod(s.time, clipSeconds_);
        } else {
            s.playing = false;
            s.time = 0.0;
        }
    }
}

std::size_t NullAudioDevice::voiceCount() const {
    return static_cast<std::size_t>(
        std::count_if(voices_.begin(), voices_.end(), [](const State& s) { return s.used; }));
}

} // namespace engine
