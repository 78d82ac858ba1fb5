// The window on SDL's display-less video driver: events pushed into SDL's queue reach the game's input,
// focus and minimising pause the application, closing asks to quit, and frames are timed and drawn.
#include "engine/draw/sprite_renderer.h"
#include "platform/sdl/window.h"

#include <SDL.h>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class PauseProbe : public engine::Component {
public:
    int pauses = 0;
    int resumes = 0;

protected:
    void onAppPause(bool paused) override { ++(paused ? pauses : resumes); }
};

class WindowTest : public ::testing::Test {
protected:
    WindowTest() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        config_.assetsDir = fs::path(UNDERTOW_TEST_FIXTURES) / "platform";
        rt_ = std::make_unique<engine::Runtime>(config_);
        rt_->assets().addGeneratedRoot(UNDERTOW_BUILD_ASSETS);
        probe_ = &rt_->createRoot("probe").addComponent<PauseProbe>();
    }

    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    void windowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = window_.id();
        e.window.event = what;
        push(e);
    }
    void mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = window_.id();
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        push(e);
    }
    void key(Uint32 type, SDL_Keycode sym) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = window_.id();
        e.key.keysym.sym = sym;
        push(e);
    }

    engine::RuntimeConfig config_;
    std::unique_ptr<engine::Runtime> rt_;
    PauseProbe* probe_ = nullptr;
    platform::Window window_;
};

TEST_F(WindowTest, OpensAndDrawsFramesWithoutADisplay) {
    const auto err = window_.open(*rt_, {.width = 800, .height = 800, .vsync = true});
    ASSERT_FALSE(err) << *err;
    EXPECT_FALSE(window_.accelerated()); // the dummy driver has nothing faster
    EXPECT_FALSE(window_.vsync());
    // A square window: the view is 4:3 with bars above and below, and the game lays out in it.
    EXPECT_EQ(window_.view(), (engine::ViewRect{0, 100, 800, 600}));
    EXPECT_EQ(rt_->viewSize(), (engine::Vec2{800, 600}));
    window_.pumpEvents();
    for (int i = 0; i < 3; ++i)
        rt_->frame(window_.nextFrameSeconds());
    EXPECT_EQ(rt_->frameCount(), 3u);
    window_.close();
    EXPECT_EQ(rt_->system<platform::Window>(), nullptr);
}

TEST_F(WindowTest, EventsReachTheGamesInput) {
    ASSERT_FALSE(window_.open(*rt_, {.width = 640, .height = 480}));
    mouse(SDL_MOUSEBUTTONDOWN, 320, 240);
    key(SDL_KEYDOWN, SDLK_SPACE);
    key(SDL_KEYDOWN, SDLK_ESCAPE);
    window_.pumpEvents();
    EXPECT_EQ(rt_->input().touchCount(), 2);
    EXPECT_TRUE(rt_->input().backPressed());
    ASSERT_EQ(rt_->input().pointerEvents().size(), 1u);
    EXPECT_EQ(rt_->input().pointerEvents()[0].position, (engine::Vec2{320, 240}));
    rt_->frame(window_.nextFrameSeconds());

    mouse(SDL_MOUSEBUTTONUP, 320, 240);
    window_.pumpEvents();
    EXPECT_EQ(rt_->input().touchCount(), 1);
    EXPECT_FALSE(rt_->input().backPressed());

    // Focus lost with the space bar held: the release will never come, so it does not stay held.
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    window_.pumpEvents();
    rt_->frame(window_.nextFrameSeconds());
    EXPECT_EQ(rt_->input().touchCount(), 0);
}

// The browser lowers its pixel ratio, or the phone turns, between a tap and the frame that handles it:
// the tap lands where it was on the screen in the view the game lays out in this frame.
TEST_F(WindowTest, APressHandledInTheFrameThatResizesTheViewMovesWithIt) {
    ASSERT_FALSE(window_.open(*rt_, {.width = 640, .height = 480}));
    mouse(SDL_MOUSEBUTTONDOWN, 480, 120);                         // three quarters across, a quarter down
    static_cast<platform::HostWindow&>(window_).resize(960, 720); // as the page's canvas grows
    window_.pumpEvents();
    EXPECT_EQ(rt_->viewSize(), (engine::Vec2{960, 720}));
    ASSERT_EQ(rt_->input().pointerEvents().size(), 1u);
    EXPECT_EQ(rt_->input().pointerEvents()[0].position, (engine::Vec2{720, 180}));
    rt_->frame(window_.nextFrameSeconds());

    // A later press is placed in the new view as it is.
    mouse(SDL_MOUSEBUTTONUP, 480, 120);
    window_.pumpEvents();
    ASSERT_EQ(rt_->input().pointerEvents().size(), 1u);
    EXPECT_EQ(rt_->input().pointerEvents()[0].position, (engine::Vec2{480, 120}));
}

// What a browser's host asks of the window, through its narrow view of it: the canvas's size, and the
// drawing buffer made again at the same size after the pixel ratio changed.
TEST_F(WindowTest, TheHostSizesTheWindowAndRemakesItsBufferAtTheSizeItHas) {
    platform::HostWindow& host = window_;
    host.resize(960, 720); // not open yet: nothing to size
    ASSERT_FALSE(window_.open(*rt_, {.width = 640, .height = 480}));
    window_.pumpEvents();
    EXPECT_EQ(rt_->viewSize(), (engine::Vec2{640, 480}));
    host.resize(800, 600);
    window_.pumpEvents();
    EXPECT_EQ(rt_->viewSize(), (engine::Vec2{800, 600}));
    host.remakeDrawingBuffer();
    window_.pumpEvents();
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_.handle(), &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_EQ(rt_->viewSize(), (engine::Vec2{800, 600}));
}

TEST_F(WindowTest, FocusAndMinimisingPauseTheApplicationOnce) {
    ASSERT_FALSE(window_.open(*rt_, {.width = 640, .height = 480}));
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    windowEvent(SDL_WINDOWEVENT_MINIMIZED); // already paused: no second pause
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    window_.pumpEvents();
    EXPECT_EQ(probe_->pauses, 1);
    EXPECT_EQ(probe_->resumes, 0);
    EXPECT_TRUE(rt_->applicationPaused());
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    window_.pumpEvents();
    EXPECT_EQ(probe_->resumes, 1);
    EXPECT_FALSE(rt_->applicationPaused());
    // The time away is no game time: the next frame is one display period, not the pause.
    SDL_Delay(80);
    EXPECT_LT(window_.nextFrameSeconds(), 0.035);

    // Closing while paused leaves the application resumed for whatever runs next.
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    window_.pumpEvents();
    window_.close();
    EXPECT_FALSE(rt_->applicationPaused());
}

TEST_F(WindowTest, StallsAreNotCaughtUpInABurst) {
    ASSERT_FALSE(window_.open(*rt_, {.width = 640, .height = 480}));
    window_.nextFrameSeconds();
    SDL_Delay(200);
    EXPECT_DOUBLE_EQ(window_.nextFrameSeconds(), platform::Window::kLongestFrame);
    const std::uint64_t before = rt_->fixedStepCount();
    rt_->frame(platform::Window::kLongestFrame);
    EXPECT_LE(rt_->fixedStepCount() - before, 3u);
}

TEST_F(WindowTest, F11TogglesFullscreen) {
    ASSERT_FALSE(window_.open(*rt_, {.width = 640, .height = 480}));
    EXPECT_FALSE(window_.fullscreen());
    key(SDL_KEYDOWN, SDLK_F11);
    window_.pumpEvents();
    EXPECT_TRUE(window_.fullscreen());
    EXPECT_EQ(rt_->input().touchCount(), 0); // not a touch, nor anything else for the game
    EXPECT_FALSE(rt_->input().backPressed());
    key(SDL_KEYUP, SDLK_F11);
    key(SDL_KEYDOWN, SDLK_F11);
    window_.pumpEvents();
    EXPECT_FALSE(window_.fullscreen());
}

TEST_F(WindowTest, ClosingTheWindowAsksToQuit) {
    ASSERT_FALSE(window_.open(*rt_, {.width = 640, .height = 480}));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    window_.pumpEvents();
    EXPECT_TRUE(window_.closeRequested());
}

// A browser page gives the window a budget for rasterising pictures a frame: a frame whose pictures are
// not all ready is not shown (the last one stays on the screen) until a later frame has them all; the
// first frame after a resize draws whole, since the resize cleared what was shown.
TEST_F(WindowTest, WithAPictureBudgetAFrameIsShownOnlyOnceItsPicturesAreReady) {
    ASSERT_FALSE(window_.open(*rt_, {.width = 640, .height = 480}));
    const char* pictures[] = {"red", "halves", "soft-edge"};
    for (const char* name : pictures) {
        rt_->assets().addSprite(
            {.name = name, .size = {2, 2}, .file = config_.assetsDir / (std::string(name) + ".svg")});
        rt_->createRoot(name).addComponent<engine::SpriteRenderer>().sprite = rt_->assets().sprite(name);
    }
    window_.setPictureBudget(1e-9); // one picture a frame
    auto frame = [&] {
        window_.pumpEvents();
        rt_->frame(window_.nextFrameSeconds());
        return window_.framesShown();
    };
    EXPECT_EQ(frame(), 0u);
    EXPECT_EQ(frame(), 0u);
    EXPECT_EQ(frame(), 1u) << "the third picture made, the frame is shown";
    EXPECT_EQ(frame(), 2u);
    SDL_SetWindowSize(window_.handle(), 800, 600); // every picture is wanted at a new size
    EXPECT_EQ(frame(), 3u);
    EXPECT_EQ(frame(), 4u);
    EXPECT_EQ(window_.sceneShown(), rt_->sceneName());
}

TEST_F(WindowTest, MissingFontIsAClearError) {
    engine::Runtime bare(config_);
    const auto err = window_.open(bare, {.width = 320, .height = 240});
    ASSERT_TRUE(err);
    EXPECT_NE(err->find("Comfortaa-Bold.ttf is missing"), std::string::npos) << *err;
    EXPECT_EQ(bare.system<platform::Window>(), nullptr);
}

} // namespace
