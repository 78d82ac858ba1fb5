// The window's input as the game sees it: what counts as a touch, and where presses land in the view.
#include "platform/sdl/input.h"

#include <SDL.h>
#include <gtest/gtest.h>

using engine::PointerEvent;
using engine::Vec2;

namespace {

SDL_Event mouse(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

TEST(InputFeeder, FingersMouseButtonAndSpaceEachHoldATouch) {
    const platform::InputFeeder feeder;
    engine::Input input;
    feeder.handle(mouse(SDL_MOUSEBUTTONDOWN, 10, 10), input);
    feeder.handle(finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f), input);
    feeder.handle(finger(SDL_FINGERDOWN, 8, 0.2f, 0.5f), input);
    feeder.handle(finger(SDL_FINGERDOWN, 8, 0.2f, 0.5f), input); // the same finger again
    feeder.handle(key(SDL_KEYDOWN, SDLK_SPACE), input);
    feeder.handle(key(SDL_KEYDOWN, SDLK_SPACE, 1), input); // key repeat
    EXPECT_EQ(input.touchCount(), 4);

    // What SDL makes up from one source for the other counts once only; other buttons are no touch.
    feeder.handle(mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID), input);
    feeder.handle(finger(SDL_FINGERDOWN, 9, 0.1f, 0.1f, SDL_MOUSE_TOUCHID), input);
    feeder.handle(mouse(SDL_MOUSEBUTTONDOWN, 10, 10, 0, SDL_BUTTON_RIGHT), input);
    EXPECT_EQ(input.touchCount(), 4);

    feeder.handle(finger(SDL_FINGERUP, 7, 0.5f, 0.5f), input);
    feeder.handle(key(SDL_KEYUP, SDLK_SPACE), input);
    EXPECT_EQ(input.touchCount(), 2);
    feeder.handle(mouse(SDL_MOUSEBUTTONUP, 10, 10), input);
    feeder.handle(finger(SDL_FINGERUP, 8, 0.2f, 0.5f), input);
    input.fixedStepDone();
    EXPECT_EQ(input.touchCount(), 0);
}

TEST(InputFeeder, PressesLandInViewPixels) {
    platform::InputFeeder feeder;
    engine::Input input;
    // A high-DPI window of 1000x300 points drawn at 2000x600 pixels: wider than 21:9, so the view is
    // 1400x600 with bars of 300 pixels on either side.
    feeder.setMapping({1000, 300}, {2000, 600}, engine::letterboxView(2000, 600));
    ASSERT_EQ(engine::letterboxView(2000, 600), (engine::ViewRect{300, 0, 1400, 600}));
    feeder.handle(mouse(SDL_MOUSEBUTTONDOWN, 500, 150), input); // the window's centre
    feeder.handle(mouse(SDL_MOUSEBUTTONUP, 160, 10), input);
    feeder.handle(finger(SDL_FINGERDOWN, 1, 0.25f, 0.5f), input);
    const auto& events = input.pointerEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, PointerEvent::Kind::Down);
    EXPECT_EQ(events[0].position, (Vec2{700, 300})); // the view's centre
    EXPECT_EQ(events[1].kind, PointerEvent::Kind::Up);
    EXPECT_EQ(events[1].position, (Vec2{20, 20}));
    EXPECT_EQ(events[2].position, (Vec2{200, 300}));
    // Each press says whose it is: a finger by its id, so fingers press buttons on their own.
    EXPECT_EQ(events[0].source, engine::TouchSource::Mouse);
    EXPECT_EQ(events[2].source, engine::TouchSource::Finger);
    EXPECT_EQ(events[2].id, 1);
}

TEST(InputFeeder, EscapeIsBackOncePerPress) {
    const platform::InputFeeder feeder;
    engine::Input input;
    EXPECT_TRUE(feeder.handle(key(SDL_KEYDOWN, SDLK_ESCAPE), input));
    EXPECT_TRUE(input.backPressed());
    input.endFrame();
    feeder.handle(key(SDL_KEYDOWN, SDLK_ESCAPE, 1), input); // held: the key repeats
    EXPECT_FALSE(input.backPressed());
    EXPECT_FALSE(feeder.handle(key(SDL_KEYDOWN, SDLK_a), input));
    EXPECT_EQ(input.touchCount(), 0);
}

} // namespace
