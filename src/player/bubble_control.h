// BubbleControl: the swimmer's air supply and its bar.
#pragma once

#include "engine/behaviour.h"
#include "engine/ui/image.h"

class AudioManager;

class BubbleControl : public engine::Behaviour {
public:
    static inline engine::Event<BubbleControl> OnSuffocate{"BubbleControl.OnSuffocate"};
    using OnVariableChangedDelegate = engine::Event<BubbleControl, bool>; // (newValue)
    static inline OnVariableChangedDelegate OnVariableChanged{"BubbleControl.OnVariableChanged"};

    static constexpr engine::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr engine::Color kRed{0.93f, 0.0f, 0.16f, 1.0f};
    static constexpr engine::Color kGreen{0.7955f, 1.0f, 0.7641f, 1.0f};
    static constexpr float kDrain = -70.0f;  // air units per fixed step under water
    static constexpr float kRefill = 380.0f; // air units per fixed step at the surface
    static constexpr float kRedBelow = 0.3f; // share of the air under which the bar is red

    float airMax = 5000.0f; // full air, in air units

    void Reset();
    void Stop();
    void EnterSurface();
    void LeaveSurface();
    void setRed(bool red);
    void ChangeColor(bool red);
    void AirFull();

    float air() const { return airLeft; }
    bool red() const { return isRed; }

    static void describe(engine::TypeBuilder<BubbleControl>& t);

protected:
    void onCreate() override;
    void onFirstFrame() override;
    void onFixedStep() override;

private:
    engine::Routine FadeGreen();
    engine::SceneObject* alarmMarker() const;
    void play(const char* sound);
    void stopSound(const char* sound);

    engine::Image* bubbleBar = nullptr;
    float airLeft = 0.0f;   // air units; -1 while stopped
    float airAmount = 0.0f; // change of airLeft per fixed step
    bool stopped = false;
    bool isRed = false;
    bool isFinished = false;
    bool doFade = true;
    ::AudioManager* Audio = nullptr;
};
