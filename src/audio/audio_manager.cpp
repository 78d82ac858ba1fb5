#include "audio/audio_manager.h"

#include "core/game_manager.h"
#include "engine/find.h"
#include "engine/scene_file.h"
#include "player/player_control.h"
#include "ui/menu_manager.h"
#include "ui/text_rise_number.h"
#include "world/coin_control.h"

#include <algorithm>

namespace {
// Names the game's own rules reach without a guard: the music swap and the score ticks.
constexpr std::string_view kRequired[] = {"Theme", "TitleMusic", "waterAmbience", "ScoreCounter"};
} // namespace

bool AudioManager::isMusic(std::string_view name) {
    return std::find(std::begin(kMusic), std::end(kMusic), name) != std::end(kMusic);
}

void AudioManager::describe(engine::TypeBuilder<AudioManager>& t) {
    t.field("Sounds", &AudioManager::Sounds)
        .op("ClickSound", &AudioManager::ClickSound)
        .op("StopScoreCounter", &AudioManager::StopScoreCounter)
        .op("PlayTitle", &AudioManager::PlayTitle)
        .op("PlayGameOver", &AudioManager::PlayGameOver)
        .op("PlayHighscore", &AudioManager::PlayHighscore)
        .check([](const AudioManager& a, engine::Validation& v) {
            for (std::string_view name : kRequired) {
                const bool found = std::any_of(a.Sounds.begin(), a.Sounds.end(),
                                               [&](const Sound& s) { return s.name == name; });
                if (!found)
                    v.fail("Sounds: the table has no \"" + std::string(name) +
                           "\", which the game plays unasked");
            }
        });
}

void AudioManager::onCreate() {
    // A second manager object (a scene loaded again) is removed by its GameManager; until then it stays
    // inert.
    if (Instance != nullptr) return;
    Instance = this;
    playScoreCounter = true;
    for (Sound& s : Sounds) {
        // The pitch stays at the engine's default; only the score ticks change it.
        engine::AudioSourceSettings settings;
        settings.clip = s.clip;
        settings.volume = s.volume;
        settings.loop = s.loop;
        settings.name = s.name;
        s.source = &object().addComponent<engine::AudioSource>(std::move(settings));
    }
}

void AudioManager::onFirstFrame() {
    if (Instance != this) return;
    Play("TitleMusic");
    CoinControl::CollectCoin.subscribe(this, &AudioManager::PlayCoinSound);
    PlayerControl::OnPlayerDead.subscribe(this, &AudioManager::playPlayerDeadSound);
    PlayerControl::EnterSurface.subscribe(this, &AudioManager::PlaySplash);
    PlayerControl::LeaveSurface.subscribe(this, &AudioManager::PlaySplash2);
    MenuManager::OnStartMenu.subscribe(this, &AudioManager::StopScoreCounter);
    // Cleared first, set again by the theme: a run starts with the ticks allowed.
    MenuManager::OnPlay.subscribe(this, &AudioManager::StopScoreCounter);
    MenuManager::OnPlay.subscribe(this, &AudioManager::PlayTheme);
    TextRiseNumber::OnTextFinished.subscribe(this, &AudioManager::StopScoreCounter);
    GameManager::OnReset.subscribe(this, &AudioManager::Reset);
    playScoreCounter = true;
}

void AudioManager::onDestroy() {
    if (Instance == this) Instance = nullptr;
}

Sound* AudioManager::FindSound(std::string_view sound) {
    for (Sound& s : Sounds) {
        if (s.name == sound) return &s;
    }
    return nullptr;
}

void AudioManager::Play(std::string_view name) {
    Sound* s = FindSound(name);
    if (s == nullptr || s->mute || s->source == nullptr) return;
    s->source->play();
}

void AudioManager::StopSound(std::string_view name) {
    Sound* s = FindSound(name);
    if (s == nullptr || s->mute || s->source == nullptr) return;
    s->source->stop();
}

void AudioManager::SetVolume(std::string_view name, float vol) {
    Sound* s = FindSound(name);
    if (s == nullptr) {
        engine::logOnce("no sound named \"" + std::string(name) + "\" to set the volume of");
        return;
    }
    if (s->source != nullptr) s->source->setVolume(vol);
}

void AudioManager::stopSource(std::string_view name) {
    if (Sound* s = FindSound(name); s != nullptr && s->source != nullptr) s->source->stop();
}

void AudioManager::ClickSound() {
    if (AudioManager* scene = findObjectOfType<AudioManager>()) scene->Play("Click");
}

void AudioManager::StopScoreCounter() {
    playScoreCounter = false;
}

void AudioManager::PlayScoreCounter(float Pitch, Sound* s) {
    if (s != nullptr && s->source != nullptr) s->source->setPitch(Pitch);
    Play("ScoreCounter");
}

void AudioManager::PlayCoinSound() {
    Play("collectCoin");
}

void AudioManager::playPlayerDeadSound() {
    Play("PlayerDead");
    StopSound("alarm");
    // On a phone the death is felt too, while sound is on: the buzz is part of the sound.
    if (const Sound* s = FindSound("PlayerDead"); s != nullptr && !s->mute)
        engine::runtime().vibrate(kDeathBuzz);
}

void AudioManager::PlayTitle() {
    Play("TitleMusic");
    stopSource("Theme"); // also when muted: the in-run music never outlasts the run's screens
}

void AudioManager::PlayTheme() {
    Play("Theme");
    Play("waterAmbience");
    stopSource("TitleMusic");
    playScoreCounter = true;
}

void AudioManager::PlayGameOver() {
    Play("GameOver");
}

void AudioManager::PlaySplash() {
    Play("Splash");
}

void AudioManager::PlaySplash2() {
    Play("Splash2");
}

void AudioManager::PlayHighscore() {
    Play("NewHighscore");
}

void AudioManager::SetMusic(bool on) {
    if (FindSound("Theme") == nullptr) return;
    // During a run (and on its pause and end screens) the in-run music comes back; otherwise the title's.
    const MenuManager* menu = findObjectOfType<MenuManager>();
    const bool theme = menu != nullptr && menu->theme;
    const auto apply = [&](std::string_view name, bool startWhenOn) {
        Sound* s = FindSound(name);
        if (s == nullptr) return;
        s->mute = !on;
        if (s->source == nullptr) return;
        if (!on)
            s->source->stop();
        else if (startWhenOn)
            s->source->play(); // restarts it when it plays
    };
    apply("Theme", theme);
    apply("TitleMusic", !theme);
    apply("waterAmbience", !theme);
}

void AudioManager::SetSound(bool on) {
    for (Sound& s : Sounds) {
        if (isMusic(s.name)) continue;
        // Nothing keeps sounding while sound is off (a looping alarm would otherwise go on until sound is
        // back). Every source is stopped, playing or not, so the trace does not hang on a device's timing.
        if (!on && s.source != nullptr) s.source->stop();
        s.mute = !on;
    }
}

void AudioManager::Reset() {
    SetSound(true);
    SetMusic(true);
}

std::optional<std::string> engine::FieldCodec<Sound>::read(Sound& out, const nlohmann::json& j,
                                                           engine::LoadContext& ctx) {
    if (!j.is_object()) return std::string(R"(expected a sound record {"name", "clip", "volume", "loop"})");
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (key == "name" || key == "clip" || key == "volume" || key == "loop" || key == "notes") continue;
        if (key == "mute" || key == "source")
            return "\"" + key + "\" is set while the game runs, not in the scene";
        return "unknown key \"" + key + "\" of a sound record";
    }
    if (!j.contains("name")) return std::string("a sound record needs a \"name\"");
    if (auto err = FieldCodec<std::string>::read(out.name, j["name"], ctx)) return "name: " + *err;
    if (out.name.empty()) return std::string("name: must not be empty");
    const std::string who = "\"" + out.name + "\": ";
    if (!j.contains("clip")) return who + "needs a \"clip\"";
    if (auto err = FieldCodec<AudioClip>::read(out.clip, j["clip"], ctx)) return who + "clip: " + *err;
    if (out.clip.empty()) return who + "clip: expected the name of a sound clip";
    if (!j.contains("volume")) return who + "needs a \"volume\" (0 to 1)";
    if (auto err = FieldCodec<float>::read(out.volume, j["volume"], ctx)) return who + "volume: " + *err;
    if (out.volume < 0.0f || out.volume > 1.0f) return who + "volume: must lie from 0 to 1";
    out.loop = false;
    if (j.contains("loop")) {
        if (auto err = FieldCodec<bool>::read(out.loop, j["loop"], ctx)) return who + "loop: " + *err;
    }
    out.mute = false;
    out.source = nullptr;
    return std::nullopt;
}
