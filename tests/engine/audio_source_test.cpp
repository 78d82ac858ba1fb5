// Audio sources on the silent stand-in device: playing state over real time, restart, stop, the trace
// records, falling silent with the object, moving to a new device, and the scene fields.
#include "engine/audio/source.h"
#include "engine/engine_types.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "support/trace_capture.h"

#include <gtest/gtest.h>

using engine::AudioSource;
using engine::AudioSourceSettings;

namespace {

// Drives audio sources through a whole runtime, with no sound hardware, and checks what they
// report about themselves. A test builds settings with clip(), attaches them to a new root object
// with source(), and then lets time pass with realSeconds(), since playback advances only as the
// runtime's frames do. Playing state and position come from the source itself, while the trace and
// the log show what was recorded about it.
class AudioSourceTest : public ::testing::Test {
protected:
    AudioSourceTest() { engine::registerEngineTypes(rt.types()); }

    AudioSource& source(AudioSourceSettings settings) {
        engine::SceneObject& o = rt.createRoot("Speaker");
        return o.addComponent<AudioSource>(std::move(settings));
    }
    // Volume and pitch keep their defaults here; tests that need others set them on the source.
    static AudioSourceSettings clip(const char* name, bool loop = false) {
        AudioSourceSettings s;
        s.clip = {name};
        s.loop = loop;
        return s;
    }
    // Adding 0.5 before the cast rounds to the nearest frame, so a product just under a whole
    // number does not lose one: 0.4 s gives 20.5, cut to 20 frames.
    void realSeconds(double seconds) {
        // Frames of 1/50 s, the way a running game advances the device.
        for (int i = 0; i < static_cast<int>(seconds * 50.0 + 0.5); ++i)
            rt.frame(0.02);
    }

    engine::Runtime rt;
};

} // namespace

TEST_F(AudioSourceTest, AOneShotEndsAfterItsLengthInRealTimeAtItsPitchAndALoopGoesOn) {
    // The stand-in counts every clip as one second long.
    AudioSource& once = source(clip("Splash"));
    AudioSource& fast = source(clip("Splash"));
    fast.setPitch(2.0f);
    AudioSource& loop = source(clip("Theme", true));
    once.play();
    fast.play();
    loop.play();
    // The frames below still pass 0.02 s each, but scaled time stands still, so any progress must
    // come from real time.
    rt.clock().setTimeScale(0.0f); // a paused game does not hold the sound
    realSeconds(0.4);
    EXPECT_TRUE(once.isPlaying());
    EXPECT_NEAR(once.time(), 0.4, 1e-6);
    EXPECT_TRUE(fast.isPlaying());
    // 0.6 s in total: the fast source has covered 1.2 s of its one-second clip, the normal one 0.6
    // s.
    realSeconds(0.2);
    EXPECT_FALSE(fast.isPlaying()) << "at pitch 2 a one-second clip lasts half a second";
    // 1.1 s in total: the one-shot is past its end, and the loop is 0.1 s into its second round.
    realSeconds(0.5);
    EXPECT_FALSE(once.isPlaying());
    EXPECT_TRUE(loop.isPlaying());
    EXPECT_NEAR(loop.time(), 0.1, 1e-6) << "a loop wraps around to its start";

    AudioSource& silent = source(AudioSourceSettings{});
    silent.play();
    EXPECT_FALSE(silent.isPlaying()) << "a source without a clip has nothing to play";
}

TEST_F(AudioSourceTest, PlayRestartsFromTheBeginningAndStopEndsIt) {
    AudioSource& s = source(clip("Theme", true));
    s.play();
    realSeconds(0.3);
    EXPECT_NEAR(s.time(), 0.3, 1e-6);
    s.play();
    EXPECT_TRUE(s.isPlaying());
    // An exact comparison is right here: no frame has run since play(), so the position is the
    // start itself.
    EXPECT_EQ(s.time(), 0.0);
    s.stop();
    EXPECT_FALSE(s.isPlaying());
    realSeconds(0.1);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, StartsStopsAndVolumeChangesAreTracedWithTheSourcesState) {
    TraceCapture trace(rt);
    // Name and pitch are set before play() because the play record carries the state at that
    // moment. Setting them leaves no record of its own, so three are expected: volume, play, stop.
    AudioSource& s = source(clip("ScoreCounter"));
    s.setName("Tick");
    s.setPitch(1.25f);
    s.setVolume(1.5f); // clamped
    s.play();
    s.stop();
    const auto records = trace.records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0]["t"], "volume");
    EXPECT_EQ(records[0]["name"], "Tick");
    EXPECT_EQ(records[0]["value"], 1.0);
    EXPECT_EQ(records[1]["t"], "sound");
    EXPECT_EQ(records[1]["op"], "play");
    EXPECT_EQ(records[1]["name"], "Tick");
    EXPECT_EQ(records[1]["pitch"], 1.25);
    EXPECT_EQ(records[1]["volume"], 1.0);
    EXPECT_EQ(records[2]["op"], "stop");

    // Without a name of its own a source is traced by its clip.
    trace.clear();
    source(clip("Beep")).play();
    EXPECT_EQ(trace.sounds(), std::vector<std::string>{"play Beep"});
}

TEST_F(AudioSourceTest, AnInactiveSourceDoesNotStartAndDeactivationSilencesAPlayingOne) {
    std::vector<std::string> log;
    // The sink refers to the local log, so it is taken out again before the test returns.
    engine::setLogSink([&](std::string_view line) { log.emplace_back(line); });
    TraceCapture trace(rt);
    AudioSource& s = source(clip("alarm", true));
    s.play();
    // Drops the record of the first play(), so that the checks below see only what deactivation
    // and the refused play() add.
    trace.clear();
    s.object().setActive(false);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(trace.records().empty()) << "the engine silenced it; the game asked for nothing";
    s.play();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(trace.records().empty());
    EXPECT_EQ(log.size(), 1u) << "one line says why the sound did not start";
    s.object().setActive(true);
    EXPECT_FALSE(s.isPlaying()) << "coming back does not resume it";
    s.play();
    EXPECT_TRUE(s.isPlaying());
    engine::setLogSink({});
}

TEST_F(AudioSourceTest, ANewDeviceTakesOverTheSourcesWithTheirSettings) {
    AudioSource& s = source(clip("Theme", true));
    s.setPitch(0.5f);
    s.play();
    // Every clip of this device is four seconds long, so the pitch shows in how long it plays.
    auto next = std::make_unique<engine::NullAudioDevice>(4.0);
    // The reference is taken before ownership moves to the runtime. It stays good afterwards
    // because moving a unique_ptr does not move the device.
    engine::NullAudioDevice& device = *next;
    rt.setAudioDevice(std::move(next));
    EXPECT_FALSE(s.isPlaying()) << "the new device has heard nothing of the source yet";
    // Without this the source would loop and never end. Pitch 0.5 was set on the old device and
    // must carry over: a four-second clip then lasts 8 s, so it still plays at 7.9 s and has ended
    // at 8.1 s.
    s.setLoop(false);
    s.play();
    EXPECT_EQ(device.voiceCount(), 1u);
    realSeconds(7.9);
    EXPECT_TRUE(s.isPlaying());
    realSeconds(0.2);
    EXPECT_FALSE(s.isPlaying());
    s.object().runtime()->destroy(s.object());
    // The voice is counted after one more frame, so the test does not demand that it goes within
    // destroy() itself.
    rt.frame(0.02);
    EXPECT_EQ(device.voiceCount(), 0u) << "a destroyed source gives its voice back";
}

TEST_F(AudioSourceTest, SceneFilesSetClipVolumePitchAndLoopWithinTheirRanges) {
    // Puts the component alone on a single object, so every fault path starts with
    // /objects/0/components/0. The scene is only loaded, never entered into the runtime.
    auto load = [&](const char* component) {
        const std::string text =
            std::string(R"({"scene": "S", "objects": [{"name": "Speaker", "components": [)") + component +
            "]}]}";
        return engine::loadSceneText(text, "speaker.json", rt.types(), &rt.assets());
    };
    auto ok = load(R"({"type": "AudioSource", "clip": "Theme", "volume": 0.25, "pitch": 1.5, "loop": true})");
    ASSERT_FALSE(ok.error) << ok.error->message();
    // Points into the scene held by ok, which must outlive it.
    const AudioSource* s = ok.scene->roots[0]->getComponent<AudioSource>();
    EXPECT_EQ(s->clip().name, "Theme");
    EXPECT_EQ(s->volume(), 0.25f);
    EXPECT_EQ(s->pitch(), 1.5f);
    EXPECT_TRUE(s->loop());

    // Each component has one bad field, and the error path must end in that field's key.
    const struct {
        const char* component;
        const char* path;
    } faults[] = {
        {R"({"type": "AudioSource", "volume": 2})", "/objects/0/components/0/volume"},
        {R"({"type": "AudioSource", "pitch": 0})", "/objects/0/components/0/pitch"},
        {R"({"type": "AudioSource", "clip": ""})", "/objects/0/components/0/clip"},
        {R"({"type": "AudioSource", "clip": 3})", "/objects/0/components/0/clip"},
    };
    for (const auto& f : faults) {
        auto r = load(f.component);
        ASSERT_TRUE(r.error) << f.component;
        EXPECT_EQ(r.error->path, f.path);
    }
}
