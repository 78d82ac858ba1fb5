/*
 * Both effects write the colour of the Image on their own object, which the load check demands;
 * one is driven by a routine, the other by the fixed step.
 */
#include "ui/screen_effects.h"

namespace {
void requireImage(const engine::Component& c, engine::Validation& v) {
    v.requireComponent<engine::Image>(c.object(), "Image", "the picture the effect changes");
}
} // namespace

void ChangeColor::describe(engine::TypeBuilder<ChangeColor>& t) {
    t.check([](const ChangeColor& c, engine::Validation& v) { requireImage(c, v); });
}

void ChangeColor::onCreate() {
    image = object().getComponent<engine::Image>();
    f = 0.0f;
}

void ChangeColor::onEnable() {
    // Hiding the object ends the routine, so each showing has to start it again.
    startRoutine("ColorChange", ColorChange());
}

engine::Routine ChangeColor::ColorChange() {
    for (;;) {
        image->color = engine::hsvToRgb(f, 0.5f, 1.0f);
        // 200 steps of 0.1 seconds make a full turn of the hues in about 20 seconds.
        f = f + 0.005f;
        if (f > 1.0f) f = 0.0f;
        co_await engine::WaitRealSeconds{0.1f};
    }
}

void transparencyShift::describe(engine::TypeBuilder<transparencyShift>& t) {
    t.check([](const transparencyShift& c, engine::Validation& v) { requireImage(c, v); });
}

void transparencyShift::onCreate() {
    alpha = 0.0f;
    f = 0.05f;
}

void transparencyShift::onFirstFrame() {
    image = object().getComponent<engine::Image>();
}

void transparencyShift::onFixedStep() {
    image->color = {1.0f, 1.0f, 1.0f, alpha};
    // Reaching 0.7 from 0 takes 14 steps of 0.05.
    alpha = alpha + f;
    // The upper turn is compared in double precision, as the float sum creeps just past 0.7.
    if (alpha <= 0.0f || static_cast<double>(alpha) >= 0.7) f = -f;
}
