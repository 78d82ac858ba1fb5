// LeafCircleFill: the leaf ring. Its image's fill shows the green percent; once all nine items are bought
// and the ring is shown it cycles slowly through muted hues, in real time, until the game is reset.
#pragma once

#include "engine/behaviour.h"

namespace engine {
class Image;
}
class ObstacleManager;

class LeafCircleFill : public engine::Behaviour {
public:
    static constexpr engine::Color kRingColour{0.6392157f, 0.8588235f, 0.5803922f, 1.0f};
    static constexpr float kSaturation = 0.55f;
    static constexpr float kValue = 0.75f;
    static constexpr float kHueStep = 0.005f;   // of the full circle, per colour
    static constexpr float kColourWait = 0.07f; // real seconds between colours

    void SetFillAmount();
    // Handler of BuyButtonScript.OnBuy: the ring follows each purchase made while the shop is open.
    void Bought(int arrayNumber);
    // Lets the running colour cycles end at their next step.
    void Reset();
    engine::Routine ColorChange();

    static void describe(engine::TypeBuilder<LeafCircleFill>& t);

protected:
    void onCreate() override;
    void onEnable() override;
    void onFirstFrame() override;

private:
    engine::Image* Circle = nullptr;
    ::ObstacleManager* ObstacleManager = nullptr;
    bool colorchange = false;
};
