/*
 * Sorts SDL events into held state (finger ids, mouse, space) and queued presses, which wait until
 * apply() passes them to the game and empties the queue. Positions are converted as each event
 * arrives, so a later setMapping() does not move presses already queued.
 */
#include "engine/sdl_input.h"

#include <SDL.h>
#include <algorithm>

namespace engine {

InputFeeder::InputFeeder() {
    fingers_.reserve(16);
    pending_.reserve(16);
}

void InputFeeder::setMapping(Vec2 windowPoints, Vec2 outputPixels, ViewRect view) {
    // A window size of zero or less gives a ratio of 1 instead of a division by zero.
    pixelsPerPoint_ = {windowPoints.x > 0.0f ? outputPixels.x / windowPoints.x : 1.0f,
                       windowPoints.y > 0.0f ? outputPixels.y / windowPoints.y : 1.0f};
    outputPixels_ = outputPixels;
    view_ = view;
}

Vec2 InputFeeder::toView(Vec2 windowPoint) const {
    // With 640 points across 1280 pixels and a view at x = 100, point 400 becomes 400 * 2 - 100 =
    // 700.
    return {windowPoint.x * pixelsPerPoint_.x - static_cast<float>(view_.x),
            windowPoint.y * pixelsPerPoint_.y - static_cast<float>(view_.y)};
}

bool InputFeeder::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return true;
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        mouseHeld_ = down;
        const Vec2 at = toView({static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
        pending_.push_back({down ? PointerEvent::Kind::Down : PointerEvent::Kind::Up, at});
        return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP: {
        if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return true;
        const std::int64_t id = event.tfinger.fingerId;
        const bool down = event.type == SDL_FINGERDOWN;
        const auto known = std::find(fingers_.begin(), fingers_.end(), id);
        // A repeated down for a known id still queues a press but is not counted as another
        // finger.
        if (down && known == fingers_.end()) fingers_.push_back(id);
        if (!down && known != fingers_.end()) fingers_.erase(known);
        // Finger positions are fractions of the window.
        const Vec2 at{event.tfinger.x * outputPixels_.x - static_cast<float>(view_.x),
                      event.tfinger.y * outputPixels_.y - static_cast<float>(view_.y)};
        pending_.push_back({down ? PointerEvent::Kind::Down : PointerEvent::Kind::Up, at});
        return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const bool down = event.type == SDL_KEYDOWN;
        if (event.key.keysym.sym == SDLK_SPACE) {
            spaceHeld_ = down;
        } else if (event.key.keysym.sym == SDLK_ESCAPE && down && event.key.repeat == 0) {
            back_ = true;
        } else {
            return false;
        }
        return true;
    }
    default:
        return false;
    }
}

int InputFeeder::touchCount() const {
    return static_cast<int>(fingers_.size()) + (mouseHeld_ ? 1 : 0) + (spaceHeld_ ? 1 : 0);
}

void InputFeeder::apply(Input& input) {
    // The count is the state after all events so far: a tap begun and ended since the last call
    // adds nothing to it, yet its Down and Up are both still delivered.
    input.setTouchCount(touchCount());
    for (const PointerEvent& e : pending_)
        input.pushPointer(e);
    pending_.clear();
    if (back_) input.pressBack();
    back_ = false;
}

void InputFeeder::releaseAll() {
    fingers_.clear();
    mouseHeld_ = false;
    spaceHeld_ = false;
}

} // namespace engine
