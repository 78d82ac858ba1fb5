// The audio manager on the silent stand-in device: the sound table's rules, the music swap, the event
// handlers, the score-counter flag, and the music and sound toggles with the game reset.
#include "audio/audio_manager.h"
#include "core/game_manager.h"
#include "engine/late_files.h"
#include "engine/log.h"
#include "engine/scene_file.h"
#include "player/player_control.h"
#include "support/event_access.h"
#include "support/game_fixture.h"
#include "support/trace_capture.h"
#include "ui/menu_manager.h"
#include "ui/text_rise_number.h"
#include "world/coin_control.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

// One entry for each class whose events the tests below raise themselves, without the game play
// that would lead to them.
TEST_ALLOW_RAISE(engine::Event<CoinControl>)
TEST_ALLOW_RAISE(engine::Event<PlayerControl>)
TEST_ALLOW_RAISE(engine::Event<MenuManager>)
TEST_ALLOW_RAISE(engine::Event<TextRiseNumber>)

namespace {

using test_support::raise;

// The manager object with a table in scene order; "Click" is there twice.
const char* const kTable = R"([
    {"name": "TitleMusic", "clip": "TitleMusic", "volume": 0.6, "loop": true},
    {"name": "Theme", "clip": "Theme", "volume": 0.3, "loop": true},
    {"name": "waterAmbience", "clip": "waterAmbience", "volume": 0.4, "loop": true},
    {"name": "ScoreCounter", "clip": "ScoreCounter", "volume": 0.5},
    {"name": "collectCoin", "clip": "collectCoin", "volume": 0.7},
    {"name": "alarm", "clip": "alarm", "volume": 0.5, "loop": true},
    {"name": "PlayerDead", "clip": "PlayerDead", "volume": 0.8},
    {"name": "Splash", "clip": "Splash", "volume": 0.6},
    {"name": "Splash2", "clip": "Splash2", "volume": 0.6},
    {"name": "GameOver", "clip": "GameOver", "volume": 0.7},
    {"name": "NewHighscore", "clip": "NewHighscore", "volume": 0.7},
    {"name": "Click", "clip": "Click", "volume": 0.9},
    {"name": "Click", "clip": "buttonClick", "volume": 0.2}
])";

// The one object carries GameManager as component 0 and AudioManager as component 1, which is
// where the path /objects/0/components/1 in the bad-table test comes from. The table is pasted in
// as raw JSON, so it may be malformed on purpose.
std::string managerScene(const std::string& table = kTable) {
    return R"({"scene": "Test", "objects": [{"name": "Manager", "tag": "GameManager", "components": [
        {"type": "GameManager"}, {"type": "AudioManager", "Sounds": )" +
           table + "}]}]}";
}

// Holds the manager object and the menu component that load() found or added. Both pointers belong
// to the current runtime, so a test that replaces the runtime must call load() again before using
// them.
class AudioManagerTest : public GameTest {
protected:
    // Loads the manager object, adds the menu flow's stand-in, and runs the first frame.
    AudioManager& load() {
        enter(managerScene());
        manager = rt().findWithTag("GameManager");
        menu = &manager->addComponent<MenuManager>();
        // Only its music flag is wanted here: disabled, the menu flow does not set up its panels.
        menu->setEnabled(false);
        steps(1);
        return *AudioManager::Instance;
    }
    // The name must be in the table, because the lookup's result is dereferenced unchecked. For
    // "Click" this gives the first of the two records.
    engine::AudioSource& source(const char* name) { return *AudioManager::Instance->FindSound(name)->source; }
    bool playing(const char* name) { return source(name).isPlaying(); }

    engine::SceneObject* manager = nullptr;
    MenuManager* menu = nullptr;
};

} // namespace

TEST_F(AudioManagerTest, EveryRecordGetsItsOwnSourceAndTheTitleMusicStartsBeforeTheFirstFrame) {
    // Attached before load(), since the title music starts while the scene is being entered and
    // run for its first frame; a later capture would miss it.
    TraceCapture trace(rt());
    AudioManager& audio = load();
    ASSERT_EQ(audio.Sounds.size(), 13u);
    for (const Sound& s : audio.Sounds) {
        SCOPED_TRACE(s.name);
        // An assertion, because the lines after it dereference the source.
        ASSERT_NE(s.source, nullptr);
        EXPECT_EQ(&s.source->object(), manager);
        EXPECT_EQ(s.source->clip(), s.clip);
        EXPECT_EQ(s.source->volume(), s.volume);
        EXPECT_EQ(s.source->loop(), s.loop);
        EXPECT_EQ(s.source->pitch(), 1.0f);
        EXPECT_FALSE(s.mute);
    }
    // Looking up by name cannot reach the second record, so its source is compared by index: 11
    // and 12 are the two "Click" entries.
    EXPECT_NE(audio.Sounds[11].source, audio.Sounds[12].source) << "the second \"Click\" still has a source";
    EXPECT_TRUE(audio.playScoreCounter);
    EXPECT_EQ(trace.sounds(), std::vector<std::string>{"play TitleMusic"});
    EXPECT_TRUE(playing("TitleMusic"));
}

TEST_F(AudioManagerTest, ASecondAudioManagerStaysInert) {
    AudioManager& first = load();
    engine::SceneObject& other = rt().createRoot("Manager2");
    // Inactive while the component is added, so that its table is filled before the object is
    // switched on, as it would be for a component read from a scene.
    other.setActive(false);
    auto& second = other.addComponent<AudioManager>();
    second.Sounds.push_back({"alarm", {"alarm"}, 0.5f, true, false, nullptr});
    other.setActive(true);
    steps(1);
    EXPECT_EQ(AudioManager::Instance, &first);
    // The second manager neither takes over Instance nor creates sources for its records, so Play
    // has to cope with a record whose source is null.
    EXPECT_EQ(second.Sounds[0].source, nullptr);
    EXPECT_EQ(other.getComponent<engine::AudioSource>(), nullptr);
    TraceCapture trace(rt());
    second.Play("alarm");
    EXPECT_TRUE(trace.records().empty());
}

TEST_F(AudioManagerTest, TheFirstRecordOfANameWinsAndUnknownNamesDoNothing) {
    AudioManager& audio = load();
    TraceCapture trace(rt());
    audio.Play("Click");
    EXPECT_TRUE(audio.Sounds[11].source->isPlaying());
    EXPECT_FALSE(audio.Sounds[12].source->isPlaying());
    EXPECT_EQ(audio.FindSound("Click"), &audio.Sounds[11]);
    audio.SetVolume("Click", 0.1f);
    EXPECT_EQ(audio.Sounds[11].source->volume(), 0.1f);
    EXPECT_EQ(audio.Sounds[11].volume, 0.9f) << "the record keeps its scene volume";
    EXPECT_EQ(audio.Sounds[12].source->volume(), 0.2f);
    audio.StopSound("Click");
    EXPECT_FALSE(audio.Sounds[11].source->isPlaying());

    trace.clear();
    audio.Play("click"); // names are compared exactly, case included
    audio.StopSound("Nothing");
    EXPECT_EQ(audio.FindSound("Nothing"), nullptr);
    // A volume for a name the table lacks changes nothing and is said once in the process.
    std::vector<std::string> said;
    engine::setLogSink([&](std::string_view line) { said.emplace_back(line); });
    audio.SetVolume("NoSuchSound", 0.123f);
    const std::size_t first = said.size();
    audio.SetVolume("NoSuchSound", 0.123f);
    engine::setLogSink(nullptr);
    EXPECT_LE(first, 1u);
    EXPECT_EQ(said.size(), first) << "said once";
    for (const Sound& s : audio.Sounds)
        EXPECT_NE(s.source->volume(), 0.123f) << s.name;
    EXPECT_TRUE(trace.records().empty());
}

TEST_F(AudioManagerTest, PlayingAPlayingSoundRestartsIt) {
    AudioManager& audio = load();
    audio.Play("alarm");
    // Thirty frames of 0.01 s put the looping alarm 0.3 s into its clip, so that a restart can be
    // told from a sound that merely goes on.
    frames(30, 0.01);
    EXPECT_NEAR(source("alarm").time(), 0.3, 1e-6);
    TraceCapture trace(rt());
    audio.Play("alarm");
    EXPECT_TRUE(playing("alarm"));
    EXPECT_EQ(source("alarm").time(), 0.0);
    // The restart shows in the trace as one more play, with no stop before it.
    EXPECT_EQ(trace.sounds(), std::vector<std::string>{"play alarm"});
}

TEST_F(AudioManagerTest, TheScoreCountersPitchStaysOnItsSourceUntilTheNextTick) {
    AudioManager& audio = load();
    Sound* tick = audio.FindSound("ScoreCounter");
    TraceCapture trace(rt());
    audio.PlayScoreCounter(1.3f, tick);
    EXPECT_TRUE(playing("ScoreCounter"));
    // The finished text clears the flag but must not touch the pitch: 120 frames later the source
    // still has 1.3, and only the next tick sets it to 1.4.
    raise(TextRiseNumber::OnTextFinished);
    EXPECT_FALSE(audio.playScoreCounter);
    frames(120);
    EXPECT_EQ(tick->source->pitch(), 1.3f);
    audio.PlayScoreCounter(1.4f, tick);
    const auto played = trace.records("sound");
    ASSERT_EQ(played.size(), 2u);
    EXPECT_FLOAT_EQ(played[0]["pitch"].get<float>(), 1.3f);
    EXPECT_FLOAT_EQ(played[1]["pitch"].get<float>(), 1.4f);
    EXPECT_EQ(played[1]["name"], "ScoreCounter");
}

TEST_F(AudioManagerTest, GameEventsAndNamedMessagesPlayTheirSounds) {
    AudioManager& audio = load();
    // Gives death something to silence. The trace alone would not prove it, because a stop is also
    // recorded for a source that is not playing; the check after the loop looks at the source
    // itself.
    audio.Play("alarm");
    const struct {
        const char* what;
        std::function<void()> trigger;
        std::vector<std::string> sounds;
    } cases[] = {
        {"a coin", [] { raise(CoinControl::CollectCoin); }, {"play collectCoin"}},
        {"death", [] { raise(PlayerControl::OnPlayerDead); }, {"play PlayerDead", "stop alarm"}},
        {"the surface reached", [] { raise(PlayerControl::EnterSurface); }, {"play Splash"}},
        {"the surface left", [] { raise(PlayerControl::LeaveSurface); }, {"play Splash2"}},
        {"the game-over panel", [&] { rt().sendMessage(*manager, "PlayGameOver"); }, {"play GameOver"}},
        {"the high-score panel", [&] { rt().sendMessage(*manager, "PlayHighscore"); }, {"play NewHighscore"}},
        {"a click target", [&] { audio.callOperation("ClickSound"); }, {"play Click"}},
    };
    // The triggers take three routes: events raised by other classes, messages sent to the manager
    // object by method name, and an operation called by name as a click target does. A renamed
    // handler on the latter two would fail here and not in the compiler.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each case, so that the list holds only what this trigger caused.
        TraceCapture trace(rt());
        c.trigger();
        EXPECT_EQ(trace.sounds(), c.sounds);
    }
    EXPECT_FALSE(playing("alarm"));
}

TEST_F(AudioManagerTest, ADeathBuzzesADeviceThatCanWhileSoundIsOn) {
    AudioManager& audio = load();
    std::vector<double> buzzes;
    rt().setVibrator([&](double seconds) { buzzes.push_back(seconds); });
    raise(PlayerControl::OnPlayerDead);
    EXPECT_EQ(buzzes, (std::vector<double>{AudioManager::kDeathBuzz}));
    // With the sound toggle off the death is silent and not felt either.
    audio.SetSound(false);
    raise(PlayerControl::OnPlayerDead);
    EXPECT_EQ(buzzes.size(), 1u);
}

TEST_F(AudioManagerTest, TheMusicSwapsBetweenTheTitleAndTheRunAndTheScoreCounterFlagFollows) {
    AudioManager& audio = load();
    TraceCapture trace(rt());
    // The start menu clears the score-counter flag, so that the check after OnPlay can tell that
    // the flag was set again and not just left on.
    raise(MenuManager::OnStartMenu);
    EXPECT_FALSE(audio.playScoreCounter);

    raise(MenuManager::OnPlay); // its handlers clear the flag, then the theme sets it again
    EXPECT_TRUE(audio.playScoreCounter);
    EXPECT_EQ(trace.sounds(),
              (std::vector<std::string>{"play Theme", "play waterAmbience", "stop TitleMusic"}));
    EXPECT_TRUE(playing("Theme"));
    EXPECT_TRUE(playing("waterAmbience"));
    EXPECT_FALSE(playing("TitleMusic"));

    trace.clear();
    // Going back to the title stops only the theme; the water was started by OnPlay and is left
    // running.
    rt().sendMessage(*manager, "PlayTitle");
    EXPECT_EQ(trace.sounds(), (std::vector<std::string>{"play TitleMusic", "stop Theme"}));
    EXPECT_TRUE(playing("waterAmbience")) << "the water goes on through the start panel";

    // With the music off the title stays silent, yet the in-run music is still stopped directly.
    menu->theme = true;
    audio.SetMusic(false);
    trace.clear();
    // The title's record is muted now, so asking for it leaves no trace. The theme's is muted too,
    // and stopping it by name would be skipped, hence the direct stop that the expected list
    // shows.
    rt().sendMessage(*manager, "PlayTitle");
    EXPECT_EQ(trace.sounds(), std::vector<std::string>{"stop Theme"});
}

TEST_F(AudioManagerTest, TheMusicToggleStopsAllMusicAndRestartsTheMusicOfTheScreen) {
    // The menu's theme flag decides what comes back. On the start panel it is the title and the
    // water; in a run it is the theme alone, although the water was playing before the switch.
    const struct {
        bool theme;
        std::vector<std::string> restarted;
    } cases[] = {
        {false, {"play TitleMusic", "play waterAmbience"}}, // the start panel
        {true, {"play Theme"}},                             // a run, its pause and end screens
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.theme ? "in a run" : "on the start panel");
        AudioManager& audio = load();
        menu->theme = c.theme;
        audio.Play("Theme");
        audio.Play("waterAmbience");
        // Held by pointer so that it can be destroyed before the runtime it listens to, at the end
        // of each pass.
        auto trace = std::make_unique<TraceCapture>(rt());
        audio.SetMusic(false);
        EXPECT_EQ(trace->sounds(),
                  (std::vector<std::string>{"stop Theme", "stop TitleMusic", "stop waterAmbience"}));
        for (const char* m : {"Theme", "TitleMusic", "waterAmbience"}) {
            EXPECT_FALSE(playing(m)) << m;
            EXPECT_TRUE(audio.FindSound(m)->mute) << m;
        }
        EXPECT_FALSE(audio.FindSound("alarm")->mute) << "the sound toggle's records are not the music's";
        trace->clear();
        // Both calls find the record and do nothing because it is muted, so the trace stays empty.
        audio.Play("Theme");
        audio.StopSound("Theme");
        EXPECT_TRUE(trace->records().empty()) << "a muted record is neither played nor stopped by name";
        audio.SetMusic(true);
        EXPECT_EQ(trace->sounds(), c.restarted);
        for (const char* m : {"Theme", "TitleMusic", "waterAmbience"})
            EXPECT_FALSE(audio.FindSound(m)->mute) << m;
        // The order matters: the capture goes before its runtime, then the runtime itself. The
        // events are static members and outlive it, so they are cleared before the next runtime's
        // components subscribe.
        trace.reset();
        runtime_.reset();
        engine::EventRegistry::clearAll();
        runtime_ = std::make_unique<engine::Runtime>(config());
    }
}

TEST_F(AudioManagerTest, TwoPressesOfTheMusicToggleLeaveItOnWithTheMusicRestarted) {
    load();
    GameManager& gm = *GameManager::Instance;
    TraceCapture trace(rt());
    // GameManager's SetMusic takes no argument and flips the setting, whereas AudioManager's takes
    // the new state. The first press also records a stop for "Theme", which was not playing.
    gm.SetMusic();
    EXPECT_FALSE(gm.GetMusicOn());
    gm.SetMusic();
    EXPECT_TRUE(gm.GetMusicOn());
    EXPECT_EQ(trace.sounds(), (std::vector<std::string>{"stop Theme", "stop TitleMusic", "stop waterAmbience",
                                                        "play TitleMusic", "play waterAmbience"}));
}

// The table has neither "Theme" nor "waterAmbience". The toggle must give up before it touches the
// records it does find, so the title is neither muted nor stopped. The component is built by hand
// because the usual scene has the full table.
TEST_F(AudioManagerTest, WithoutATheRecordTheMusicToggleChangesNothing) {
    engine::SceneObject& o = rt().createRoot("Manager");
    o.setActive(false);
    auto& audio = o.addComponent<AudioManager>();
    audio.Sounds.push_back({"TitleMusic", {"TitleMusic"}, 0.6f, true, false, nullptr});
    o.setActive(true);
    steps(1);
    audio.SetMusic(false);
    EXPECT_FALSE(audio.Sounds[0].mute);
    EXPECT_TRUE(audio.Sounds[0].source->isPlaying());
}

TEST_F(AudioManagerTest, TheSoundToggleStopsAndMutesOnlyTheSoundsAndLeavesTheMusicAlone) {
    AudioManager& audio = load();
    GameManager& gm = *GameManager::Instance;
    audio.Play("alarm");
    TraceCapture trace(rt());
    gm.SetSound();
    EXPECT_FALSE(gm.GetSoundOn());
    EXPECT_FALSE(playing("alarm")) << "a looping alarm does not go on while sound is off";
    EXPECT_TRUE(playing("TitleMusic"));
    // Muted has to be the exact opposite of being music, so one record on the wrong side of
    // isMusic fails by its name.
    for (const Sound& s : audio.Sounds)
        EXPECT_EQ(s.mute, !AudioManager::isMusic(s.name)) << s.name;
    // Switching off may record stops for several sounds, silent ones included, so the test asks
    // only that there is nothing but stops and none of them for music.
    for (const auto& r : trace.records("sound")) {
        EXPECT_EQ(r["op"], "stop");
        EXPECT_FALSE(AudioManager::isMusic(r["name"].get<std::string>())) << r.dump();
    }

    trace.clear();
    audio.Play("collectCoin");
    audio.StopSound("alarm");
    EXPECT_FALSE(playing("collectCoin"));
    EXPECT_TRUE(trace.records().empty());

    // Unlike the music toggle, this one restarts nothing: the alarm that was cut off stays silent
    // until something plays it again.
    gm.SetSound();
    EXPECT_TRUE(gm.GetSoundOn());
    EXPECT_TRUE(trace.records().empty()) << "switching sound on starts nothing";
    EXPECT_TRUE(playing("TitleMusic"));
    audio.Play("collectCoin");
    EXPECT_TRUE(playing("collectCoin"));
}

TEST_F(AudioManagerTest, AGameResetUnmutesEverythingAndRestartsTheMusic) {
    AudioManager& audio = load();
    GameManager& gm = *GameManager::Instance;
    // Both toggles are switched off before the capture starts, so the trace holds only what the
    // reset does.
    gm.SetSound();
    gm.SetMusic();
    TraceCapture trace(rt());
    gm.Reset();
    EXPECT_TRUE(gm.GetMusicOn());
    EXPECT_TRUE(gm.GetSoundOn());
    for (const Sound& s : audio.Sounds)
        EXPECT_FALSE(s.mute) << s.name;
    // Unmuting stops nothing; the music comes back as the music toggle brings it.
    EXPECT_EQ(trace.sounds(), (std::vector<std::string>{"play TitleMusic", "play waterAmbience"}));
    EXPECT_TRUE(playing("TitleMusic"));
}

TEST_F(AudioManagerTest, ABadSoundTableIsRefusedWithThePlaceAndTheReason) {
    // A fault in a single record is reported at the table's path, a fault of the table as a whole
    // at its component's.
    const std::string sounds = "/objects/0/components/1/Sounds";
    const struct {
        std::string table;
        std::string path;
        const char* reason;
    } cases[] = {
        // The table's own check names the component; the record readers name the field.
        {R"([{"name": "Theme", "clip": "Theme", "volume": 0.3}])", "/objects/0/components/1",
         "Sounds: the table has no \"TitleMusic\""},
        {R"([{"name": "Theme", "clip": "Theme", "volume": 1.5}])", sounds,
         "\"Theme\": volume: must lie from 0 to 1"},
        {R"([{"name": "Theme", "clip": "Theme"}])", sounds, "\"Theme\": needs a \"volume\""},
        {R"([{"name": "Theme", "volume": 0.3}])", sounds, "\"Theme\": needs a \"clip\""},
        {R"([{"clip": "Theme", "volume": 0.3}])", sounds, "needs a \"name\""},
        {R"([{"name": "Theme", "clip": "Theme", "volume": 0.3, "mute": true}])", sounds,
         "\"mute\" is set while the game runs"},
        {R"([{"name": "Theme", "clip": "Theme", "volume": 0.3, "loop": 1}])", sounds,
         "\"Theme\": loop: expected true or false"},
        {R"({"name": "Theme"})", sounds, "expected an array"},
    };
    // Most of these tables lack "TitleMusic" as well, yet only the first is refused for it: the
    // records are read and checked one by one before the table as a whole.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        // The scene is only loaded, not entered, so a refused table leaves the test's runtime as
        // it was.
        auto r = engine::loadSceneText(managerScene(c.table), "audio.json", rt().types(), &rt().assets());
        ASSERT_TRUE(r.error);
        EXPECT_EQ(r.error->file, "audio.json");
        EXPECT_EQ(r.error->path, c.path);
        EXPECT_NE(r.error->reason.find(c.reason), std::string::npos) << r.error->reason;
    }
}

TEST_F(AudioManagerTest, WithInstalledAssetsEveryClipFileMustExistOrBeOnItsWay) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(testing::TempDir()) / ("audio_manager_assets_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "sounds");
    for (const char* name : {"TitleMusic", "Theme", "waterAmbience"})
        std::ofstream(root / "sounds" / (std::string(name) + ".ogg")) << "x";
    engine::Assets assets(root);
    const std::string table = R"([
        {"name": "TitleMusic", "clip": "TitleMusic", "volume": 0.6}, {"name": "Theme", "clip": "Theme", "volume": 0.3},
        {"name": "waterAmbience", "clip": "waterAmbience", "volume": 0.4},
        {"name": "ScoreCounter", "clip": "Tick", "volume": 0.5}])";
    const fs::path tick = root / "sounds" / "Tick.ogg";
    // Missing; on its way (a browser page downloads the sounds after the start screen); its download failed.
    struct Case {
        const char* name;
        void (*announce)(const fs::path&);
        const char* reason; // null: the scene loads
    };
    const Case cases[] = {
        {"missing", [](const fs::path&) {}, "is missing"},
        {"on its way", [](const fs::path& f) { engine::lateFiles().expect(f); }, nullptr},
        {"download failed",
         [](const fs::path& f) {
             engine::lateFiles().expect(f);
             engine::lateFiles().failed(f, "HTTP 404");
         },
         "could not be downloaded: HTTP 404"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::lateFiles().clear();
        c.announce(tick);
        auto r = engine::loadSceneText(managerScene(table), "audio.json", rt().types(), &assets);
        if (c.reason == nullptr) {
            EXPECT_FALSE(r.error) << r.error->message();
            continue;
        }
        ASSERT_TRUE(r.error);
        EXPECT_NE(r.error->reason.find("item 3: \"ScoreCounter\": clip: no sound clip \"Tick\" (" +
                                       tick.string() + " " + c.reason + ")"),
                  std::string::npos)
            << r.error->reason;
    }
    engine::lateFiles().clear();
    fs::remove_all(root);
}
