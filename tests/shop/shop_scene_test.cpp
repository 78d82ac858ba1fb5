// The shops as one scene: the game reset of both at once, and scene files whose shop content is faulty,
// refused at load with the file, the component's path and the reason.
#include "shop/leaf_circle_fill.h"
#include "shop_fixture.h"

namespace {

// Checks what the two shops share when they live in one scene: a single game reset that clears
// both, the loader's refusal of faulty shop objects, and a scene whose catalogues are absent. The
// reset test compares store, trace and shown skins before and after one call. The loader test
// feeds one-object scenes to loadSceneText without entering them, and the last test enters a scene
// without catalogues and reads the log lines the fixture collected since its construction.
class ShopSceneTest : public ShopTest {};

TEST_F(ShopSceneTest, OneGameResetClearsBothShopsWithTwoSkinEventsAndOneClick) {
    for (int i = 0; i < 9; ++i) {
        rt().store().setInt("o" + n(i), 1);
        // Skin 0 gets no key, here or in the check below, where storeInt would give -99 for a
        // missing one.
        if (i > 0) rt().store().setInt("Skin" + n(i), 1);
    }
    rt().store().setInt("SkinSelected", 6);
    rt().store().setInt("CoinsTotal", 5000);
    load();
    TraceCapture trace(rt());
    GameManager::Instance->Reset();

    // raises() lists the first argument of each event, so this asks for exactly two events, both
    // naming skin 0.
    EXPECT_EQ(raises(trace, "SkinManager.OnSkinChanged"), (std::vector<int>{0, 0}));
    std::vector<std::string> clicks;
    for (const std::string& s : trace.sounds()) {
        // Only the click is counted; other sounds of the reset do not matter here.
        if (s == "play buttonClick") clicks.push_back(s);
    }
    EXPECT_EQ(clicks.size(), 1u);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(storeInt(("o" + n(i)).c_str()), 0) << i;
        if (i > 0) {
            EXPECT_EQ(storeInt(("Skin" + n(i)).c_str()), 0) << i;
        }
    }
    EXPECT_EQ(storeInt("SkinSelected"), 0);
    EXPECT_EQ(storeInt("CoinsTotal"), 0);
    // Skin 6 was selected before, so the reset must also change which skin is shown, not just the
    // stored number.
    EXPECT_EQ(shown("Skins"), "100000000");

    // The ring's cycle stops; it shows the empty catalogue at its next refresh.
    frames(10, 0.01);
    // The 0.1 s just run is longer than one 0.07 s wait of the ring's cycle, so each cycle has had
    // the chance to wake, notice the reset and end.
    EXPECT_EQ(rt().routineCount(), 0u);
    // Hiding and showing the menu makes the ring read the catalogue again, now with 0 of 9 items.
    obj("Canvas/Menu").setActive(false);
    obj("Canvas/Menu").setActive(true);
    EXPECT_EQ(on<engine::Image>("Canvas/Menu/Ring").fillAmount, 0.0f);
}

TEST_F(ShopSceneTest, FaultyShopContentIsRefusedAtLoadNamingWhereAndWhy) {
    // Three components, so a script appended after them has index 3 in the expected paths.
    const std::string widget = R"({"type": "UiRect"}, {"type": "Image"}, {"type": "Button"})";
    auto canvas = [](const std::string& child) {
        return R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" + child + "]}";
    };
    // The path must match exactly, while the reason is only searched for as a part of the message.
    struct Case {
        std::string object;
        std::string path;
        std::string reason;
    };
    // Paths count from 0 and follow the JSON: in a buy button UiRect is component 0 and the script
    // component 1. A value out of range ends the path with its field, such as
    // components/1/ArrayNumber, while a missing child, component or ancestor ends it at the
    // component that needs it. The numbers tried, -1 and 9, lie just outside the range 0 to 8, and
    // the child counts just beside the required one.
    const Case cases[] = {
        {skinsJson(8), "/objects/0/components/0", "\"Skins\" needs exactly 9 children"},
        {skinsJson(10), "/objects/0/components/0", "needs exactly 9 children"},
        {canvas(buyButtonJson("B", "SkinBuyButtonScript", 9, "BuyButtonTextScriptSkin")),
         "/objects/0/children/0/components/1/ArrayNumber", "must be at most 8"},
        {canvas(buyButtonJson("B", "BuyButtonScript", -1, "BuyButtonTextScript")),
         "/objects/0/children/0/components/1/ArrayNumber", "must be at least 0"},
        {canvas(R"({"name": "S", "components": [)" + widget +
                R"(, {"type": "SkinSelectedUI", "index": 9}]})"),
         "/objects/0/children/0/components/3/index", "must be at most 8"},
        {canvas(R"({"name": "S", "components": [{"type": "UiRect"}, {"type": "Button"},
                                                {"type": "SkinSelectedUI", "index": 1}]})"),
         "/objects/0/children/0/components/2", "\"Canvas/S\" needs a Image"},
        {canvas(
             R"({"name": "B", "components": [{"type": "UiRect"}, {"type": "BuyButtonScript", "ArrayNumber": 1}],
                    "children": [{"name": "Purchase", "components": [)" +
             widget + R"(]}]})"),
         "/objects/0/children/0/components/1", "\"Canvas/B\" needs at least 2 children"},
        {canvas(R"({"name": "B", "components": [{"type": "UiRect"},
                                                {"type": "SkinBuyButtonScript", "ArrayNumber": 1}],
                    "children": [{"name": "Purchase", "components": [{"type": "UiRect"}, {"type": "Image"}]},
                                 {"name": "Done"}]})"),
         "/objects/0/children/0/components/1", "\"Canvas/B/Purchase\" needs a Button"},
        {canvas(R"({"name": "L", "components": [{"type": "UiRect"}, {"type": "Text"},
                                                {"type": "BuyButtonTextScriptSkin"}]})"),
         "/objects/0/children/0/components/2", "needs a SkinBuyButtonScript on an ancestor"},
        // The leaf shop's label must sit on the purchase button, not on the buy button itself.
        {canvas(
             R"({"name": "B", "components": [{"type": "UiRect"}, {"type": "BuyButtonScript", "ArrayNumber": 1}],
                    "children": [{"name": "Purchase", "components": [)" +
             widget + R"(]}, {"name": "Done"},
                                 {"name": "L", "components": [{"type": "UiRect"}, {"type": "Text"},
                                                              {"type": "BuyButtonTextScript"}]}]})"),
         "/objects/0/children/0/children/2/components/2", "needs a BuyButtonScript on its parent's parent"},
        {canvas(R"({"name": "R", "components": [{"type": "UiRect"}, {"type": "LeafCircleFill"}]})"),
         "/objects/0/children/0/components/1", "\"Canvas/R\" needs a Image"},
        {R"({"name": "Look", "components": [{"type": "ObstacleChoosePurchased", "numberPurchased": 2}],
             "children": [{"name": "A"}, {"name": "B"}, {"name": "C"}]})",
         "/objects/0/components/0", "\"Look\" needs exactly 2 children"},
        {R"({"name": "Look", "components": [{"type": "ObstacleChoosePurchased", "numberPurchased": 9}],
             "children": [{"name": "A"}, {"name": "B"}]})",
         "/objects/0/components/0/numberPurchased", "must be at most 8"},
        {R"({"name": "Coral", "components": [{"type": "KoralleChooseStage"}],
             "children": [{"name": "A"}, {"name": "B"}]})",
         "/objects/0/components/0", "\"Coral\" needs exactly 3 children"},
    };
    for (const Case& c : cases) {
        // The cases share one loop body, so a failure prints the expected reason to tell which one
        // it was.
        SCOPED_TRACE(c.reason);
        auto result = engine::loadSceneText(sceneJson({c.object}), "shop.json", rt().types(), &rt().assets());
        // An assertion and not an expectation, because the lines after it read through the error;
        // a case that loads without one ends the test here.
        ASSERT_TRUE(result.error.has_value());
        EXPECT_EQ(result.error->file, "shop.json");
        EXPECT_EQ(result.error->path, c.path);
        EXPECT_NE(result.error->reason.find(c.reason), std::string::npos) << result.error->reason;
    }
    // The scene the other tests use passes.
    auto good = engine::loadSceneText(fullScene(), "shop.json", rt().types(), &rt().assets());
    // The message is built only when the check fails, which is just when there is an error to
    // read.
    EXPECT_FALSE(good.error.has_value()) << good.error->message();
}

TEST_F(ShopSceneTest, AShopWithoutItsCatalogueSaysSoOnceAndItsButtonsDoNothing) {
    // Both shops are there, but neither the skin holder nor the leaf catalogue, so every lookup of
    // them finds nothing.
    enter(sceneJson({managerJson(), canvasJson()}));
    steps(1);
    // Counts log lines that contain the text, not occurrences within a line.
    auto mentions = [&](const std::string& what) {
        int count = 0;
        for (const std::string& line : logLines)
            count += line.find(what) != std::string::npos ? 1 : 0;
        return count;
    };
    // One line for each component that misses its manager: 9 + 9 here and 9 + 9 + 1 below. Exact
    // numbers also catch a component that repeats its complaint.
    EXPECT_EQ(mentions("no active SkinManager"), 18) << "nine buy buttons and nine labels";
    EXPECT_EQ(mentions("no active ObstacleManager"), 19) << "nine buy buttons, nine labels and the ring";
    // More than the 500 that leaf item 0 costs in the full scene, so a lack of coins cannot be why
    // nothing is bought.
    setCoins(5000);
    TraceCapture trace(rt());
    on<engine::Button>("Canvas/LeafShop/LeafBuy0/Purchase").click();
    on<engine::Button>("Canvas/SkinShop/SkinBuy1/Purchase").click();
    on<engine::Button>("Canvas/SkinShop/Select1").click();
    // Neither a purchase, a refusal nor a click sound: the buttons stop before any of them.
    EXPECT_TRUE(trace.sounds().empty());
    EXPECT_EQ(coins(), 5000);
}

} // namespace
