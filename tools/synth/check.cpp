#include "check.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <sstream>

namespace synth {

namespace {

// Samples on each side of a join that set the local measure: about 12 ms, longer than one period of
// anything above 90 Hz, short enough to stay local.
constexpr std::int64_t window = 512;
// Samples next to a join left out of its local measure, so that a click does not excuse itself.
constexpr std::int64_t guard = 3;

// A join within this much of the signal's own largest step or bend, or below this floor (codec noise at
// about -54 dBFS), does not click.
constexpr double allowance = 2.0;
constexpr double floor = 0.002;

// Sliding maximum of v over [i, i + length) for every i in [0, v.size() - length].
std::vector<double> slidingMax(const std::vector<double>& v, std::size_t length) {
    std::vector<double> out(v.size() + 1 - length);
    std::deque<std::size_t> best; // indices of decreasing values
    for (std::size_t i = 0; i < v.size(); ++i) {
        while (!best.empty() && v[best.back()] <= v[i])
            best.pop_back();
        best.push_back(i);
        if (best.front() + length <= i) best.pop_front();
        if (i + 1 >= length) out[i + 1 - length] = v[best.front()];
    }
    return out;
}

// The worst join of one channel: join i lies between samples i - 1 and i. A loop wraps round, so join 0 is
// its seam; a one-shot has silence beyond both ends, so joins 0 and n are its first and last edges.
struct WorstJoin {
    std::int64_t at = 0;
    Join join;
    Join seam; // join 0
};
WorstJoin worstJoin(const std::vector<double>& x, bool loop) {
    const auto n = static_cast<std::int64_t>(x.size());
    const auto sample = [&](std::int64_t i) {
        if (loop) return x[static_cast<std::size_t>(((i % n) + n) % n)];
        return i < 0 || i >= n ? 0.0 : x[static_cast<std::size_t>(i)];
    };
    // Steps and bends over every join the local windows reach, offset by `reach`.
    const std::int64_t reach = window + 2;
    const std::int64_t joins = loop ? n : n + 1;
    std::vector<double> step(static_cast<std::size_t>(joins + 2 * reach));
    std::vector<double> bend(step.size());
    for (std::int64_t k = 0; k < static_cast<std::int64_t>(step.size()); ++k) {
        const std::int64_t i = k - reach;
        step[static_cast<std::size_t>(k)] = std::abs(sample(i) - sample(i - 1));
        // The bend at sample i - 1: both bends that touch join i are those at i - 1 and i.
        bend[static_cast<std::size_t>(k)] = std::abs(sample(i) - 2 * sample(i - 1) + sample(i - 2));
    }
    const auto length = static_cast<std::size_t>(window - guard);
    const std::vector<double> stepMax = slidingMax(step, length);
    const std::vector<double> bendMax = slidingMax(bend, length);
    WorstJoin worst;
    double worstBadness = -1.0;
    for (std::int64_t i = 0; i < joins; ++i) {
        const auto k = static_cast<std::size_t>(i + reach);
        const auto left = static_cast<std::size_t>(i + reach - window);
        const auto right = static_cast<std::size_t>(i + reach + guard + 1);
        Join j;
        j.step = step[k];
        j.bend = std::max(bend[k], bend[k + 1]);
        j.localStep = std::max(stepMax[left], stepMax[right]);
        j.localBend = std::max(bendMax[left], bendMax[right + 1]);
        const double b = j.badness();
        if (i == 0) worst.seam = j;
        if (b > worstBadness) {
            worstBadness = b;
            worst.at = i;
            worst.join = j;
        }
    }
    return worst;
}

std::string dbText(double db) {
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(1);
    out << db << " dBFS";
    return out.str();
}

} // namespace

double Join::badness() const {
    return std::max((step - floor) / (allowance * localStep), (bend - floor) / (allowance * localBend));
}

double toDb(double linear) {
    return linear > 0.0 ? 20.0 * std::log10(linear) : -999.0;
}

Measurement measure(const Decoded& decoded, bool loop) {
    Measurement m;
    m.sampleRate = decoded.sampleRate;
    m.channels = static_cast<int>(decoded.audio.size());
    const std::size_t frames = decoded.audio.empty() ? 0 : decoded.audio[0].size();
    m.seconds = decoded.sampleRate > 0 ? static_cast<double>(frames) / decoded.sampleRate : 0.0;
    m.peakDb = toDb(samplePeak(decoded.audio));
    double power = 0.0;
    for (const auto& channel : decoded.audio)
        for (double x : channel)
            power += x * x;
    const double count = static_cast<double>(frames) * static_cast<double>(decoded.audio.size());
    m.rmsDb = toDb(count > 0 ? std::sqrt(power / count) : 0.0);
    m.loudDb = toDb(loudestRms(decoded.audio, decoded.sampleRate, 0.3, loop));
    if (frames < 4) return m;
    double worst = -1.0;
    for (const auto& channel : decoded.audio) {
        m.firstSample = std::max(m.firstSample, std::abs(channel.front()));
        m.lastSample = std::max(m.lastSample, std::abs(channel.back()));
        const WorstJoin w = worstJoin(channel, loop);
        if (worst < 0 || w.seam.badness() > m.seam.badness()) m.seam = w.seam;
        if (w.join.badness() > worst) {
            worst = w.join.badness();
            m.worst = w.join;
            m.worstSeconds = static_cast<double>(w.at) / decoded.sampleRate;
        }
    }
    return m;
}

std::vector<std::string> judge(const Measurement& m, const Expectation& e) {
    std::vector<std::string> faults;
    std::ostringstream say;
    say.setf(std::ios::fixed);
    say.precision(3);
    const auto add = [&] {
        faults.push_back(say.str());
        say.str("");
    };
    if (m.sampleRate != 44100) {
        say << "sample rate is " << m.sampleRate << " Hz, not 44100";
        add();
    }
    if (m.channels < 1 || m.channels > 2) {
        say << m.channels << " channels, not mono or stereo";
        add();
    }
    if (m.peakDb > e.ceilingDb + 1e-9) {
        say << "peak " << dbText(m.peakDb) << " is above the ceiling of " << dbText(e.ceilingDb);
        add();
    }
    if (m.seconds < e.minSeconds) {
        say << "lasts " << m.seconds << " s, shorter than " << e.minSeconds << " s";
        add();
    }
    if (m.seconds > e.maxSeconds) {
        say << "lasts " << m.seconds << " s, longer than " << e.maxSeconds << " s";
        add();
    }
    if (e.maxLoudDb && m.loudDb > *e.maxLoudDb) {
        say << "loudest 300 ms is " << dbText(m.loudDb) << " RMS, louder than " << dbText(*e.maxLoudDb);
        add();
    }
    if (e.minLoudDb && m.loudDb < *e.minLoudDb) {
        say << "loudest 300 ms is " << dbText(m.loudDb) << " RMS, quieter than " << dbText(*e.minLoudDb);
        add();
    }
    const auto tell = [&](const Join& j) {
        say << "step " << j.step << " (nearby at most " << j.localStep << "), bend " << j.bend
            << " (nearby at most " << j.localBend << ")";
    };
    if (e.loop && m.seam.clicks()) {
        say << "the loop clicks at its seam: last-to-first ";
        tell(m.seam);
        add();
    } else if (m.worst.clicks()) {
        say << "clicks at " << m.worstSeconds << " s: ";
        tell(m.worst);
        add();
    }
    // A one-shot starts from and returns to silence; a sample far from zero at either end is a click.
    constexpr double edge = 0.01;
    if (!e.loop && m.firstSample > edge) {
        say << "starts with a click: first sample " << m.firstSample << " (at most " << edge << ")";
        add();
    }
    if (!e.loop && m.lastSample > edge) {
        say << "ends with a click: last sample " << m.lastSample << " (at most " << edge << ")";
        add();
    }
    return faults;
}

} // namespace synth
