// TurnPhoneHint: the "turn your phone" picture over everything while the output is taller than wide. Held
// upright, a phone shows the game only as a letterboxed band; the picture says why, its shade's colour
// fills the bars above and below the band so the card fills the screen, and a run pauses behind
// it on the pause screen (and stays paused while it shows), so turning back finds the run waiting for a
// resume and its 3-2-1 rather than going on under the player's thumb.
#pragma once

#include "engine/behaviour.h"

namespace engine {
class Image;
}

class TurnPhoneHint : public engine::Behaviour {
public:
    static void describe(engine::TypeBuilder<TurnPhoneHint>& t);

protected:
    void onFirstFrame() override;
    void onFrame() override;

private:
    void follow();

    engine::SceneObject* picture = nullptr; // child 0: the panel shown over every other
    const engine::Image* shade = nullptr;   // the panel's first child: the shade over the whole view
};
