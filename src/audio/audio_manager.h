// AudioManager: every sound of the game, played by name from the scene's table. It gives each record
// its own source, swaps the title and in-run music, answers the game's events with their sounds, carries
// the music and sound toggles out through the records' mute flags, and holds the flag that lets the
// rising numbers tick.
#pragma once

#include "engine/audio/source.h"
#include "engine/behaviour.h"

#include <string>
#include <string_view>
#include <vector>

// One record of the sound table.
struct Sound {
    std::string name; // the key it is played by; compared exactly
    engine::AudioClip clip;
    float volume = 0.0f; // initial volume of its source, 0..1
    bool loop = false;
    bool mute = false;                     // runtime: its toggle is off; play and stop by name leave it alone
    engine::AudioSource* source = nullptr; // runtime: its own channel on the manager object
};

class AudioManager : public engine::Behaviour {
public:
    static inline AudioManager* Instance = nullptr;

    // The three music records, governed by the music toggle; every other record follows the sound toggle.
    static constexpr std::string_view kMusic[] = {"Theme", "TitleMusic", "waterAmbience"};
    static constexpr double kDeathBuzz = 0.2; // seconds the device vibrates when the swimmer dies
    static bool isMusic(std::string_view name);

    std::vector<Sound> Sounds;
    bool playScoreCounter = false;

    void Play(std::string_view name);
    void StopSound(std::string_view name);
    void SetVolume(std::string_view name, float vol);
    // The first record of that name, or null.
    Sound* FindSound(std::string_view sound);
    void ClickSound();
    void StopScoreCounter();
    // Sets the pitch on s's source (it stays there), then plays "ScoreCounter".
    void PlayScoreCounter(float Pitch, Sound* s);

    void SetMusic(bool on);
    void SetSound(bool on);

    static void describe(engine::TypeBuilder<AudioManager>& t);

protected:
    void onCreate() override;
    void onFirstFrame() override;
    void onDestroy() override;

private:
    void PlayCoinSound();
    void playPlayerDeadSound();
    void PlayTitle();
    void PlayTheme();
    void PlayGameOver();
    void PlaySplash();
    void PlaySplash2();
    void PlayHighscore();
    void Reset();
    // Stops a record's source directly, past its mute flag.
    void stopSource(std::string_view name);
};

// A record as the scene writes it: {"name": ..., "clip": ..., "volume": 0..1, "loop": false}.
template <>
struct engine::FieldCodec<Sound> {
    static std::optional<std::string> read(Sound& out, const nlohmann::json& j, engine::LoadContext& ctx);
};
