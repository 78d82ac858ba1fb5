// CountdownControl: the 3-2-1 after the resume button. It counts in real time while the time scale stays
// 0, beeps on each number, then lets the run go on and brings the in-run music back up.
#pragma once

#include "engine/behaviour.h"
#include "engine/ui/text.h"

class AudioManager;

class CountdownControl : public engine::Behaviour {
public:
    static constexpr float kStepSeconds = 0.8f; // real seconds each number stays

    static void describe(engine::TypeBuilder<CountdownControl>& t);

protected:
    void onCreate() override;
    void onEnable() override;

private:
    void StartCount();
    engine::Routine Count();

    engine::Text* text = nullptr;
    ::AudioManager* Audio = nullptr;
};
