// Software renders of small draw lists, checked by reading pixels: placement by pivot, flips, fills,
// sorting, colour, text, letterbox bars, the picture cache and screenshots.
#include "engine/log.h"
#include "platform/sdl/headless_renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using engine::Color;
using engine::DrawCommand;
using engine::DrawList;
using engine::DrawSpace;
using engine::FillMethod;
using engine::Vec2;

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kRed = 0xFF0000FF;
constexpr std::uint32_t kBlue = 0x0000FFFF;
constexpr std::uint32_t kGreen = 0x00FF00FF;
constexpr std::uint32_t kBlack = 0x000000FF;
constexpr std::uint32_t kBackground = 0x336699FF; // the camera colour below
const Color kBackgroundColor{0.2f, 0.4f, 0.6f, 1.0f};

int channelDiff(std::uint32_t a, std::uint32_t b, int shift) {
    return std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
}

::testing::AssertionResult looksLike(std::uint32_t actual, std::uint32_t expected, int tolerance = 8) {
    for (int shift : {24, 16, 8, 0}) {
        if (channelDiff(actual, expected, shift) > tolerance) {
            char text[64];
            std::snprintf(text, sizeof text, "pixel %08X, expected %08X", actual, expected);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

class RenderTest : public ::testing::Test {
protected:
    RenderTest() : assets_(fs::path(UNDERTOW_TEST_FIXTURES) / "platform") {
        assets_.addGeneratedRoot(UNDERTOW_BUILD_ASSETS);
        for (const char* name : {"red", "halves", "broken", "soft-edge"}) {
            assets_.addSprite({.name = name,
                               .size = {1, 1},
                               .pivot = {0.5f, 0.5f},
                               .file = assets_.root() / (std::string(name) + ".svg")});
        }
        assets_.addSprite({.name = "missing", .file = assets_.root() / "no-such-picture.svg"});
    }

    // A 400x300 output (4:3, no bars): the camera shows 10 units of height, so 30 pixels a unit,
    // and world (0, 0) is pixel (200, 150).
    void open(int width = 400, int height = 300) {
        const auto err = shot_.open(assets_, width, height);
        ASSERT_FALSE(err) << *err;
        list_.screenSize = {static_cast<float>(shot_.view().width), static_cast<float>(shot_.view().height)};
        list_.camera = {.center = {0, 0},
                        .orthographicSize = 5.0f,
                        .aspect = 4.0f / 3.0f,
                        .background = kBackgroundColor};
    }

    DrawCommand& picture(const char* sprite, Vec2 position, Vec2 size, DrawSpace space = DrawSpace::World) {
        DrawCommand c;
        c.sprite = sprite != nullptr ? assets_.sprite(sprite) : nullptr;
        c.position = position;
        c.size = size;
        c.space = space;
        return list_.add(c);
    }

    std::uint32_t at(int x, int y) const { return shot_.pixel(x, y); }
    void draw() { shot_.draw(list_); }

    engine::Assets assets_;
    platform::HeadlessRenderer shot_;
    DrawList list_;
};

TEST_F(RenderTest, SpriteLandsWherePivotSays) {
    struct Case {
        Vec2 pivot;
        DrawSpace space;
        Vec2 position;
        int left, top; // expected pixel corner of the 30x30 square
    };
    const Case cases[] = {
        {{0, 0}, DrawSpace::World, {0, 0}, 200, 120},       // bottom-left at the origin
        {{0.5f, 0.5f}, DrawSpace::World, {0, 0}, 185, 135}, // centred
        {{1, 1}, DrawSpace::World, {2, 1}, 230, 120},       // top-right at (2, 1): pixel (260, 120)
        {{0.5f, 1}, DrawSpace::World, {-3, -2}, 95, 210},   // bottom-centre standing on (-3, -2)
        {{0, 0}, DrawSpace::Screen, {40, 50}, 40, 50},      // screen pivots count from the top-left
        {{1, 1}, DrawSpace::Screen, {100, 100}, 70, 70},
    };
    open();
    for (const Case& c : cases) {
        list_.clear();
        const Vec2 size = c.space == DrawSpace::World ? Vec2{1, 1} : Vec2{30, 30};
        picture("red", c.position, size, c.space).pivot = c.pivot;
        draw();
        SCOPED_TRACE(testing::Message() << "pivot " << c.pivot.x << "," << c.pivot.y);
        EXPECT_TRUE(looksLike(at(c.left + 2, c.top + 2), kRed));
        EXPECT_TRUE(looksLike(at(c.left + 27, c.top + 27), kRed));
        EXPECT_TRUE(looksLike(at(c.left - 3, c.top + 15), kBackground));
        EXPECT_TRUE(looksLike(at(c.left + 33, c.top + 15), kBackground));
        EXPECT_TRUE(looksLike(at(c.left + 15, c.top - 3), kBackground));
        EXPECT_TRUE(looksLike(at(c.left + 15, c.top + 33), kBackground));
    }
}

TEST_F(RenderTest, FlipMirrorsAboutThePivot) {
    open();
    // The picture is red on its left half and blue on its right; 2x1 units = 60x30 pixels.
    picture("halves", {0, 0}, {2, 1});
    draw();
    EXPECT_TRUE(looksLike(at(180, 150), kRed));
    EXPECT_TRUE(looksLike(at(220, 150), kBlue));

    list_.clear();
    picture("halves", {0, 0}, {2, 1}).flipX = true;
    draw();
    EXPECT_TRUE(looksLike(at(180, 150), kBlue));
    EXPECT_TRUE(looksLike(at(220, 150), kRed));

    // Pivot on the left edge: flipped, the picture reaches out to the left of its position.
    list_.clear();
    DrawCommand& c = picture("halves", {0, 0}, {2, 1});
    c.pivot = {0, 0.5f};
    c.flipX = true;
    draw();
    EXPECT_TRUE(
        looksLike(at(190, 150), kRed)); // next to the pivot: the picture's left edge, now on its right
    EXPECT_TRUE(looksLike(at(150, 150), kBlue)); // the far end
    EXPECT_TRUE(looksLike(at(210, 150), kBackground));

    // A negative size flips too (objects mirrored by their scale).
    list_.clear();
    picture("halves", {0, 0}, {-2, 1});
    draw();
    EXPECT_TRUE(looksLike(at(180, 150), kBlue));
    EXPECT_TRUE(looksLike(at(220, 150), kRed));
}

TEST_F(RenderTest, RotationIsCounterClockwiseAboutThePivot) {
    open();
    // A bar 4 units wide and a third high, its pivot at its left end, turned a quarter counter-clockwise:
    // it points up from the origin.
    DrawCommand& c = picture("red", {0, 0}, {4, 0.34f});
    c.pivot = {0, 0.5f};
    c.rotation = 90.0f;
    draw();
    EXPECT_TRUE(looksLike(at(200, 100), kRed)); // above the origin
    EXPECT_TRUE(looksLike(at(200, 40), kRed));
    EXPECT_TRUE(looksLike(at(260, 150), kBackground)); // where it would lie unturned
    EXPECT_TRUE(looksLike(at(200, 200), kBackground)); // below: clockwise would put it here
}

TEST_F(RenderTest, RadialFillShowsTheWedgeClockwiseFromTheTop) {
    struct Case {
        float amount;
        bool topRight, bottomRight, bottomLeft, topLeft;
    };
    const Case cases[] = {
        {0.25f, true, false, false, false}, {0.5f, true, true, false, false},
        {0.75f, true, true, true, false},   {1.0f, true, true, true, true},
        {0.0f, false, false, false, false},
    };
    open();
    for (const char* sprite : {static_cast<const char*>(nullptr), "red"}) {
        for (const Case& k : cases) {
            list_.clear();
            DrawCommand& c = picture(sprite, {200, 150}, {200, 200}, DrawSpace::Screen);
            c.color = sprite != nullptr ? engine::kWhite : Color{1, 0, 0, 1};
            c.fill = FillMethod::Radial360;
            c.fillAmount = k.amount;
            draw();
            SCOPED_TRACE(testing::Message() << (sprite ? "picture" : "solid") << " at " << k.amount);
            // Well inside each quadrant, away from the wedge's edges.
            EXPECT_TRUE(looksLike(at(260, 100), k.topRight ? kRed : kBackground));
            EXPECT_TRUE(looksLike(at(260, 200), k.bottomRight ? kRed : kBackground));
            EXPECT_TRUE(looksLike(at(140, 200), k.bottomLeft ? kRed : kBackground));
            EXPECT_TRUE(looksLike(at(140, 100), k.topLeft ? kRed : kBackground));
        }
    }
    // A sixth of the turn: the wedge ends at 60 degrees, so the top-right quadrant is only partly covered.
    list_.clear();
    DrawCommand& c = picture(nullptr, {200, 150}, {200, 200}, DrawSpace::Screen);
    c.color = {1, 0, 0, 1};
    c.fill = FillMethod::Radial360;
    c.fillAmount = 1.0f / 6.0f;
    draw();
    EXPECT_TRUE(looksLike(at(220, 80), kRed));         // about 16 degrees past the top
    EXPECT_TRUE(looksLike(at(280, 130), kBackground)); // about 76 degrees
}

TEST_F(RenderTest, HorizontalFillShowsThePartFromTheLeft) {
    open();
    for (const char* sprite : {static_cast<const char*>(nullptr), "halves"}) {
        list_.clear();
        DrawCommand& c = picture(sprite, {200, 150}, {200, 100}, DrawSpace::Screen);
        if (sprite == nullptr) c.color = {1, 0, 0, 1};
        c.fill = FillMethod::Horizontal;
        c.fillAmount = 0.25f;
        draw();
        SCOPED_TRACE(sprite ? "picture" : "solid");
        EXPECT_TRUE(looksLike(at(110, 150), kRed));
        EXPECT_TRUE(looksLike(at(140, 150), kRed));
        EXPECT_TRUE(looksLike(at(160, 150), kBackground));
        EXPECT_TRUE(looksLike(at(280, 150), kBackground));
    }
}

TEST_F(RenderTest, LayersThenOrderThenSceneSequence) {
    struct Case {
        int layerA, orderA, layerB, orderB;
        std::uint32_t top; // A is red and added first, B is blue and added second
    };
    const Case cases[] = {
        {1, 0, 0, 5, kRed},                        // a higher layer wins over any order
        {0, 0, 1, -5, kBlue}, {2, 3, 2, 1, kRed},  // same layer: the higher order
        {2, 1, 2, 3, kBlue},  {0, 0, 0, 0, kBlue}, // all equal: the later in the scene
    };
    open();
    for (const Case& k : cases) {
        list_.clear();
        DrawCommand& a = picture(nullptr, {0, 0}, {2, 2});
        a.color = {1, 0, 0, 1};
        a.layer = k.layerA;
        a.order = k.orderA;
        DrawCommand& b = picture(nullptr, {0, 0}, {2, 2});
        b.color = {0, 0, 1, 1};
        b.layer = k.layerB;
        b.order = k.orderB;
        draw();
        EXPECT_TRUE(looksLike(at(200, 150), k.top))
            << k.layerA << "/" << k.orderA << " vs " << k.layerB << "/" << k.orderB;
    }
    // Screen commands sort with world ones: a UI panel on a lower layer lies under the world.
    list_.clear();
    DrawCommand& ui = picture(nullptr, {200, 150}, {100, 100}, DrawSpace::Screen);
    ui.color = {0, 1, 0, 1};
    ui.layer = 10;
    picture(nullptr, {0, 0}, {2, 2}).color = {1, 0, 0, 1};
    draw();
    EXPECT_TRUE(looksLike(at(200, 150), kGreen));
}

TEST_F(RenderTest, ColourModulatesAndAlphaBlends) {
    open();
    picture(nullptr, {-2, 0}, {2, 2}).color = {1, 1, 1, 1};
    picture("red", {-2, 0}, {2, 2}).color = {1, 1, 1, 0.5f}; // half red over white
    picture("red", {2, 0}, {2, 2}).color = {0.5f, 1, 1, 1};  // the red channel halved
    draw();
    EXPECT_TRUE(looksLike(at(140, 150), 0xFF8080FF, 3));
    EXPECT_TRUE(looksLike(at(260, 150), 0x800000FF, 3));
}

TEST_F(RenderTest, ADrawingFillsItsBoxWhateverItsOwnAspect) {
    // The halves drawing is twice as wide as high; shown in a box twice as high as wide it is stretched to
    // fill it, neither fitted inside (background above and below) nor cut to cover it (a half lost).
    open();
    picture("halves", {0, 0}, {1, 2}); // 30x60 pixels from (185, 120)
    draw();
    for (int y : {122, 150, 177}) {
        EXPECT_TRUE(looksLike(at(188, y), kRed)) << y;
        EXPECT_TRUE(looksLike(at(211, y), kBlue)) << y;
    }
    EXPECT_TRUE(looksLike(at(200, 117), kBackground));
    EXPECT_TRUE(looksLike(at(200, 183), kBackground));
}

TEST_F(RenderTest, OpaqueInsideIsCopiedAndItsSoftEdgeBlended) {
    // A blue square whose outermost ring of pixels is half covered: the inside must stay blue, the ring
    // half blue over the background (not its see-through pixels written as they are).
    open();
    picture("soft-edge", {0, 0}, {1, 1}); // 30x30 pixels from (185, 135)
    draw();
    EXPECT_TRUE(looksLike(at(200, 150), kBlue, 0));
    EXPECT_TRUE(looksLike(at(186, 136), kBlue, 0));
    EXPECT_TRUE(looksLike(at(213, 163), kBlue, 0));
    constexpr std::uint32_t kHalfBlue = 0x1A33CCFF; // blue at half over 0x336699
    for (auto [x, y] : {std::pair{185, 150}, {214, 150}, {200, 135}, {200, 164}, {185, 135}})
        EXPECT_TRUE(looksLike(at(x, y), kHalfBlue, 24)) << x << "," << y;
    EXPECT_TRUE(looksLike(at(184, 150), kBackground, 0));
    EXPECT_TRUE(looksLike(at(215, 150), kBackground, 0));
}

TEST_F(RenderTest, PicturesOverTheViewsEdgesShowTheirPart) {
    struct Case {
        Vec2 position; // of a 2x2-unit red square's centre (60x60 pixels)
        float rotation;
        int x, y; // a pixel inside the view that it covers
    };
    const Case cases[] = {
        {{-6.5f, 0}, 0, 5, 150},   {{6.5f, 0}, 0, 395, 150},  {{0, 5.5f}, 0, 200, 5},
        {{0, -5.5f}, 0, 200, 295}, {{-7.2f, 5.5f}, 45, 3, 3}, // turned, its corner over the view's corner
    };
    open();
    for (const Case& k : cases) {
        list_.clear();
        picture("red", k.position, {2, 2}).rotation = k.rotation;
        draw();
        EXPECT_TRUE(looksLike(at(k.x, k.y), kRed)) << k.position.x << "," << k.position.y;
    }
}

TEST_F(RenderTest, CameraCentreAndSizeMoveTheWorld) {
    open();
    list_.camera.center = {3, 1};
    list_.camera.orthographicSize = 2.5f;                        // 60 pixels a unit
    picture("red", {3, 1}, {0.5f, 0.5f});                        // at the centre: 30x30 pixels
    picture(nullptr, {0, 0}, {0.5f, 0.5f}).color = {0, 0, 1, 1}; // 3 units left, 1 down: (20, 210)
    draw();
    EXPECT_TRUE(looksLike(at(200, 150), kRed));
    EXPECT_TRUE(looksLike(at(212, 150), kRed));
    EXPECT_TRUE(looksLike(at(218, 150), kBackground));
    EXPECT_TRUE(looksLike(at(20, 210), kBlue));
}

TEST_F(RenderTest, LetterboxBarsOutsideTheView) {
    struct Case {
        int width, height;
        engine::ViewRect view;
        std::vector<std::pair<int, int>> bars;
    };
    const Case cases[] = {
        {400, 400, {0, 50, 400, 300}, {{200, 20}, {200, 380}}}, // 1:1: bars above and below (4:3 view)
        {640, 180, {110, 0, 420, 180}, {{50, 90}, {590, 90}}},  // 32:9: bars left and right (21:9 view)
        {320, 180, {0, 0, 320, 180}, {}},                       // 16:9: none
    };
    for (const Case& k : cases) {
        platform::HeadlessRenderer shot;
        ASSERT_FALSE(shot.open(assets_, k.width, k.height));
        EXPECT_EQ(shot.view(), k.view) << k.width << "x" << k.height;
        DrawList list;
        list.camera = {.center = {0, 0}, .orthographicSize = 5, .background = kBackgroundColor};
        // A world rectangle much larger than any view: it must stop at the view's edges.
        DrawCommand big;
        big.size = {100, 100};
        big.color = {1, 0, 0, 1};
        list.add(big);
        shot.draw(list);
        for (auto [x, y] : k.bars)
            EXPECT_TRUE(looksLike(shot.pixel(x, y), kBlack)) << x << "," << y;
        EXPECT_TRUE(looksLike(shot.pixel(k.width / 2, k.height / 2), kRed));
        EXPECT_TRUE(looksLike(shot.pixel(k.view.x + 1, k.view.y + 1), kRed));
        EXPECT_TRUE(looksLike(shot.pixel(k.view.x + k.view.width - 2, k.view.y + k.view.height - 2), kRed));
        // Nothing drawn: the view shows the camera's colour between the bars, from edge to edge.
        list.clear();
        shot.draw(list);
        for (auto [x, y] : k.bars)
            EXPECT_TRUE(looksLike(shot.pixel(x, y), kBlack)) << x << "," << y;
        EXPECT_TRUE(looksLike(shot.pixel(k.view.x, k.view.y), kBackground, 0));
        EXPECT_TRUE(
            looksLike(shot.pixel(k.view.x + k.view.width - 1, k.view.y + k.view.height - 1), kBackground, 0));
        // Bars in the list's letterbox colour when the game gives one (a card that fills the screen).
        list.letterbox = {0, 0, 1, 1};
        shot.draw(list);
        for (auto [x, y] : k.bars)
            EXPECT_TRUE(looksLike(shot.pixel(x, y), kBlue)) << x << "," << y;
        EXPECT_TRUE(looksLike(shot.pixel(k.width / 2, k.height / 2), kBackground, 0));
    }
}

TEST(Letterbox, KeepsTheAspectBetweenFourThirdsAndTwentyOneNinths) {
    struct Case {
        int w, h;
        engine::ViewRect view;
    };
    const Case cases[] = {
        {1280, 720, {0, 0, 1280, 720}},     {1024, 768, {0, 0, 1024, 768}},
        {2520, 1080, {0, 0, 2520, 1080}},   {1000, 1000, {0, 125, 1000, 750}},
        {3840, 1080, {660, 0, 2520, 1080}}, {720, 1280, {0, 370, 720, 540}},
        {0, 600, {0, 0, 0, 600}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::letterboxView(c.w, c.h), c.view) << c.w << "x" << c.h;
}

TEST_F(RenderTest, TextIsDrawnInItsBoxByAlignment) {
    open();
    list_.camera.background = {0, 0, 0, 1};
    auto text = [&](engine::TextAlign align, float y) {
        DrawCommand c;
        c.kind = DrawCommand::Kind::Text;
        c.space = DrawSpace::Screen;
        c.text = "888";
        c.fontSize = 40;
        c.position = {200, y};
        c.size = {360, 60};
        c.align = align;
        c.color = {1, 1, 0, 1};
        list_.add(c);
    };
    text(engine::TextAlign::Left, 50);
    text(engine::TextAlign::Center, 150);
    text(engine::TextAlign::Right, 250);
    draw();
    // The extent of the lit pixels on each row band.
    auto extent = [&](int y0) {
        int lo = 400;
        int hi = -1;
        for (int y = y0 - 25; y < y0 + 25; ++y) {
            for (int x = 0; x < 400; ++x) {
                if (((at(x, y) >> 24) & 0xFF) > 128) {
                    lo = std::min(lo, x);
                    hi = std::max(hi, x);
                }
            }
        }
        return std::pair{lo, hi};
    };
    const auto [l0, l1] = extent(50);
    const auto [c0, c1] = extent(150);
    const auto [r0, r1] = extent(250);
    ASSERT_LT(l0, l1) << "no text drawn";
    EXPECT_GE(l0, 20);
    EXPECT_LT(l0, 30); // the box starts at x 20
    EXPECT_NEAR((c0 + c1) / 2.0, 200.0, 4.0);
    EXPECT_GT(r1, 370);
    EXPECT_LE(r1, 380); // the box ends at x 380
    EXPECT_NEAR(l1 - l0, r1 - r0, 2);
    // Yellow, as coloured.
    bool yellow = false;
    for (int x = l0; x <= l1 && !yellow; ++x) {
        for (int y = 30; y < 70 && !yellow; ++y)
            yellow = looksLike(at(x, y), 0xFFFF00FF, 10);
    }
    EXPECT_TRUE(yellow);
}

TEST_F(RenderTest, ProblemsAreReportedByName) {
    std::vector<std::string> lines;
    engine::setLogSink([&](std::string_view line) { lines.emplace_back(line); });
    open();
    picture("broken", {-2, 0}, {2, 2});
    picture("missing", {2, 0}, {2, 2});
    DrawCommand star;
    star.kind = DrawCommand::Kind::Text;
    star.space = DrawSpace::Screen;
    star.text = "\xE2\x98\x85 5"; // a star, which Comfortaa does not have
    list_.add(star);
    draw();
    draw();
    engine::setLogSink({});
    auto logged = [&](const std::string& part) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.find(part) != std::string::npos; });
    };
    EXPECT_EQ(logged("broken.svg: cannot be drawn"), 1);
    EXPECT_EQ(logged("no-such-picture.svg: cannot be drawn"), 1);
    EXPECT_EQ(logged("has no glyph for U+2605"), 1);
    // A picture that cannot be drawn shows as a magenta block where it belongs, not as nothing.
    EXPECT_TRUE(looksLike(at(140, 150), 0xFF00FFFF));
    EXPECT_TRUE(looksLike(at(260, 150), 0xFF00FFFF));
}

TEST_F(RenderTest, MissingDefaultFontIsAClearError) {
    engine::Assets bare(fs::path(UNDERTOW_TEST_FIXTURES) / "platform");
    platform::HeadlessRenderer shot;
    const auto err = shot.open(bare, 64, 48);
    ASSERT_TRUE(err);
    EXPECT_NE(err->find("Comfortaa-Bold.ttf is missing"), std::string::npos) << *err;
}

TEST_F(RenderTest, PicturesAreRasterisedOncePerSize) {
    open();
    auto frameAt = [&](float size) {
        list_.clear();
        picture("red", {0, 0}, {size, size});
        draw();
    };
    frameAt(2);
    for (int i = 0; i < 10; ++i)
        frameAt(2.1f); // 5 % larger: the same texture serves
    EXPECT_EQ(shot_.renderer().rasterisations(), 1u);
    frameAt(6); // three times larger: drawn again, crisp
    EXPECT_EQ(shot_.renderer().rasterisations(), 2u);
    frameAt(2);
    frameAt(6);
    EXPECT_EQ(shot_.renderer().rasterisations(), 2u);
    EXPECT_EQ(shot_.renderer().pictureTextureCount(), 2u);
    // A picture pulsing through many sizes keeps only a few of them.
    for (float s = 1.0f; s < 9.0f; s *= 1.4f)
        frameAt(s);
    EXPECT_LE(shot_.renderer().pictureTextureCount(),
              static_cast<std::size_t>(platform::Renderer::kMaxSizesPerSprite));

    // A lost device takes the textures with it: they are made again, and the picture still shows.
    shot_.renderer().forgetTextures();
    EXPECT_EQ(shot_.renderer().pictureTextureCount(), 0u);
    const auto before = shot_.renderer().rasterisations();
    frameAt(2);
    EXPECT_EQ(shot_.renderer().rasterisations(), before + 1);
    EXPECT_TRUE(looksLike(at(200, 150), kRed));
}

TEST_F(RenderTest, PicturesPreparedAheadAreNotRasterisedAgain) {
    open();
    DrawCommand waiting;
    waiting.sprite = assets_.sprite("halves");
    waiting.size = {2, 1};
    EXPECT_TRUE(shot_.renderer().prepare(waiting, list_.camera, shot_.view()));
    EXPECT_FALSE(shot_.renderer().prepare(waiting, list_.camera, shot_.view()));
    list_.add(waiting);
    draw();
    EXPECT_EQ(shot_.renderer().rasterisations(), 1u);
    EXPECT_TRUE(looksLike(at(180, 150), kRed));
}

TEST_F(RenderTest, ScreenshotIsAPngOfTheFrame) {
    engine::RuntimeConfig config;
    config.assetsDir = fs::path(UNDERTOW_TEST_FIXTURES) / "platform";
    engine::Runtime rt(config);
    rt.assets().addGeneratedRoot(UNDERTOW_BUILD_ASSETS);
    const fs::path file = fs::path(testing::TempDir()) / "undertow-screenshot-test.png";
    fs::remove(file);
    ASSERT_FALSE(platform::saveScreenshot(rt, file, 320, 240));
    SDL_Surface* png = IMG_Load(file.string().c_str());
    ASSERT_NE(png, nullptr) << IMG_GetError();
    EXPECT_EQ(png->w, 320);
    EXPECT_EQ(png->h, 240);
    SDL_FreeSurface(png);
    fs::remove(file);

    const auto err =
        platform::saveScreenshot(rt, fs::path(testing::TempDir()) / "no-such-folder" / "shot.png", 32, 24);
    ASSERT_TRUE(err);
    EXPECT_NE(err->find("no-such-folder"), std::string::npos) << *err;
    EXPECT_TRUE(platform::saveScreenshot(rt, file, 0, 24));
}

} // namespace
