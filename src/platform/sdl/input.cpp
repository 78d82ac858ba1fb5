/*
 * Turns SDL mouse, finger and key events into the engine's touches and pointer events.
 * setMapping() stores the scale and view that handle() uses to place pointers in output pixels,
 * measured from the view's corner, so it has to be called again when the window or view changes.
 * handle() returns true for events it recognises, including those it deliberately drops.
 */
#include "platform/sdl/input.h"

#include <SDL.h>

namespace platform {

void InputFeeder::setMapping(engine::Vec2 windowPoints, engine::Vec2 outputPixels, engine::ViewRect view) {
    // With 800 points across 1600 pixels the scale is 2, so a mouse x of 100 in a view starting at
    // 40 lands at 160. An empty window gets scale 1, which avoids dividing by zero.
    pixelsPerPoint_ = {windowPoints.x > 0.0f ? outputPixels.x / windowPoints.x : 1.0f,
                       windowPoints.y > 0.0f ? outputPixels.y / windowPoints.y : 1.0f};
    outputPixels_ = outputPixels;
    view_ = view;
}

engine::Vec2 InputFeeder::toView(engine::Vec2 windowPoint) const {
    // Not clamped: a point on the bars left of or above the view comes out negative.
    return {windowPoint.x * pixelsPerPoint_.x - static_cast<float>(view_.x),
            windowPoint.y * pixelsPerPoint_.y - static_cast<float>(view_.y)};
}

bool InputFeeder::handle(const SDL_Event& event, engine::Input& input) const {
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // SDL can also report a finger as a mouse; dropping that copy keeps one tap from counting
        // twice.
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return true;
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        if (down)
            input.touchDown(engine::TouchSource::Mouse);
        else
            input.touchUp(engine::TouchSource::Mouse);
        const engine::Vec2 at =
            toView({static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
        input.pushPointer({down ? engine::PointerEvent::Kind::Down : engine::PointerEvent::Kind::Up, at});
        return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP: {
        // The reverse case: a mouse reported as a finger is already handled above.
        if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return true;
        const bool down = event.type == SDL_FINGERDOWN;
        if (down)
            input.touchDown(engine::TouchSource::Finger, event.tfinger.fingerId);
        else
            input.touchUp(engine::TouchSource::Finger, event.tfinger.fingerId);
        // Finger positions are fractions of the window.
        const engine::Vec2 at{event.tfinger.x * outputPixels_.x - static_cast<float>(view_.x),
                              event.tfinger.y * outputPixels_.y - static_cast<float>(view_.y)};
        // The finger's id goes along so that simultaneous fingers can be told apart.
        input.pushPointer({down ? engine::PointerEvent::Kind::Down : engine::PointerEvent::Kind::Up, at,
                           engine::TouchSource::Finger, static_cast<std::int64_t>(event.tfinger.fingerId)});
        return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const bool down = event.type == SDL_KEYDOWN;
        if (event.key.keysym.sym == SDLK_SPACE) {
            if (down)
                input.touchDown(engine::TouchSource::Key); // a repeat changes nothing
            else
                input.touchUp(engine::TouchSource::Key);
        } else if (event.key.keysym.sym == SDLK_ESCAPE) {
            // Holding Escape sends repeats, so only the first press counts as back.
            if (down && event.key.repeat == 0) input.pressBack();
        } else {
            return false;
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace platform
