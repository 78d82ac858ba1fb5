/*
 * Runs the count as a routine started by MenuManager::OnResume. MenuManager::Resume must activate
 * the panel and this label before it raises that event, because a routine can only start on an
 * active object.
 */
#include "ui/countdown_control.h"

#include "audio/audio_manager.h"
#include "engine/find.h"
#include "ui/menu_manager.h"

#include <string>

void CountdownControl::describe(engine::TypeBuilder<CountdownControl>& t) {
    t.check([](const CountdownControl& c, engine::Validation& v) {
        v.requireComponent<engine::Text>(c.object(), "Text", "the label that shows the numbers");
        if (c.object().parent() == nullptr) v.fail("the countdown label must sit in its countdown panel");
    });
}

void CountdownControl::onCreate() {
    MenuManager::OnResume.subscribe(this, &CountdownControl::StartCount);
    text = object().getComponent<engine::Text>();
    Audio = findObjectOfType<::AudioManager>();
    text->text = "3";
}

void CountdownControl::onEnable() {
    // A count cut short by a pause may have left 2 or 1 here.
    text->text = "3";
}

void CountdownControl::StartCount() {
    startRoutine("Count", Count());
}

engine::Routine CountdownControl::Count() {
    // Shows 3, 2 and 1 for 0.8 seconds each, 2.4 real seconds in all.
    int n = 3;
    do {
        text->text = std::to_string(n);
        Audio->Play("Beep");
        co_await engine::WaitRealSeconds{kStepSeconds};
        n = n - 1;
    } while (n > 0);
    time().setTimeScale(1.0f);
    // Hiding the panel ends this routine at its next wait; the steps below still run now.
    object().parent()->setActive(false);
    object().setActive(false);
    // Undoes the quiet level set by MenuManager::LoadPauseMenu.
    Audio->SetVolume("Theme", 0.3f);
}
