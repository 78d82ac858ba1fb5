// The OpenAL sound device, heard through OpenAL's loopback device: a started source sounds at the pitch
// it was given, a stopped one falls silent, play restarts, one-shots end by themselves, a bad clip is
// reported and stays silent, a clip that comes late (a browser downloading it) starts where it would be
// by then (each with clips decoded whole and with clips streamed), a streamed clip mixes to the same
// samples as the whole one, and opening the device without a sound card costs one warning line.
#include "engine/audio/source.h"
#include "engine/late_files.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "platform/openal/device.h"

#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <numbers>
#include <sndfile.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using engine::AudioSource;
using platform::OpenAlDevice;

namespace {

constexpr int kClipRate = 44100;
constexpr double kToneHz = 440.0;

// A clip as the game's clips are stored: OGG Vorbis, interleaved samples.
void writeClip(const fs::path& file, const std::vector<float>& samples, int channels) {
    SF_INFO info{};
    info.samplerate = kClipRate;
    info.channels = channels;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
    ASSERT_NE(out, nullptr) << sf_strerror(nullptr);
    sf_writef_float(out, samples.data(), static_cast<sf_count_t>(samples.size()) / channels);
    sf_close(out);
}

// A mono sine clip.
void writeSine(const fs::path& file, double seconds) {
    std::vector<float> samples(static_cast<std::size_t>(seconds * kClipRate));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = 0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * kToneHz *
                                                        static_cast<double>(i) / kClipRate));
    }
    writeClip(file, samples, 1);
}

// Frequency of the left channel from its upward zero crossings.
double frequency(const std::vector<float>& stereo, int rate) {
    int crossings = 0;
    int first = -1;
    int last = -1;
    for (std::size_t i = 2; i < stereo.size(); i += 2) {
        if (stereo[i - 2] < 0.0f && stereo[i] >= 0.0f) {
            const int frame = static_cast<int>(i / 2);
            if (first < 0) first = frame;
            last = frame;
            ++crossings;
        }
    }
    if (crossings < 2) return 0.0;
    return (crossings - 1) * static_cast<double>(rate) / (last - first);
}

float peak(const std::vector<float>& samples) {
    float p = 0.0f;
    for (float s : samples)
        p = std::max(p, std::fabs(s));
    return p;
}

// Each test twice: with clips decoded whole, and with every clip streamed from its file.
class OpenAlDeviceTest : public ::testing::TestWithParam<bool> {
protected:
    OpenAlDeviceTest() {
        // Tests run side by side in processes of their own: each gets its own folder.
        root_ = fs::path(testing::TempDir()) / ("openal_device_test_" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "sounds");
        writeSine(root_ / "sounds" / "sine.ogg", 2.0);
        writeSine(root_ / "sounds" / "short.ogg", 0.25);
        std::ofstream(root_ / "sounds" / "bad.ogg") << "not a sound";
        engine::RuntimeConfig config;
        config.assetsDir = root_;
        rt_ = std::make_unique<engine::Runtime>(config);
        auto device = OpenAlDevice::openLoopback();
        if (device == nullptr) {
            ADD_FAILURE() << "OpenAL has no loopback device";
            return;
        }
        device_ = device.get();
        if (GetParam()) device_->setStreamLongerThan(0.0);
        rt_->setAudioDevice(std::move(device));
    }
    ~OpenAlDeviceTest() override {
        rt_.reset();
        engine::lateFiles().clear();
        fs::remove_all(root_);
    }

    AudioSource& source(const char* clip, float pitch = 1.0f) {
        engine::AudioSourceSettings s;
        s.clip = {clip};
        s.pitch = pitch;
        return rt_->createRoot(clip).addComponent<AudioSource>(std::move(s));
    }
    std::vector<float> render(double seconds) {
        std::vector<float> out;
        device_->render(out, static_cast<int>(seconds * device_->sampleRate()));
        return out;
    }

    fs::path root_;
    std::unique_ptr<engine::Runtime> rt_;
    OpenAlDevice* device_ = nullptr;
};

} // namespace

TEST_P(OpenAlDeviceTest, AStartedSourceSoundsAtItsPitchAndAStoppedOneFallsSilent) {
    ASSERT_NE(device_, nullptr);
    for (float pitch : {1.0f, 0.8f, 1.7f}) {
        SCOPED_TRACE(pitch);
        AudioSource& s = source("sine", pitch);
        EXPECT_EQ(peak(render(0.05)), 0.0f) << "nothing sounds before play";
        s.play();
        const std::vector<float> heard = render(0.5);
        EXPECT_GT(peak(heard), 0.2f);
        EXPECT_NEAR(frequency(heard, device_->sampleRate()), kToneHz * pitch, kToneHz * pitch * 0.01);
        s.stop();
        render(0.02); // room for a short fade-out
        EXPECT_LT(peak(render(0.2)), 1e-5f);
        EXPECT_FALSE(s.isPlaying());
    }
}

TEST_P(OpenAlDeviceTest, PlayRestartsAPlayingSourceAndVolumeScalesIt) {
    ASSERT_NE(device_, nullptr);
    AudioSource& s = source("sine");
    s.play();
    const float loud = peak(render(0.3));
    EXPECT_NEAR(s.time(), 0.3, 0.02);
    s.play();
    EXPECT_LT(s.time(), 0.02);
    EXPECT_TRUE(s.isPlaying());
    s.setVolume(0.25f);
    render(0.02);
    EXPECT_NEAR(peak(render(0.2)), loud * 0.25f, loud * 0.05f);
}

TEST_P(OpenAlDeviceTest, KeepingTimeAOneShotEndsByItselfAndALoopGoesOn) {
    ASSERT_NE(device_, nullptr);
    device_->setKeepTime(true); // as when the game runs on the loopback device for want of a card
    AudioSource& once = source("short");
    AudioSource& loop = source("sine");
    loop.setLoop(true);
    once.play();
    loop.play();
    rt_->frame(0.1);
    rt_->frame(0.1);
    EXPECT_TRUE(once.isPlaying());
    for (int i = 0; i < 25; ++i)
        rt_->frame(0.1); // 2.7 s: past the end of both clips
    EXPECT_FALSE(once.isPlaying());
    EXPECT_TRUE(loop.isPlaying());
}

TEST_P(OpenAlDeviceTest, AClipThatCannotBeReadIsNamedOnceAndStaysSilent) {
    ASSERT_NE(device_, nullptr);
    std::vector<std::string> log;
    engine::setLogSink([&](std::string_view line) { log.emplace_back(line); });
    AudioSource& bad = source("bad");
    AudioSource& again = source("bad");
    AudioSource& missing = source("missing");
    bad.play();
    again.play();
    missing.play();
    engine::setLogSink({});
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].find((root_ / "sounds" / "bad.ogg").string()), std::string::npos) << log[0];
    EXPECT_NE(log[1].find((root_ / "sounds" / "missing.ogg").string()), std::string::npos) << log[1];
    EXPECT_FALSE(bad.isPlaying());
    EXPECT_EQ(peak(render(0.1)), 0.0f);
}

TEST_P(OpenAlDeviceTest, AClipOnItsWayStartsWhenItArrivesWhereItWouldBeByThen) {
    ASSERT_NE(device_, nullptr);
    // The page announces the clips it will download, then writes each where the game looks for it.
    const fs::path file = root_ / "sounds" / "late.ogg";
    const auto arrive = [&](const fs::path& clip, double seconds) {
        writeSine(file, seconds);
        if (clip != file) fs::rename(file, clip);
        engine::lateFiles().arrived(clip);
    };
    struct Case {
        const char* name;
        double seconds; // the clip's length
        bool loop;
        bool stopped;  // stopped before it came
        double waited; // from play to its arrival
        bool heard;
        double at; // where it starts
    };
    const Case cases[] = {
        {"one-shot", 2.0, false, false, 0.4, true, 0.4},
        {"loop, wrapped round", 0.25, true, false, 0.6, true, 0.1},
        {"one-shot that would have ended", 0.25, false, false, 0.6, false, 0.0},
        {"stopped before it came", 2.0, true, true, 0.3, false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path clip = root_ / "sounds" / (std::string("late-") + std::to_string(&c - cases) + ".ogg");
        engine::lateFiles().expect(clip);
        AudioSource& s = source(clip.stem().c_str());
        s.setLoop(c.loop);
        s.play();
        if (c.stopped) s.stop();
        EXPECT_EQ(s.isPlaying(), !c.stopped) << "asked to play, it counts as playing while it is on its way";
        device_->update(c.waited);
        EXPECT_EQ(peak(render(0.05)), 0.0f) << "nothing to hear before it comes";
        arrive(clip, c.seconds);
        device_->update(0.0);
        EXPECT_EQ(s.isPlaying(), c.heard);
        if (c.heard) {
            EXPECT_NEAR(s.time(), c.at, 0.02);
        }
        const std::vector<float> heard = render(0.1);
        if (c.heard) {
            EXPECT_GT(peak(heard), 0.2f);
            EXPECT_NEAR(frequency(heard, device_->sampleRate()), kToneHz, kToneHz * 0.01);
        } else {
            EXPECT_EQ(peak(heard), 0.0f);
        }
        s.stop();
        render(0.05);
    }
}

TEST_P(OpenAlDeviceTest, AClipWhoseDownloadFailedStaysSilent) {
    ASSERT_NE(device_, nullptr);
    const fs::path clip = root_ / "sounds" / "never.ogg";
    engine::lateFiles().expect(clip);
    AudioSource& s = source("never");
    s.play();
    engine::lateFiles().failed(clip, "HTTP 404");
    device_->update(0.1);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(peak(render(0.1)), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(WholeAndStreamed, OpenAlDeviceTest, ::testing::Bool(),
                         [](const auto& param) { return param.param ? "Streamed" : "Whole"; });

TEST(OpenAlStreaming, AStreamedClipMixesToTheSameSamplesAsTheWholeClip) {
    // Stereo, different in each channel and never repeating within the clip, 1.3 s: a loop crosses its
    // end three times in 4 s, and the pieces queued ahead end at many places within it.
    const fs::path file = fs::path(testing::TempDir()) / ("streamed_" + std::to_string(getpid()) + ".ogg");
    const int frames = static_cast<int>(1.3 * kClipRate);
    std::vector<float> samples(static_cast<std::size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kClipRate;
        samples[static_cast<std::size_t>(i) * 2] =
            0.4f * static_cast<float>(std::sin(2.0 * std::numbers::pi * (200.0 + 300.0 * t) * t));
        samples[static_cast<std::size_t>(i) * 2 + 1] =
            0.3f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 97.0 * t * t));
    }
    writeClip(file, samples, 2);
    struct Way {
        std::unique_ptr<OpenAlDevice> device;
        OpenAlDevice::Voice loop = 0;
        OpenAlDevice::Voice once = 0;
        std::vector<float> heard;
    };
    Way ways[2];
    for (int k = 0; k < 2; ++k) {
        Way& w = ways[k];
        w.device = OpenAlDevice::openLoopback();
        ASSERT_NE(w.device, nullptr);
        w.device->setStreamLongerThan(k == 0 ? 1e9 : 1.0); // whole, then streamed
        w.loop = w.device->createVoice({.clipFile = file, .volume = 0.5f, .pitch = 1.25f, .loop = true});
        w.once = w.device->createVoice({.clipFile = file, .volume = 0.5f});
        w.device->play(w.loop);
        w.device->play(w.once);
        w.device->render(w.heard, 4 * OpenAlDevice::kLoopbackRate);
    }
    fs::remove(file);
    ASSERT_EQ(ways[0].heard.size(), ways[1].heard.size());
    EXPECT_GT(peak(ways[0].heard), 0.2f);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < ways[0].heard.size(); ++i)
        differing += ways[0].heard[i] != ways[1].heard[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u) << "of " << ways[0].heard.size() << " samples";
    for (const Way& w : ways) {
        EXPECT_TRUE(w.device->isPlaying(w.loop));
        EXPECT_FALSE(w.device->isPlaying(w.once));
    }
    EXPECT_NEAR(ways[1].device->playbackTime(ways[1].loop), ways[0].device->playbackTime(ways[0].loop), 1e-3);
}

TEST(OpenAudioDevice, HeadlessHasNoDeviceAndNoSoundCardCostsOneWarningLine) {
    auto headless = platform::openAudioDevice(true);
    EXPECT_NE(dynamic_cast<engine::NullAudioDevice*>(headless.get()), nullptr);

    // Catch what the sound libraries would print themselves while the device is opened.
    const fs::path caught =
        fs::path(testing::TempDir()) / ("open_audio_stderr_" + std::to_string(getpid()) + ".txt");
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int file = open(caught.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(file, 0);
    dup2(file, STDERR_FILENO);
    close(file);
    std::vector<std::string> log;
    engine::setLogSink([&](std::string_view line) { log.emplace_back(line); });
    auto device = platform::openAudioDevice(false);
    engine::setLogSink({});
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);

    std::ifstream in(caught);
    const std::string libraryOutput((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(caught);
    EXPECT_EQ(libraryOutput, "");
    auto* openal = dynamic_cast<OpenAlDevice*>(device.get());
    ASSERT_NE(openal, nullptr);
    if (openal->isLoopback()) {
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find("no sound device"), std::string::npos) << log[0];
    } else {
        EXPECT_TRUE(log.empty()) << "a machine with a sound card plays without a warning";
    }
}
