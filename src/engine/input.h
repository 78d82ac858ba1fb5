// Input as the game sees it: the number of current touches, and the pointer presses that UI buttons
// turn into clicks. Fed by the window (fingers, mouse button, space bar) or by the headless script and
// the autopilot.
#pragma once

#include "engine/math.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine {

// What holds a touch in the window: each finger by its id, the mouse button, the space bar.
enum class TouchSource { Finger, Mouse, Key };

// A press or release of one pointer: a finger (by its id) or the mouse button. Script clicks and the
// autopilot press as the mouse does.
struct PointerEvent {
    enum class Kind { Down, Up } kind = Kind::Down;
    Vec2 position; // pixels of the letterboxed view, origin top-left
    TouchSource source = TouchSource::Mouse;
    std::int64_t id = 0; // the finger's id; 0 for the mouse

    bool samePointer(const PointerEvent& o) const { return source == o.source && id == o.id; }
};

class Input {
public:
    // Touches held now. A touch that went down and up again before any fixed step saw it counts as one
    // until the next fixed step has run, so a quick tap still pushes once and a push never waits for the
    // release.
    int touchCount() const {
        const int held = scripted_ + static_cast<int>(held_.size());
        return std::max(held, tapUnseen_ ? 1 : 0);
    }
    // The touches the script or the autopilot holds (headless runs).
    void setTouchCount(int count) {
        count = std::max(count, 0);
        if (count > scripted_) tapUnseen_ = true;
        scripted_ = count;
    }
    // The window's touches; a second down of a held source (key repeat) changes nothing.
    void touchDown(TouchSource source, std::int64_t id = 0) {
        const Held h{source, id};
        if (std::find(held_.begin(), held_.end(), h) != held_.end()) return;
        held_.push_back(h);
        tapUnseen_ = true;
    }
    void touchUp(TouchSource source, std::int64_t id = 0) { std::erase(held_, Held{source, id}); }
    // The window lost the focus: nothing is held any more.
    void releaseAllTouches() { held_.clear(); }

    // Presses and releases at a screen position, in the order they happened this frame.
    void pushPointer(PointerEvent event) { pointers_.push_back(event); }
    const std::vector<PointerEvent>& pointerEvents() const { return pointers_; }
    // The view was resized after this frame's presses were placed in it (the window or its pixel ratio
    // changed): they move with it, so they land on what the new layout draws where they were.
    void scalePointers(Vec2 factor) {
        for (PointerEvent& e : pointers_)
            e.position = {e.position.x * factor.x, e.position.y * factor.y};
    }
    // Escape on the desktop: pause, or back from a menu. Holds for the frame it was pressed in.
    void pressBack() { backPressed_ = true; }
    bool backPressed() const { return backPressed_; }

    // Called by the runtime after each fixed step and at the end of each frame.
    void fixedStepDone() { tapUnseen_ = false; }
    void endFrame() {
        pointers_.clear();
        backPressed_ = false;
    }

private:
    struct Held {
        TouchSource source = TouchSource::Finger;
        std::int64_t id = 0;
        friend bool operator==(const Held&, const Held&) = default;
    };

    int scripted_ = 0;
    std::vector<Held> held_;
    bool tapUnseen_ = false;
    std::vector<PointerEvent> pointers_;
    bool backPressed_ = false;
};

} // namespace engine
