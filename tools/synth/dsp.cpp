/*
 * Generates sound sample by sample, then shapes and measures whole clips. Oscillators and filters
 * carry phase or memory from call to call, so samples must be requested in time order, while
 * envelopes are computed from time alone. Effects take one frame at a time, and applyEffect feeds
 * them a clip, using tailFrames to decide how often a loop runs through beforehand. The limiter
 * turns the interpolated peaks from framePeaks into a gain curve, applies it, and measures the
 * result with the same estimate.
 */
#include "dsp.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>

namespace synth {

namespace {

constexpr double twoPi = 2.0 * std::numbers::pi;

// Correction that removes the aliasing of a hard step in a saw or square (polynomial band-limited step).
double polyBlep(double t, double dt) {
    // Here t is the phase in cycles and dt its advance per sample, so only the samples within one
    // step of the jump are changed. The correction runs from -1 at t = 0 to 0 at t = dt, and from
    // 0 up to 1 just before the wrap.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// Exponential-shaped fall from 1 to 0 over `length` that lands exactly on 0, so a voice ends without a step.
double fall(double u, double length) {
    // This test comes first, so a zero length gives 0 even at u = 0 and never reaches the division
    // below.
    if (length <= 0.0 || u >= length) return 0.0;
    if (u <= 0.0) return 1.0;
    constexpr double k = 4.0;
    static const double floor = std::exp(-k);
    // Subtracting the floor and rescaling pins both ends. Halfway through, exp(-2) = 0.135 becomes
    // (0.135 - 0.018) / 0.982, about 0.12.
    return (std::exp(-k * u / length) - floor) / (1.0 - floor);
}

// The remainder of a negative number is negative in C++, hence the second step: for n = 5, index
// -1 gives -1, then 4. n must not be zero.
std::size_t wrapIndex(std::int64_t i, std::size_t n) {
    const auto size = static_cast<std::int64_t>(n);
    return static_cast<std::size_t>(((i % size) + size) % size);
}

} // namespace

std::uint64_t Rng::next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double Rng::uniform() {
    // Dropping 11 bits leaves 53, as many as a double holds exactly, and the divisor is 2^53, so
    // the result stays below 1.
    return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0);
}

// startPhase is used unwrapped for the first sample, and saw and square read it directly, so it
// must lie in [0, 1).
OscillatorState::OscillatorState(Wave wave, double startPhase, std::uint64_t noiseSeed)
    : wave_(wave), phase_(startPhase), noise_(noiseSeed) {
}

double OscillatorState::next(double hz, int sampleRate, double phaseShift) {
    // The cap keeps dt below half a cycle, so the correction zones on the two sides of a jump
    // cannot overlap. At 44100 Hz, a request for 30000 Hz would be 0.68 and becomes 0.49.
    const double dt = std::min(hz / sampleRate, 0.49);
    double out = 0.0;
    switch (wave_) {
    case Wave::Sine:
        // The shift moves only the point being read, not the stored phase, so modulation does not
        // add up into a pitch drift. Saw, square and noise ignore it.
        out = std::sin(twoPi * (phase_ + phaseShift));
        break;
    case Wave::Triangle: {
        double p = phase_ + phaseShift;
        p -= std::floor(p);
        // Starts at the top: p = 0 gives 1, p = 0.25 gives 0 and p = 0.5 gives -1.
        out = 4.0 * std::abs(p - 0.5) - 1.0;
        break;
    }
    case Wave::Saw:
        // The ramp falls from 1 to -1 at the wrap, so the correction is subtracted: both sides of
        // the jump are pulled to 0.
        out = 2.0 * phase_ - 1.0 - polyBlep(phase_, dt);
        break;
    case Wave::Square: {
        // Shifting by half a cycle makes the falling edge at 0.5 look like a wrap at 0, so the
        // same correction serves both edges, with opposite signs.
        double half = phase_ + 0.5;
        half -= std::floor(half);
        out = (phase_ < 0.5 ? 1.0 : -1.0) + polyBlep(phase_, dt) - polyBlep(half, dt);
        break;
    }
    case Wave::Noise:
        out = 2.0 * noise_.uniform() - 1.0;
        break;
    }
    // The phase advances after the output is taken, so the first sample sounds at the start phase
    // itself.
    phase_ += dt;
    phase_ -= std::floor(phase_);
    return out;
}

double envelopeLevel(const Envelope& e, double t, double gate) {
    if (t < 0.0) return 0.0;
    // Level while the note is held. With a zero attack the first branch is not taken for u >= 0,
    // which also avoids dividing by zero.
    const auto held = [&e](double u) {
        if (u < e.attack) return u / e.attack;
        return e.sustain + (1.0 - e.sustain) * fall(u - e.attack, e.decay);
    };
    if (t < gate) return held(t);
    // The release starts from the level reached at the gate, not from the sustain level. With an
    // attack of 0.1 s and a gate of 0.05 s it falls from 0.5, so a short note does not jump.
    return held(gate) * fall(t - gate, e.release);
}

double envelopeEnd(const Envelope& e, double gate) {
    const double released = gate + e.release;
    // With no sustain the decay may end the note before the release does: attack 0.01, decay 0.2,
    // gate 1 and release 0.3 give 0.21 s rather than 1.3 s.
    if (e.sustain <= 0.0) return std::min(released, e.attack + e.decay);
    return released;
}

// Replaces only the coefficients and keeps the filter's memory, so it can be called in the middle
// of a sound. q must not be zero.
void Biquad::set(FilterKind kind, double hz, double q, int sampleRate) {
    // Keeps the frequency clear of 0 and of half the sample rate, where sin(w) and so alpha would
    // vanish and the filter would stop damping. At 44100 Hz the upper limit is 19845 Hz.
    hz = std::clamp(hz, 10.0, 0.45 * sampleRate);
    const double w = twoPi * hz / sampleRate;
    const double cosw = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    double b0 = 0, b1 = 0, b2 = 0;
    switch (kind) {
    case FilterKind::LowPass:
        b0 = b2 = (1.0 - cosw) / 2.0;
        b1 = 1.0 - cosw;
        break;
    case FilterKind::HighPass:
        b0 = b2 = (1.0 + cosw) / 2.0;
        b1 = -(1.0 + cosw);
        break;
    case FilterKind::BandPass: // unit gain at the centre
        b0 = alpha;
        b1 = 0.0;
        b2 = -alpha;
        break;
    }
    // Dividing by a0 here lets process do without it. The feedback terms are the same for the
    // three kinds; only the b terms differ.
    b0_ = b0 / a0;
    b1_ = b1 / a0;
    b2_ = b2 / a0;
    a1_ = -2.0 * cosw / a0;
    a2_ = (1.0 - alpha) / a0;
}

FilterBank::FilterBank(const std::vector<Filter>& filters, int channels, int sampleRate)
    : channels_(channels), perChannel_(static_cast<std::size_t>(channels)), tail_(64) {
    // The filters run in series, so their ring times are added up. With q = 0.7 at 1000 Hz a
    // filter adds 90 frames to the initial 64. Cutoffs are set once from cutoff.from and stay
    // there.
    for (const Filter& f : filters) {
        for (auto& bank : perChannel_) {
            bank.emplace_back();
            bank.back().set(f.kind, f.cutoff.from, f.q, sampleRate);
        }
        // A resonance rings for about q / (pi f) seconds per neper; 9.2 nepers is -80 dB.
        tail_ += static_cast<std::int64_t>(9.2 * f.q / (std::numbers::pi * f.cutoff.from) * sampleRate);
    }
}

void FilterBank::process(double* frame) {
    for (int c = 0; c < channels_; ++c)
        for (Biquad& b : perChannel_[static_cast<std::size_t>(c)])
            frame[c] = b.process(frame[c]);
}

// At least one slot is kept so that process has something to read. lines_ is sized from length_,
// which must therefore stay declared before it. Half a beat at 0.5 s per beat and 44100 Hz gives
// 11025 frames.
DelayEffect::DelayEffect(const Delay& delay, double secondsPerBeat, int channels, int sampleRate)
    : settings_(delay), channels_(channels),
      length_(std::max<std::size_t>(
          1, static_cast<std::size_t>(std::llround(delay.beats * secondsPerBeat * sampleRate)))),
      lines_(static_cast<std::size_t>(channels), std::vector<double>(length_, 0.0)) {
}

void DelayEffect::process(double* frame) {
    for (int c = 0; c < channels_; ++c) {
        double& slot = lines_[static_cast<std::size_t>(c)][pos_];
        // The slot was written length_ frames ago, so it must be read before the next line
        // overwrites it.
        const double echo = slot;
        slot = frame[c] + echo * settings_.feedback;
        frame[c] = (1.0 - settings_.mix) * frame[c] + settings_.mix * echo;
    }
    // Moves once per frame, after the channel loop, because the channels share one position.
    pos_ = pos_ + 1 == length_ ? 0 : pos_ + 1;
}

std::int64_t DelayEffect::tailFrames() const {
    // Solves feedback^n = 1e-4, which is -80 dB: a feedback of 0.5 needs about 13.3 repeats. The
    // extra length below is the first echo, which feedback has not yet reduced. Feedback must stay
    // below 1, or the echoes never die away.
    const double repeats = settings_.feedback > 0.0 ? std::log(1e-4) / std::log(settings_.feedback) : 1.0;
    return static_cast<std::int64_t>((repeats + 1.0) * static_cast<double>(length_));
}

// A size of 0 to 1 maps to a comb feedback of 0.7 to 0.98, below 1 so that the tail decays.
ReverbEffect::ReverbEffect(const Reverb& reverb, int channels, int sampleRate)
    : settings_(reverb), channels_(channels), feedback_(0.7 + 0.28 * reverb.size), damp_(0.4 * reverb.damp),
      combs_(static_cast<std::size_t>(channels)), allPasses_(static_cast<std::size_t>(channels)) {
    // Mutually prime lengths (at 44.1 kHz) keep the echoes from piling up on one period.
    static constexpr std::array<int, 8> combLengths{1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static constexpr std::array<int, 4> allPassLengths{556, 441, 341, 225};
    // Scaling the lengths keeps the delays the same in seconds at other sample rates: 1116 samples
    // become 558 at 22050 Hz.
    const double scale = sampleRate / 44100.0;
    for (std::size_t c = 0; c < combs_.size(); ++c) {
        const int spread = c == 0 ? 0 : 23;
        for (std::size_t i = 0; i < 8; ++i) {
            const auto n = static_cast<std::size_t>(std::lround((combLengths[i] + spread) * scale));
            combs_[c][i].buffer.assign(n, 0.0);
            longestComb_ = std::max(longestComb_, n);
        }
        for (std::size_t i = 0; i < 4; ++i)
            allPasses_[c][i].buffer.assign(
                static_cast<std::size_t>(std::lround((allPassLengths[i] + spread) * scale)), 0.0);
    }
}

void ReverbEffect::process(double* frame) {
    double input = 0.0;
    // The channels are summed before the loop below starts overwriting the frame, so each side
    // hears the same input.
    for (int c = 0; c < channels_; ++c)
        input += frame[c];
    // Dividing by the channel count makes this an average, so a mono clip and the same clip in two
    // equal channels drive the reverb equally.
    input *= 0.015 * 2.0 / channels_;
    for (std::size_t c = 0; c < combs_.size(); ++c) {
        double wet = 0.0;
        for (Comb& comb : combs_[c]) {
            const double out = comb.buffer[comb.pos];
            // A low-pass inside the feedback path: high frequencies fade faster. Its weights add
            // up to 1, so feedback_ alone sets how fast the lowest ones decay.
            comb.store = out * (1.0 - damp_) + comb.store * damp_;
            comb.buffer[comb.pos] = input + comb.store * feedback_;
            comb.pos = comb.pos + 1 == comb.buffer.size() ? 0 : comb.pos + 1;
            wet += out;
        }
        for (AllPass& ap : allPasses_[c]) {
            const double delayed = ap.buffer[ap.pos];
            // Stores the incoming wet value, so it must come before wet is replaced by this
            // stage's output.
            ap.buffer[ap.pos] = wet + delayed * 0.5;
            ap.pos = ap.pos + 1 == ap.buffer.size() ? 0 : ap.pos + 1;
            wet = delayed - wet;
        }
        frame[c] = (1.0 - settings_.mix) * frame[c] + settings_.mix * 3.0 * wet;
    }
}

std::int64_t ReverbEffect::tailFrames() const {
    // Counts trips round the longest comb until -80 dB. At size 1 that is about 456 trips of 1640
    // samples for stereo at 44100 Hz, some 17 s.
    const double loops = std::log(1e-4) / std::log(feedback_);
    return static_cast<std::int64_t>(loops * static_cast<double>(longestComb_)) + 2048;
}

// The clip keeps its length, so a one-shot needs room at its end for the tail or the tail is cut
// off. The effect's state is not reset here.
void applyEffect(FrameEffect& effect, Channels& audio, bool loop) {
    const std::size_t channels = audio.size();
    const std::size_t frames = audio.empty() ? 0 : audio[0].size();
    if (frames == 0) return;
    std::vector<double> frame(channels);
    // With keep false the output is dropped and only the effect's memory changes, so the next pass
    // still reads the unprocessed audio.
    const auto pass = [&](bool keep) {
        for (std::size_t i = 0; i < frames; ++i) {
            for (std::size_t c = 0; c < channels; ++c)
                frame[c] = audio[c][i];
            effect.process(frame.data());
            if (keep)
                for (std::size_t c = 0; c < channels; ++c)
                    audio[c][i] = frame[c];
        }
    };
    if (loop) {
        // Rounds up to whole passes, at least one: a tail of 100000 frames over a loop of 44100
        // takes 3.
        const std::int64_t warmUps =
            std::max<std::int64_t>(1, (effect.tailFrames() + static_cast<std::int64_t>(frames) - 1) /
                                          static_cast<std::int64_t>(frames));
        for (std::int64_t w = 0; w < warmUps; ++w)
            pass(false);
    }
    pass(true);
}

double samplePeak(const Channels& audio) {
    double peak = 0.0;
    for (const auto& channel : audio)
        for (double x : channel)
            peak = std::max(peak, std::abs(x));
    return peak;
}

namespace {

// Hann-windowed sinc taps for the points a quarter, a half and three quarters between two samples.
constexpr int halfTaps = 8;
struct Interpolator {
    std::array<std::array<double, 2 * halfTaps>, 3> taps{};
    Interpolator() {
        for (int f = 0; f < 3; ++f) {
            const double frac = (f + 1) / 4.0;
            double sum = 0.0;
            for (int k = 0; k < 2 * halfTaps; ++k) {
                // frac is never a whole number, so x is never 0 and the sinc needs no special
                // case. x runs within -7.75 to 7.75, inside the window's reach of 8.
                const double x = k - (halfTaps - 1) - frac; // distance from sample k to the point
                const double sinc = std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
                const double window = 0.5 + 0.5 * std::cos(std::numbers::pi * x / halfTaps);
                taps[f][k] = sinc * window;
                sum += taps[f][k];
            }
            // Makes the taps add up to 1, so a constant signal interpolates to its own level.
            for (double& t : taps[f])
                t /= sum;
        }
    }
};

// Per frame, the largest magnitude at the sample and between it and the next, over all channels.
std::vector<double> framePeaks(const Channels& audio, bool loop) {
    static const Interpolator interpolator;
    const std::size_t frames = audio.empty() ? 0 : audio[0].size();
    std::vector<double> peaks(frames, 0.0);
    const std::size_t pad = halfTaps;
    std::vector<double> padded(frames + 2 * pad);
    for (const auto& x : audio) {
        // Beyond the ends a one-shot is silent and a loop is itself again.
        for (std::size_t i = 0; i < padded.size(); ++i) {
            const auto source = static_cast<std::int64_t>(i) - static_cast<std::int64_t>(pad);
            if (loop)
                padded[i] = x[wrapIndex(source, frames)];
            else
                padded[i] = source < 0 || source >= static_cast<std::int64_t>(frames)
                                ? 0.0
                                : x[static_cast<std::size_t>(source)];
        }
        for (std::size_t n = 0; n < frames; ++n) {
            double p = std::abs(x[n]);
            // Tap 0 falls on sample n - 7, tap 7 on n and tap 8 on n + 1, the two neighbours of
            // the points sought. The padding of 8 on both sides keeps this in range for the first
            // and last frames.
            const double* base = padded.data() + n + pad - (halfTaps - 1);
            for (const auto& taps : interpolator.taps) {
                double y = 0.0;
                for (std::size_t k = 0; k < taps.size(); ++k)
                    y += taps[k] * base[k];
                p = std::max(p, std::abs(y));
            }
            // The channels share one peak per frame, so the limiter gives them the same gain and
            // the stereo balance holds.
            peaks[n] = std::max(peaks[n], p);
        }
    }
    return peaks;
}

// Minimum of v over [n - radius, n + radius] for every n, in linear time.
std::vector<double> slidingMin(const std::vector<double>& v, std::size_t radius, bool loop) {
    const auto n = static_cast<std::int64_t>(v.size());
    const auto r = static_cast<std::int64_t>(radius);
    const auto value = [&](std::int64_t i) {
        if (loop) return v[wrapIndex(i, v.size())];
        // The values are gains, so 1 beyond a one-shot's ends means no reduction is needed there.
        return i < 0 || i >= n ? 1.0 : v[static_cast<std::size_t>(i)];
    };
    std::vector<double> out(v.size());
    std::deque<std::pair<std::int64_t, double>> window; // increasing values
    for (std::int64_t i = -r; i < n + r; ++i) {
        const double x = value(i + r);
        // An older value that is not smaller than the new one leaves the window sooner, so it can
        // never be the minimum again. What remains increases, with the minimum in front.
        while (!window.empty() && window.back().second >= x)
            window.pop_back();
        window.emplace_back(i + r, x);
        while (window.front().first < i - r)
            window.pop_front();
        if (i >= 0 && i < n) out[static_cast<std::size_t>(i)] = window.front().second;
    }
    return out;
}

// Mean of v over [n - radius, n + radius] for every n; a one-shot repeats its edge values outwards.
std::vector<double> boxMean(const std::vector<double>& v, std::size_t radius, bool loop) {
    // v must not be empty: the index below is clamped to n - 1.
    const auto n = static_cast<std::int64_t>(v.size());
    const auto r = static_cast<std::int64_t>(radius);
    const auto value = [&](std::int64_t i) {
        if (loop) return v[wrapIndex(i, v.size())];
        return v[static_cast<std::size_t>(std::clamp<std::int64_t>(i, 0, n - 1))];
    };
    std::vector<double> out(v.size());
    double sum = 0.0;
    for (std::int64_t i = -r; i <= r; ++i)
        sum += value(i);
    const double width = static_cast<double>(2 * r + 1);
    for (std::int64_t i = 0; i < n; ++i) {
        out[static_cast<std::size_t>(i)] = sum / width;
        // Slides the sum to the window of i + 1 by adding the value that enters and removing the
        // one that leaves, so the cost does not depend on the radius.
        sum += value(i + r + 1) - value(i - r);
    }
    return out;
}

} // namespace

double truePeak(const Channels& audio, bool loop) {
    const std::vector<double> peaks = framePeaks(audio, loop);
    return peaks.empty() ? 0.0 : *std::max_element(peaks.begin(), peaks.end());
}

double loudestRms(const Channels& audio, int sampleRate, double windowSeconds, bool loop) {
    const std::size_t frames = audio.empty() ? 0 : audio[0].size();
    if (frames == 0) return 0.0;
    std::vector<double> power(frames, 0.0);
    for (const auto& channel : audio)
        for (std::size_t i = 0; i < frames; ++i)
            power[i] += channel[i] * channel[i] / static_cast<double>(audio.size());
    // Must come to at least one sample, since the sum is divided by it at the end.
    const auto window = static_cast<std::size_t>(windowSeconds * sampleRate);
    if (window >= frames) {
        double sum = 0.0;
        for (double p : power)
            sum += p;
        return std::sqrt(sum / static_cast<double>(frames));
    }
    double sum = 0.0;
    for (std::size_t i = 0; i < window; ++i)
        sum += power[i];
    double best = sum;
    // A loop's window may start at any frame and run over the seam; a one-shot's must fit inside,
    // so 10 frames with a window of 4 give 7 starts.
    const std::size_t starts = loop ? frames : frames - window + 1;
    for (std::size_t i = 1; i < starts; ++i) {
        sum += power[(i + window - 1) % frames] - power[i - 1];
        best = std::max(best, sum);
    }
    return std::sqrt(std::max(best, 0.0) / static_cast<double>(window));
}

double limit(Channels& audio, double ceiling, int sampleRate, bool loop) {
    const std::size_t frames = audio.empty() ? 0 : audio[0].size();
    if (frames == 0) return 1.0;
    std::vector<double> need = framePeaks(audio, loop);
    bool anyOver = false;
    // Turns the peaks into gains in place: a peak of 2 under a ceiling of 0.9 needs 0.45.
    for (double& g : need) {
        anyOver = anyOver || g > ceiling;
        g = g > ceiling ? ceiling / g : 1.0;
    }
    // A clip already under the ceiling is returned without touching a sample.
    if (!anyOver) return 1.0;
    // The gain is the mean of a sliding minimum of the same reach, so at every frame it is at most the gain
    // that frame needs; the reach also spans the interpolator so peaks between samples are covered.
    const auto reach = static_cast<std::size_t>(std::max(0.0015 * sampleRate, 2.0 * halfTaps));
    // The minimum spreads a peak's gain by the reach and the mean by as much again, so at 44100 Hz
    // the gain starts to fall about 132 frames, or 3 ms, ahead of the peak.
    std::vector<double> gain = boxMean(slidingMin(need, reach, loop), reach, loop);
    // Recover slowly after each peak (about 60 ms), never rising above what the look-ahead allows.
    const double recover = 1.0 - std::exp(-1.0 / (0.06 * sampleRate));
    double g = 1.0;
    const int passes = loop ? 2 : 1; // the second pass starts from the loop end's own state
    std::vector<double> smooth(frames);
    for (int p = 0; p < passes; ++p)
        for (std::size_t i = 0; i < frames; ++i) {
            // Drops follow the curve at once, as it is already smoothed; rises close only a small
            // share of the gap to 1 per sample. g carries over between passes.
            g = std::min(gain[i], g + (1.0 - g) * recover);
            smooth[i] = g;
        }
    for (auto& channel : audio)
        for (std::size_t i = 0; i < frames; ++i)
            channel[i] *= smooth[i];
    // Guarantee the ceiling even where the gain moved within the interpolator's span.
    double least = *std::min_element(smooth.begin(), smooth.end());
    // Measured again because an interpolated point mixes neighbours that were given different
    // gains. One factor for the whole clip then brings the peak to the ceiling without bending the
    // gain curve, and the returned gain includes it.
    const double after = truePeak(audio, loop);
    if (after > ceiling) {
        for (auto& channel : audio)
            for (double& x : channel)
                x *= ceiling / after;
        least *= ceiling / after;
    }
    return least;
}

} // namespace synth
