/*
 * Drains the swimmer's air at each fixed step under water, refills it at the surface, and shows
 * the share left as the bar's fill and colour. Surface contacts reported by PlayerControl only
 * switch the change per step; the fixed step does the arithmetic. Empty air raises OnSuffocate,
 * the swimmer's death answers by running Stop, and the game's start fills the supply again through
 * Reset.
 */
#include "player/bubble_control.h"

#include "audio/audio_manager.h"
#include "core/game_manager.h"
#include "engine/find.h"
#include "player/player_control.h"

void BubbleControl::describe(engine::TypeBuilder<BubbleControl>& t) {
    t.field("airMax", &BubbleControl::airMax, {.min = 1.0})
        .op("Reset", &BubbleControl::Reset)
        .op("Stop", &BubbleControl::Stop)
        .op("EnterSurface", &BubbleControl::EnterSurface)
        .op("LeaveSurface", &BubbleControl::LeaveSurface)
        .op("AirFull", &BubbleControl::AirFull)
        .check([](const BubbleControl& b, engine::Validation& v) {
            const engine::SceneObject& o = b.object();
            if (!v.requireChildren(o, 1, "its first child holds the alarm marker and the air bar")) return;
            const engine::SceneObject& holder = *o.child(0);
            if (!v.requireChildren(holder, 2, "the alarm marker, then the air bar")) return;
            v.requireComponent<engine::Image>(*holder.child(1), "Image",
                                              "the air bar shows the air left as its fill");
        });
}

void BubbleControl::onCreate() {
    GameManager::OnGameStart.subscribe(this, &BubbleControl::Reset);
    PlayerControl::OnPlayerDead.subscribe(this, &BubbleControl::Stop);
    stopped = false;
    isRed = false;
    isFinished = false;
    doFade = true;
}

void BubbleControl::onFirstFrame() {
    PlayerControl::EnterSurface.subscribe(this, &BubbleControl::EnterSurface);
    PlayerControl::LeaveSurface.subscribe(this, &BubbleControl::LeaveSurface);
    alarmMarker()->setActive(false);
    bubbleBar = object().child(0)->child(1)->getComponent<engine::Image>();
    airLeft = airMax;
    airAmount = kDrain;
    OnVariableChanged.subscribe(this, &BubbleControl::ChangeColor);
    Audio = findObjectOfType<AudioManager>();
    if (Audio == nullptr)
        engine::logOnce("the air supply found no AudioManager in the scene: its sounds stay silent");
}

void BubbleControl::onFixedStep() {
    if (airLeft > 0.0f) {
        // The clamp lands exactly on airMax or 0, which the equality test below and the empty
        // branch rely on. From the default 5000, draining 70 a step turns the bar red at step 51
        // (1430 left) and reaches 0 at step 72.
        airLeft = engine::clamp(airLeft + airAmount, 0.0f, airMax);
        bubbleBar->fillAmount = airLeft / airMax;
        if (airLeft == airMax)
            AirFull();
        else
            setRed(bubbleBar->fillAmount < kRedBelow);
    } else if (!stopped) {
        // Repeats every step until something stops the supply; in play the swimmer's death does at once.
        OnSuffocate.raise();
        stopSound("alarm");
    }
}

// Raises only on a change, so the alarm starts once per low spell and not again at each step.
void BubbleControl::setRed(bool red) {
    if (red == isRed) return;
    isRed = red;
    OnVariableChanged.raise(red);
}

void BubbleControl::ChangeColor(bool red) {
    alarmMarker()->setActive(red);
    bubbleBar->color = red ? kRed : kWhite;
    if (red)
        play("alarm");
    else
        stopSound("alarm");
}

// Called at every step while the air is full; isFinished keeps the sound and the green to once per
// visit, until LeaveSurface clears it.
void BubbleControl::AirFull() {
    if (isFinished) return;
    doFade = false; // a fade still running stops colouring the bar
    stopSound("breathe");
    play("bubbleComplete");
    isFinished = true;
    bubbleBar->color = kGreen;
}

void BubbleControl::EnterSurface() {
    airAmount = kRefill;
    play("breathe");
}

void BubbleControl::LeaveSurface() {
    airAmount = kDrain;
    isFinished = false;
    stopSound("breathe");
    // Only a bar that AirFull turned green needs fading; leaving the surface earlier keeps its
    // colour.
    if (bubbleBar->color == kGreen) {
        doFade = true;
        startRoutine("FadeGreen", FadeGreen());
    }
}

// Takes about a hundred passes from green to white. With doFade off the passes still count up but
// leave the colour alone, so the routine ends by itself.
engine::Routine BubbleControl::FadeGreen() {
    float step = 0.0f;
    do {
        if (doFade) {
            bubbleBar->color = engine::lerp(kGreen, kWhite, step);
            co_await engine::WaitSeconds{0.001f};
        } else {
            co_await engine::NextFrame{};
        }
        step += 0.01f;
    } while (step <= 1.0f);
}

void BubbleControl::Reset() {
    bubbleBar->color = kWhite;
    stopped = false;
    airLeft = airMax;
    alarmMarker()->setActive(false);
}

// With stopped set and the air below zero, the fixed step takes neither branch until Reset.
void BubbleControl::Stop() {
    stopped = true;
    airLeft = -1.0f;
}

engine::SceneObject* BubbleControl::alarmMarker() const {
    return object().child(0)->child(0);
}

void BubbleControl::play(const char* sound) {
    if (Audio != nullptr) Audio->Play(sound);
}

void BubbleControl::stopSound(const char* sound) {
    if (Audio != nullptr) Audio->StopSound(sound);
}
