// Two effects for menu pictures: ChangeColor cycles an image through every hue in real time (so also on
// the pause screen), transparencyShift pulses a white image between clear and 0.7 opaque in fixed steps.
#pragma once

#include "engine/behaviour.h"
#include "engine/ui/image.h"

class ChangeColor : public engine::Behaviour {
public:
    static void describe(engine::TypeBuilder<ChangeColor>& t);

protected:
    void onCreate() override;
    void onEnable() override;

private:
    engine::Routine ColorChange();

    engine::Image* image = nullptr;
    float f = 0.0f; // the hue shown next, 0..1; kept while hidden
};

class transparencyShift : public engine::Behaviour {
public:
    static void describe(engine::TypeBuilder<transparencyShift>& t);

protected:
    void onCreate() override;
    void onFirstFrame() override;
    void onFixedStep() override;

private:
    engine::Image* image = nullptr;
    float alpha = 0.0f; // the opacity shown next
    float f = 0.0f;     // change of alpha per fixed step, +0.05 or -0.05
};
