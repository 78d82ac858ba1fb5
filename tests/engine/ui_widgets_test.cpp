// UI widgets: anchored layout on a scaled canvas, the draw commands of images and labels, and how the UI
// system turns presses and releases into clicks.
#include "engine/behaviour.h"
#include "engine/engine_types.h"
#include "engine/runtime.h"
#include "engine/scene_file.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect.h"
#include "engine/ui/system.h"
#include "engine/ui/text.h"

#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

using namespace engine;

namespace {

// Shared log that the listeners and ClickProbe append to, so one comparison checks which calls
// ran, how often and in what order. It is global and outlives a test: the UiTest constructor
// empties it, and a test without that fixture must do so itself.
std::vector<std::string> g_calls;

// A scene component that stands in for game code as a click target. describe() publishes Ping
// under a name, which is how scene text can bind to it; the object's name in the log tells a bound
// call from a listener's ".click" entry.
class ClickProbe : public Behaviour {
public:
    void Ping() { g_calls.push_back(object().name() + ".Ping"); }
    static void describe(TypeBuilder<ClickProbe>& t) { t.op("Ping", &ClickProbe::Ping); }
};

// Compares a rectangle as its minimum corner and its size, not as two corners. The tolerance is a
// thousandth of a pixel. Layout has y growing downwards, so min is the top-left corner.
void expectRect(const ScreenRect& r, Vec2 min, Vec2 size) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3);
    EXPECT_NEAR(r.min.y, min.y, 1e-3);
    EXPECT_NEAR(r.size.x, size.x, 1e-3);
    EXPECT_NEAR(r.size.y, size.y, 1e-3);
}

// Each test gets its own runtime with the engine types, ClickProbe and a UI system in place before
// its body runs. The helpers build widgets for a 1280 x 720 view, where one canvas unit is one
// pixel.
class UiTest : public ::testing::Test {
protected:
    UiTest() {
        g_calls.clear();
        registerEngineTypes(rt.types());
        // The name is looked up first so that ClickProbe is added only when the registry does not
        // have it yet.
        if (rt.types().find("ClickProbe") == nullptr) rt.types().add<ClickProbe>("ClickProbe");
        rt.addSystem(&ui);
    }
    // ui is declared after rt and so is destroyed before it. Taking it out of the runtime here
    // means rt never holds a pointer to a dead system while it is torn down.
    ~UiTest() override { rt.removeSystem(&ui); }

    // The sort order is also part of the object's name, so canvases of different order can be told
    // apart.
    SceneObject& canvas(int sortOrder = 0) {
        SceneObject& c = rt.createRoot("Canvas" + std::to_string(sortOrder));
        c.addComponent<Canvas>().sortOrder = sortOrder;
        return c;
    }
    // Leaves anchors and pivot at their defaults, which centre the widget: position is the offset
    // of its middle from the middle of the parent, in canvas units.
    static UiRect& place(SceneObject& o, Vec2 position, Vec2 size) {
        auto& r = o.addComponent<UiRect>();
        r.position = position;
        r.size = size;
        return r;
    }
    // A 200 x 100 button centred at (cx, cy) of the 1280 x 720 view, with a picture and a listener.
    Button& button(SceneObject& parent, const std::string& name, Vec2 centre = {640, 360}) {
        SceneObject& o = parent.createChild(name);
        // Turns a view point into an offset from the view centre. This holds only while the parent
        // is itself centred and unscaled. The default centre gives offset {0, 0}, and the button
        // then spans x 540 to 740 and y 310 to 410.
        place(o, {centre.x - 640, centre.y - 360}, {200, 100});
        o.addComponent<Image>();
        auto& b = o.addComponent<Button>();
        // The button is the owner of its own listener. The name is captured by value because
        // callers pass literals, whose temporary string is gone by the time a click arrives.
        b.addListener(b, [name] { g_calls.push_back(name + ".click"); });
        return b;
    }
    // Pushes the event without running a frame, so a test can put several events into one frame or
    // hold a press across frames. Source and id stay at their defaults, which stand for the mouse.
    void press(Vec2 p) { rt.input().pushPointer({PointerEvent::Kind::Down, p}); }
    void release(Vec2 p) { rt.input().pushPointer({PointerEvent::Kind::Up, p}); }
    // Both events land in the same frame, so the UI system has to handle a press and its release
    // in order within one update.
    void tap(Vec2 down, Vec2 up) {
        press(down);
        release(up);
        rt.frame(0.02);
    }

    Runtime rt;
    UiSystem ui;
};

} // namespace

TEST_F(UiTest, AnchoredRectanglesFollowTheCanvasScale) {
    SceneObject& c = canvas();
    SceneObject& o = c.createChild("w");
    UiRect& r = place(o, {0, 0}, {100, 50});

    // position and size are in canvas units, while min and rectSize are the expected result in
    // view pixels.
    struct Case {
        const char* what;
        Vec2 view;
        Vec2 anchorMin, anchorMax, pivot, position, size;
        Vec2 min, rectSize;
    };
    // The pivot point is the anchor point plus the scaled position, and the size is the anchor
    // span plus the scaled size. First case: 640 + 10 and 360 + 20 give 650, 380; less half of 100
    // x 50 that is 600, 355. The stretched case has a span of 1280 x 720, so size -20 leaves 1260
    // x 700. In the corner case the scale is 2: the pivot sits at 2560 - 20 = 2540, and the 200 px
    // width puts min.x at 2340.
    const Case cases[] = {
        {"centred",
         {1280, 720},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {10, 20},
         {100, 50},
         {600, 355},
         {100, 50}},
        {"centred, twice the reference",
         {2560, 1440},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {10, 20},
         {100, 50},
         {1200, 710},
         {200, 100}},
        // The canvas matches the height: a wider view keeps the scale and only moves the centre.
        {"centred, wider view",
         {1600, 720},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 50},
         {750, 335},
         {100, 50}},
        {"stretched with a 10 px margin",
         {1280, 720},
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-20, -20},
         {10, 10},
         {1260, 700}},
        {"top-right corner",
         {2560, 1440},
         {1, 0},
         {1, 0},
         {1, 0},
         {-10, 10},
         {100, 50},
         {2340, 20},
         {200, 100}},
        {"bar along the bottom",
         {1280, 720},
         {0, 1},
         {1, 1},
         {0.5f, 1},
         {0, -5},
         {0, 40},
         {0, 675},
         {1280, 40}},
    };
    // One rectangle serves all cases, so the loop sets all five layout fields each time; one left
    // out would carry over from the case before.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        r.anchorMin = k.anchorMin;
        r.anchorMax = k.anchorMax;
        r.pivot = k.pivot;
        r.position = k.position;
        r.size = k.size;
        expectRect(r.layout(k.view).rect, k.min, k.rectSize);
    }

    // A scaled parent magnifies its rectangle about its pivot and its children with it.
    r.anchorMin = r.anchorMax = r.pivot = {0.5f, 0.5f};
    r.position = {0, 0};
    r.size = {100, 50};
    // The parent doubles about 640, 360 to 200 x 100, so its corner is 540, 310. The child's
    // offset doubles too: its middle is at 640 + 2 * 10 = 660 and its size is 40 x 20, which puts
    // its corner at 640, 350.
    o.setLocalScale({2, 2, 1});
    SceneObject& child = o.createChild("child");
    UiRect& cr = place(child, {10, 0}, {20, 10});
    expectRect(r.layout({1280, 720}).rect, {540, 310}, {200, 100});
    expectRect(cr.layout({1280, 720}).rect, {640, 350}, {40, 20});
    // The reported scale is the product down the tree: canvas scale 1 times the parent's 2.
    EXPECT_FLOAT_EQ(cr.layout({1280, 720}).scale.y, 2.0f);
}

TEST_F(UiTest, CanvasScaleBlendsWidthAndHeight) {
    // The canvas is not attached to an object here; the scale follows from its fields and the view
    // passed in.
    Canvas c;
    c.referenceResolution = {1280, 720};
    const Vec2 view{2560, 720}; // twice as wide, as high
    c.matchWidthOrHeight = 0.0f;
    EXPECT_FLOAT_EQ(c.scaleFactor(view), 2.0f);
    c.matchWidthOrHeight = 1.0f;
    EXPECT_FLOAT_EQ(c.scaleFactor(view), 1.0f);
    c.matchWidthOrHeight = 0.5f;
    // Width asks for 2 and height for 1. The half-way blend is their geometric mean, the square
    // root of 2, and not the average 1.5.
    EXPECT_NEAR(c.scaleFactor(view), 1.41421f, 1e-4);
    // An empty view has no meaningful ratio, so the factor falls back to 1 rather than to 0.
    EXPECT_FLOAT_EQ(c.scaleFactor({0, 0}), 1.0f); // a minimised window
}

TEST_F(UiTest, ImagesAndLabelsDrawInViewPixels) {
    SceneObject& c = canvas(3);
    SceneObject& bar = c.createChild("bar");
    place(bar, {0, 0}, {400, 40});
    // No sprite is set, and the image still adds a draw command.
    auto& img = bar.addComponent<Image>();
    img.fillMethod = FillMethod::Radial360;
    img.fillAmount = 0.25f;
    img.color = {1, 1, 1, -0.05f}; // a pulse may go below zero; it draws as transparent
    SceneObject& label = c.createChild("label");
    place(label, {0, 100}, {300, 60});
    auto& txt = label.addComponent<Text>();
    txt.text = "HIGHSCORE: 42";
    txt.fontSize = 20;
    txt.align = TextAlign::Right;

    DrawList list;
    // Twice the height of the 1280 x 720 reference, so positions, sizes and the font size below
    // come out doubled.
    list.screenSize = {2560, 1440};
    img.collectDraw(list);
    txt.collectDraw(list);
    ASSERT_EQ(list.commands().size(), 2u);
    const DrawCommand& p = list.commands()[0];
    EXPECT_EQ(p.space, DrawSpace::Screen);
    // The layer is the sort order of the canvas the widget sits on.
    EXPECT_EQ(p.layer, 3);
    EXPECT_EQ(p.fill, FillMethod::Radial360);
    EXPECT_FLOAT_EQ(p.fillAmount, 0.25f);
    EXPECT_FLOAT_EQ(p.color.a, 0.0f);
    // The bar is 800 x 80 after scaling and centred on 1280, 720, so its corner is 1280 - 400 =
    // 880 and 720 - 40 = 680.
    EXPECT_EQ(p.position, (Vec2{880, 680}));
    EXPECT_EQ(p.size, (Vec2{800, 80}));
    const DrawCommand& t = list.commands()[1];
    EXPECT_EQ(t.kind, DrawCommand::Kind::Text);
    EXPECT_EQ(t.text, "HIGHSCORE: 42");
    // The test sets no font, so this is the default one.
    EXPECT_EQ(t.font, "Comfortaa-Bold.ttf");
    EXPECT_FLOAT_EQ(t.fontSize, 40.0f);
    EXPECT_EQ(t.align, TextAlign::Right);

    // Hidden or empty widgets add nothing.
    list.clear();
    // Two separate reasons to draw nothing: the label is active but has no text, and the image is
    // complete but its object is inactive.
    txt.text.clear();
    txt.collectDraw(list);
    bar.setActive(false);
    img.collectDraw(list);
    EXPECT_TRUE(list.commands().empty());
}

TEST_F(UiTest, AClickIsAPressAndAReleaseOnTheSameButton) {
    SceneObject& c = canvas();
    Button& b = button(c, "ok");
    // The button ends at 740, 410, so edge lies one pixel inside its corner and out lies 160 px
    // past its right side.
    const Vec2 in{640, 360}, edge{739, 409}, out{900, 360};

    tap(in, edge);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"ok.click"}));
    g_calls.clear();

    tap(in, out); // slid off: cancelled
    tap(out, in); // pressed elsewhere
    EXPECT_TRUE(g_calls.empty());

    // Held over two frames, and shown darker while held.
    press(in);
    // The frame between press and release shows that the held state survives an update in which no
    // new event arrives for it.
    rt.frame(0.02);
    EXPECT_TRUE(b.pressed());
    EXPECT_EQ(b.tint(), b.pressedTint);
    release(in);
    rt.frame(0.02);
    EXPECT_FALSE(b.pressed());
    EXPECT_EQ(g_calls.size(), 1u);

    // At time scale 0 clicks still arrive: input is not a fixed step.
    g_calls.clear();
    rt.clock().setTimeScale(0.0f);
    tap(in, in);
    EXPECT_EQ(g_calls.size(), 1u);
}

TEST_F(UiTest, EachFingerPressesOnItsOwnWhateverTheOthersDo) {
    SceneObject& c = canvas();
    Button& b = button(c, "ok");
    const Vec2 on{640, 360}, off{100, 100};
    // Fingers carry an id, which ties a release to the press that began it.
    auto finger = [&](PointerEvent::Kind kind, std::int64_t id, Vec2 at) {
        rt.input().pushPointer({kind, at, TouchSource::Finger, id});
    };
    using K = PointerEvent::Kind;
    struct Case {
        const char* what;
        std::vector<std::tuple<K, std::int64_t, Vec2>> steps; // one frame each
        int clicks;
    };
    // A click needs the same finger to press and release on the button. In the sliding case finger
    // 1 presses on it and lifts off it, which cancels its press, while finger 2 does both on it:
    // one click. In the last case each finger does only half on the button: none.
    const Case cases[] = {
        {"the first finger lifts while the second is on the button",
         {{K::Down, 1, off}, {K::Down, 2, on}, {K::Up, 1, off}, {K::Up, 2, on}},
         1},
        {"a third finger lands elsewhere while the second is on the button",
         {{K::Down, 2, on}, {K::Down, 3, off}, {K::Up, 2, on}, {K::Up, 3, off}},
         1},
        {"both fingers on the button: each press and release is a click",
         {{K::Down, 1, on}, {K::Down, 2, on}, {K::Up, 1, on}, {K::Up, 2, on}},
         2},
        {"one finger slides off: only the other clicks",
         {{K::Down, 1, on}, {K::Down, 2, on}, {K::Up, 1, off}, {K::Up, 2, on}},
         1},
        {"a finger released on the button it did not press on",
         {{K::Down, 1, on}, {K::Down, 2, off}, {K::Up, 2, on}, {K::Up, 1, off}},
         0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        g_calls.clear();
        for (const auto& [kind, id, at] : k.steps) {
            finger(kind, id, at);
            rt.frame(0.02);
        }
        EXPECT_EQ(g_calls.size(), static_cast<std::size_t>(k.clicks));
        // By now each finger has lifted, so a press still held would mean that some release was
        // matched to the wrong finger.
        EXPECT_FALSE(b.pressed());
    }
    // The mouse and a finger of id 0 are two pointers; the button looks held while either holds it.
    g_calls.clear();
    // Source and id together identify a pointer. The mouse press is cancelled by its release off
    // the button, which must not end the finger's press; the finger's own release then gives the
    // single click.
    press(on);
    finger(K::Down, 0, on);
    release(off);
    rt.frame(0.02);
    EXPECT_TRUE(b.pressed()) << "the finger still holds it";
    finger(K::Up, 0, on);
    rt.frame(0.02);
    EXPECT_FALSE(b.pressed());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"ok.click"}));
}

TEST_F(UiTest, HiddenPanelsBlockersAndDisabledButtonsTakeNoClicks) {
    SceneObject& c = canvas();
    SceneObject& panel = c.createChild("panel");
    // The panel covers the whole view but has no image, so it does not take presses meant for the
    // button.
    place(panel, {0, 0}, {1280, 720});
    Button& b = button(panel, "under");
    const Vec2 at{640, 360};

    // Deactivating the panel also hides the button below it, though the button's own object stays
    // active.
    panel.setActive(false);
    tap(at, at);
    EXPECT_TRUE(g_calls.empty());
    panel.setActive(true);

    b.interactable = false;
    tap(at, at);
    b.click(); // the automation's click obeys the same rule
    EXPECT_TRUE(g_calls.empty());
    b.interactable = true;

    // A label over the button lets the press through; a picture over it takes it.
    SceneObject& label = c.createChild("label");
    place(label, {0, 0}, {400, 400});
    // The label comes after the panel among the canvas's children and so lies over the button.
    label.addComponent<Text>().text = "3";
    tap(at, at);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"under.click"}));
    g_calls.clear();
    SceneObject& cover = c.createChild("cover");
    place(cover, {0, 0}, {1280, 720});
    // As the last child the cover is on top, and its image catches the press. It has no button, so
    // nothing is clicked.
    cover.addComponent<Image>();
    tap(at, at);
    EXPECT_TRUE(g_calls.empty());

    // A press on a child of the button (its icon) clicks the button.
    cover.setActive(false);
    SceneObject& icon = b.object().createChild("icon");
    place(icon, {0, 0}, {50, 50});
    icon.addComponent<Image>();
    tap(at, at);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"under.click"}));
}

// Both buttons fill the same area, so the canvas order alone decides which one gets the tap.
TEST_F(UiTest, HigherCanvasesAreOnTopAndTheBackKeyClicksTheTopmostBackButton) {
    SceneObject& low = canvas(0);
    SceneObject& high = canvas(5);
    Button& a = button(high, "high");
    Button& b = button(low, "low");
    tap({640, 360}, {640, 360});
    EXPECT_EQ(g_calls, (std::vector<std::string>{"high.click"}));

    g_calls.clear();
    // Three back presses, each with its own frame: first only the low button listens, then both do
    // and the higher canvas wins, then the high canvas is hidden and the low one gets the key
    // again.
    b.backKey = true;
    rt.input().pressBack();
    rt.frame(0.02);
    a.backKey = true;
    rt.input().pressBack();
    rt.frame(0.02);
    high.setActive(false);
    rt.input().pressBack();
    rt.frame(0.02);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"low.click", "high.click", "low.click"}));
}

TEST_F(UiTest, SceneFilesBindClickTargetsToNamedOperations) {
    // "@t" refers to the object whose id is "t". The first binding names the component type; the
    // second leaves it out, so the operation is looked for among the object's components. Both
    // reach the same probe, hence two pings per click.
    const std::string scene = R"({"scene": "t", "objects": [
        {"name": "target", "id": "t", "components": [{"type": "ClickProbe"}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "btn", "components": [{"type": "UiRect"}, {"type": "Image"},
                {"type": "Button", "backKey": true, "onClick": [
                    {"object": "@t", "type": "ClickProbe", "operation": "Ping"},
                    {"object": "@t", "operation": "Ping"}]}]}]}]})";
    auto loaded = loadSceneText(scene, "t.json", rt.types(), &rt.assets());
    // Must stop the test on failure, since the scene is dereferenced next.
    ASSERT_FALSE(loaded.error) << loaded.error->message();
    rt.enterScene(std::move(*loaded.scene));
    Button* b = rt.findObjectOfType<Button>();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->bindsOperation("Ping"));
    EXPECT_FALSE(b->bindsOperation("Pong"));
    b->addListener(*b, [] { g_calls.push_back("code"); });
    b->click();
    // Scene-bound targets first, then code listeners.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"target.Ping", "target.Ping", "code"}));

    // A listener whose owner is destroyed is dropped with it.
    g_calls.clear();
    // The first root is the target object, which the scene lists first. Its probe becomes the
    // owner of this listener, although the listener sits on the button.
    b->addListener(*rt.roots()[0]->getComponent<ClickProbe>(), [] { g_calls.push_back("gone"); });
    // Removes the object behind both scene bindings as well as the owner of the "gone" listener.
    // What remains on the button is the code listener owned by the button itself.
    rt.destroy(*rt.roots()[0]);
    rt.frame(0.02);
    b->click();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"code"}));
}

TEST_F(UiTest, BadWidgetScenesNameTheFieldAndTheReason) {
    // button is the JSON of the faulty component; path and reason are fragments that the reported
    // error must contain.
    struct Case {
        const char* button;
        const char* path;
        const char* reason;
    };
    // The binding cases fail in turn on an operation that no component has, one the named type
    // lacks, an unknown id and a missing object. The image cases fail on an unknown enum name and
    // an amount above 1.
    const Case cases[] = {
        {R"({"type": "Button", "onClick": [{"object": "@t", "operation": "Pong"}]})", "/onClick",
         "no component of the object \"t\" has an operation named \"Pong\""},
        {R"({"type": "Button", "onClick": [{"object": "@t", "type": "ClickProbe", "operation": "Pong"}]})",
         "/onClick", "ClickProbe has no operation named \"Pong\""},
        {R"({"type": "Button", "onClick": [{"object": "@nobody", "operation": "Ping"}]})", "/onClick",
         "no object has the id \"nobody\""},
        {R"({"type": "Button", "onClick": [{"operation": "Ping"}]})", "/onClick", "\"object\": \"@id\""},
        {R"({"type": "Image", "fillMethod": "Radial"})", "/fillMethod", "\"Radial360\""},
        {R"({"type": "Image", "fillAmount": 1.5})", "/fillAmount", "at most 1"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.button);
        // The faulty component is spliced in after a UiRect on a canvas, and the object "t"
        // exists, so the field under test is the only thing wrong.
        const std::string scene = std::string(R"({"scene": "t", "objects": [
            {"name": "target", "id": "t", "components": [{"type": "ClickProbe"}]},
            {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
                {"name": "w", "components": [{"type": "UiRect"}, )") +
                                  k.button + "]}]}]}";
        auto loaded = loadSceneText(scene, "bad.json", rt.types(), &rt.assets());
        ASSERT_TRUE(loaded.error);
        EXPECT_NE(loaded.error->path.find(k.path), std::string::npos) << loaded.error->path;
        EXPECT_NE(loaded.error->reason.find(k.reason), std::string::npos) << loaded.error->reason;
    }

    // Widgets need a place on a canvas.
    auto loose =
        loadSceneText(R"({"scene": "t", "objects": [{"name": "w", "components": [{"type": "Text"}]}]})",
                      "bad.json", rt.types(), &rt.assets());
    ASSERT_TRUE(loose.error);
    EXPECT_NE(loose.error->reason.find("needs a UiRect"), std::string::npos) << loose.error->reason;
    // The reverse case: the rectangle is there, but no ancestor has a canvas to measure it
    // against.
    auto outside =
        loadSceneText(R"({"scene": "t", "objects": [{"name": "w", "components": [{"type": "UiRect"}]}]})",
                      "bad.json", rt.types(), &rt.assets());
    ASSERT_TRUE(outside.error);
    EXPECT_NE(outside.error->reason.find("outside any Canvas"), std::string::npos) << outside.error->reason;
}

// Does not use the fixture, because that adds a UI system itself and would hide whether the button
// brings one.
TEST(UiSystemTest, TheFirstButtonOfARuntimeBringsTheUiSystem) {
    g_calls.clear();
    Runtime rt;
    registerEngineTypes(rt.types());
    if (rt.types().find("ClickProbe") == nullptr) rt.types().add<ClickProbe>("ClickProbe");
    // Registering the types is not enough to create the system; it appears once a scene with a
    // button has been entered.
    EXPECT_EQ(rt.system<UiSystem>(), nullptr);
    auto loaded = loadSceneText(R"({"scene": "t", "objects": [
        {"name": "probe", "id": "p", "components": [{"type": "ClickProbe"}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "b", "components": [{"type": "UiRect"}, {"type": "Image"},
                {"type": "Button", "onClick": [{"object": "@p", "operation": "Ping"}]}]}]}]})",
                                "t.json", rt.types(), &rt.assets());
    ASSERT_FALSE(loaded.error) << loaded.error->message();
    rt.enterScene(std::move(*loaded.scene));
    ASSERT_NE(rt.system<UiSystem>(), nullptr);
    // The UiRect in the scene has no values, so its default placement has to cover the centre of
    // the view for this press to hit.
    rt.input().pushPointer({PointerEvent::Kind::Down, {640, 360}});
    rt.input().pushPointer({PointerEvent::Kind::Up, {640, 360}});
    rt.frame(0.02);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"probe.Ping"}));
}
