// The skin catalogue and the skin shop: stored ownership and selection, the skins shown, purchases at and
// below the price, the select buttons and their marker.
#include "shop/skin_buy_button_script.h"
#include "shop/skin_manager.h"
#include "shop/skin_selected_ui.h"
#include "shop_fixture.h"
#include "support/event_access.h"
#include "ui/menu_manager.h"

// Checks the skin shop end to end in a loaded scene. Store values are seeded before load(), since
// the catalogue reads them while starting; then buttons are clicked, or OnShopMenu is raised
// through the grant made here. A select click raises OnSkinButtonPress, SkinManager decides
// whether that skin may be shown, and OnSkinChanged then moves the markers. Results are read back
// as digit strings of active children, stored integers, image colours and trace records. Where the
// TraceCapture is created matters: before load() it includes the start-up events, after load() it
// leaves them out.
TEST_ALLOW_RAISE(engine::Event<MenuManager>)

namespace {

using test_support::raise;

class SkinShopTest : public ShopTest {
protected:
    SkinManager& skins() { return on<SkinManager>("Skins"); }
    engine::Button& purchaseButton(int i) {
        return on<engine::Button>("Canvas/SkinShop/SkinBuy" + n(i) + "/Purchase");
    }
    engine::Color purchaseColour(int i) {
        return on<engine::Image>("Canvas/SkinShop/SkinBuy" + n(i) + "/Purchase").color;
    }
    // Two digits, one per child, with 1 for active: "10" means the purchase button shows, "01"
    // means the done marker does.
    std::string buyState(int i) { return shown("Canvas/SkinShop/SkinBuy" + n(i)); }
    // The marker is the select button's own image, at alpha 1 when marked and 0 when not, so
    // clearing it leaves the button object active.
    float markerAlpha(int i) { return on<engine::Image>("Canvas/SkinShop/Select" + n(i)).color.a; }
};

TEST_F(SkinShopTest, AnEmptyStoreOwnsOnlySkinZeroAndShowsItWithoutAClick) {
    // Created before load() because the raise checked below happens during start-up.
    TraceCapture trace(rt());
    load();
    EXPECT_TRUE(skins().GetPurchased(0));
    for (int i = 1; i < 9; ++i)
        EXPECT_FALSE(skins().GetPurchased(i)) << i;
    EXPECT_EQ(shown("Skins"), "100000000");
    EXPECT_EQ(storeInt("SkinSelected"), 0);
    // Skin 0 is owned without a stored flag, and starting up must not write one.
    EXPECT_FALSE(rt().store().hasKey("Skin0"));
    EXPECT_EQ(raises(trace, "SkinManager.OnSkinChanged"), std::vector<int>{0});
    for (const std::string& s : trace.sounds())
        EXPECT_NE(s, "play buttonClick");
    // The start-up raise reached every select button.
    EXPECT_EQ(markerAlpha(0), 1.0f);
    EXPECT_EQ(markerAlpha(1), 0.0f);
}

TEST_F(SkinShopTest, OnlyTheValueOneUnderASkinKeyCountsAsOwned) {
    // Ownership is an exact match with 1, so a nonzero value such as 2 still leaves the skin for
    // sale.
    rt().store().setInt("Skin3", 2);
    rt().store().setInt("Skin4", 1);
    rt().store().setInt("Skin0", 0); // skin 0 has no key: a stored one is not read
    rt().store().setInt("SkinSelected", 4);
    load();
    EXPECT_TRUE(skins().GetPurchased(0));
    EXPECT_FALSE(skins().GetPurchased(3));
    EXPECT_TRUE(skins().GetPurchased(4));
    EXPECT_EQ(shown("Skins"), "000010000");
    EXPECT_EQ(buyState(3), "10") << "skin 3 is for sale";
    EXPECT_EQ(buyState(4), "01") << "skin 4 shows its done marker";
    EXPECT_EQ(buyState(0), "01") << "skin 0 is always owned";
}

TEST_F(SkinShopTest, CostsFollowThePriceListAndTheLabelsShowThem) {
    load();
    const int expected[9] = {0, 200, 200, 250, 300, 500, 700, 800, 1000};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(skins().getCost(i), expected[i]);
        EXPECT_EQ(on<SkinBuyButtonScript>("Canvas/SkinShop/SkinBuy" + n(i)).getCost(), expected[i]);
        // Skin 0's purchase button is hidden before its label's first frame, which then waits for a showing
        // that never comes.
        if (i == 0) continue;
        EXPECT_EQ(on<engine::Text>("Canvas/SkinShop/SkinBuy" + n(i) + "/Purchase/Price").text,
                  std::to_string(expected[i]));
    }
}

TEST_F(SkinShopTest, AStoredSelectionOfASkinNotOwnedShowsNothingAndWritesNothing) {
    rt().store().setInt("SkinSelected", 6);
    // One capture spans both load() and the shop opening, so the empty list of raises below covers
    // both attempts to show skin 6.
    TraceCapture trace(rt());
    load();
    EXPECT_EQ(shown("Skins"), "111111111") << "the skins keep the states the scene gave them";
    EXPECT_EQ(storeInt("SkinSelected"), 6);
    raise(MenuManager::OnShopMenu);
    EXPECT_EQ(shown("Skins"), "111111111");
    EXPECT_TRUE(raises(trace, "SkinManager.OnSkinChanged").empty());
    EXPECT_TRUE(logLines.empty()) << "6 is a skin, just not an owned one";
}

// Mend: an index outside 0 to 8 never reaches the arrays; a stored one is reported once and counts as
// not owned.
TEST_F(SkinShopTest, AStoredSelectionOutsideTheCatalogueCountsAsNotOwnedAndIsReportedOnce) {
    for (int stored : {9, -1, 1000}) {
        SCOPED_TRACE(stored);
        // The old runtime goes first, then the event lists are emptied, and only then is a new
        // runtime built, in the order the fixture itself uses. Otherwise handlers from one pass
        // could carry over into the next value.
        runtime_.reset();
        engine::EventRegistry::clearAll();
        runtime_ = std::make_unique<engine::Runtime>();
        registerGameTypes(rt().types());
        // Cleared for each value, or the count of one log line below would add up over the passes.
        logLines.clear();
        rt().store().setInt("SkinSelected", stored);
        TraceCapture trace(rt());
        load();
        EXPECT_EQ(shown("Skins"), "111111111");
        EXPECT_EQ(storeInt("SkinSelected"), stored);
        raise(MenuManager::OnShopMenu);
        EXPECT_EQ(shown("Skins"), "111111111");
        EXPECT_FALSE(skins().GetPurchased(stored));
        EXPECT_EQ(skins().getCost(stored), 0);
        EXPECT_TRUE(raises(trace, "SkinManager.OnSkinChanged").empty());
        // One line in total, although the index has by now been used at load, at the shop opening,
        // and by GetPurchased and getCost.
        ASSERT_EQ(logLines.size(), 1u);
        EXPECT_NE(logLines[0].find("\"SkinSelected\" is " + std::to_string(stored)), std::string::npos)
            << logLines[0];
        // A valid selection repairs it.
        on<engine::Button>("Canvas/SkinShop/Select0").click();
        EXPECT_EQ(shown("Skins"), "100000000");
        EXPECT_EQ(storeInt("SkinSelected"), 0);
    }
}

TEST_F(SkinShopTest, BuyingAtExactlyThePriceSelectsTheSkinAndTakesEveryCoin) {
    // 500 is the price of skin 5, so the purchase has to accept equality: 500 - 500 leaves 0
    // coins.
    setCoins(500);
    load();
    TraceCapture trace(rt());
    purchaseButton(5).click();

    EXPECT_EQ(coins(), 0);
    EXPECT_EQ(storeInt("Skin5"), 1);
    EXPECT_EQ(storeInt("SkinSelected"), 5);
    EXPECT_EQ(shown("Skins"), "000001000");
    EXPECT_TRUE(skins().GetPurchased(5));
    EXPECT_EQ(buyState(5), "01");
    // The order matters: the purchase sounds first, and the selection that follows it adds the
    // click.
    EXPECT_EQ(trace.sounds(), (std::vector<std::string>{"play Purchase", "play buttonClick"}));
    EXPECT_EQ(raises(trace, "SkinManager.OnSkinChanged"), std::vector<int>{5});
    // The coin display hears the change from the old total to the new one.
    bool coinsChanged = false;
    // The flag is needed because this loop would pass without checking anything if no such record
    // existed.
    for (const auto& r : trace.records("event")) {
        if (r["name"] == "GameManager.OnCoinsChanged") {
            EXPECT_EQ(r["args"], (nlohmann::json{500, 0}));
            coinsChanged = true;
        }
    }
    EXPECT_TRUE(coinsChanged);
    EXPECT_EQ(markerAlpha(5), 1.0f);
    EXPECT_EQ(markerAlpha(0), 0.0f);

    trace.clear();
    // The counter sound is delayed: still silent after 14 steps, heard after 16 (0.32 s), so the
    // wait ends between those two.
    steps(14); // 0.28 scaled seconds
    EXPECT_TRUE(trace.sounds().empty());
    steps(2);
    EXPECT_EQ(trace.sounds(), std::vector<std::string>{"play CoinCounter"});
}

TEST_F(SkinShopTest, OneCoinShortRefusesWithAFlashAndStoresNothing) {
    // 499 against a price of 500 pins the lower side of the limit that the test above meets
    // exactly.
    setCoins(499);
    load();
    TraceCapture trace(rt());
    purchaseButton(5).click();

    EXPECT_EQ(trace.sounds(), std::vector<std::string>{"play cantBuy"});
    EXPECT_EQ(purchaseColour(5), BuyButtonBase::kRefusal);
    EXPECT_EQ(coins(), 499);
    EXPECT_FALSE(rt().store().hasKey("Skin5"));
    EXPECT_EQ(storeInt("SkinSelected"), 0);
    EXPECT_EQ(buyState(5), "10");
    EXPECT_TRUE(raises(trace, "SkinManager.OnSkinChanged").empty());
    EXPECT_TRUE(raises(trace, "GameManager.OnCoinsChanged").empty());

    steps(9); // 0.18 scaled seconds
    EXPECT_EQ(purchaseColour(5), BuyButtonBase::kRefusal);
    // A second refusal mid-flash runs its own; each ends on white, the first one while the second runs.
    purchaseButton(5).click();
    // Each refusal starts its own routine, so two overlap here: the first is 9 steps old, the
    // second has just begun.
    EXPECT_EQ(rt().routineCount(), 2u);
    steps(2);
    // The first flash is now 11 steps (0.22 s) old and has ended, while the second has run for
    // only 2 (0.04 s).
    EXPECT_EQ(rt().routineCount(), 1u);
    EXPECT_EQ(purchaseColour(5), engine::kWhite);
    // Nine more steps bring the second flash to 11 as well, so no routine is left behind.
    steps(9);
    EXPECT_EQ(rt().routineCount(), 0u);
    EXPECT_EQ(purchaseColour(5), engine::kWhite);
    EXPECT_EQ(trace.sounds(), (std::vector<std::string>{"play cantBuy", "play cantBuy"}));
}

TEST_F(SkinShopTest, TheRefusalFlashWaitsInScaledTime) {
    setCoins(0);
    load();
    purchaseButton(1).click();
    // Stopped after the click, so the flash has already started when scaled time stands still.
    rt().clock().setTimeScale(0.0f);
    // 30 frames are 0.6 real seconds, well beyond the flash, so a wait in real time would have
    // ended by here.
    steps(30);
    EXPECT_EQ(purchaseColour(1), BuyButtonBase::kRefusal);
    rt().clock().setTimeScale(1.0f);
    steps(11);
    EXPECT_EQ(purchaseColour(1), engine::kWhite);
}

TEST_F(SkinShopTest, SelectButtonsSelectOwnedSkinsOnlyAndMarkTheShownOne) {
    rt().store().setInt("Skin4", 1);
    load();
    TraceCapture trace(rt());

    on<engine::Button>("Canvas/SkinShop/Select7").click();
    EXPECT_EQ(shown("Skins"), "100000000");
    EXPECT_EQ(storeInt("SkinSelected"), 0);
    EXPECT_TRUE(trace.sounds().empty());
    // The button raises its press whether or not the skin is owned; SkinManager turns it down, so
    // no OnSkinChanged follows.
    EXPECT_EQ(raises(trace, "SkinSelectedUI.OnSkinButtonPress"), std::vector<int>{7});
    EXPECT_TRUE(raises(trace, "SkinManager.OnSkinChanged").empty());

    trace.clear();
    on<engine::Button>("Canvas/SkinShop/Select4").click();
    EXPECT_EQ(shown("Skins"), "000010000");
    EXPECT_EQ(storeInt("SkinSelected"), 4);
    EXPECT_EQ(trace.sounds(), std::vector<std::string>{"play buttonClick"});
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(markerAlpha(i), i == 4 ? 1.0f : 0.0f) << i;
    // A transparent marker stays clickable.
    EXPECT_TRUE(on<engine::Button>("Canvas/SkinShop/Select0").clickable());
}

TEST_F(SkinShopTest, OpeningTheShopShowsTheSelectionAgainWithoutAClick) {
    rt().store().setInt("Skin2", 1);
    rt().store().setInt("SkinSelected", 2);
    load();
    // Disturbs the shown skins by hand, so that "001000000" below can come only from the shop
    // opening. Without this, the state left by load() would already match.
    obj("Skins/Skin2").setActive(false);
    obj("Skins/Skin8").setActive(true);
    TraceCapture trace(rt());
    raise(MenuManager::OnShopMenu);
    EXPECT_EQ(shown("Skins"), "001000000");
    EXPECT_EQ(raises(trace, "SkinManager.OnSkinChanged"), std::vector<int>{2});
    EXPECT_TRUE(trace.sounds().empty());
}

TEST_F(SkinShopTest, ResetTakesEverySkinBackAndTheButtonsCatchUpAtTheirNextShowing) {
    rt().store().setInt("Skin3", 1);
    rt().store().setInt("Skin8", 1);
    rt().store().setInt("SkinSelected", 8);
    load();
    TraceCapture trace(rt());
    GameManager::Instance->Reset();

    for (int i = 1; i < 9; ++i)
        EXPECT_EQ(storeInt(("Skin" + n(i)).c_str()), 0) << i;
    EXPECT_FALSE(rt().store().hasKey("Skin0"));
    EXPECT_EQ(storeInt("SkinSelected"), 0);
    EXPECT_EQ(shown("Skins"), "100000000");
    // A reset raises the change twice, both times for skin 0, yet only one click is heard, as the
    // count below shows.
    EXPECT_EQ(raises(trace, "SkinManager.OnSkinChanged"), (std::vector<int>{0, 0}));
    // Clicks are counted instead of comparing the whole list, so other sounds of a reset do not
    // affect the result.
    int clicks = 0;
    for (const std::string& s : trace.sounds())
        clicks += s == "play buttonClick" ? 1 : 0;
    EXPECT_EQ(clicks, 1);

    EXPECT_EQ(buyState(8), "01") << "unchanged until shown again";
    // Switching the parent off and on makes the buy buttons active again, which is when they read
    // ownership anew: skin 8 goes from "01" to "10".
    obj("Canvas/SkinShop").setActive(false);
    obj("Canvas/SkinShop").setActive(true);
    EXPECT_EQ(buyState(8), "10");
    EXPECT_EQ(buyState(3), "10");
    EXPECT_EQ(buyState(0), "01");
}

TEST_F(SkinShopTest, ASecondCatalogueStaysInert) {
    load();
    engine::SceneObject& other = rt().createRoot("Skins2");
    // Kept inactive while the child and the component are added, so the second manager wakes only
    // at setActive(true), with its child in place and the handler count already taken.
    other.setActive(false);
    other.createChild("A");
    auto& second = other.addComponent<SkinManager>();
    const std::size_t handlers = SkinSelectedUI::OnSkinButtonPress.handlerCount();
    other.setActive(true);
    steps(1);
    EXPECT_EQ(SkinManager::Instance, &skins());
    EXPECT_EQ(SkinSelectedUI::OnSkinButtonPress.handlerCount(), handlers);
    // Even skin 0, which the first catalogue owns with an empty store, is not owned here, because
    // the second manager did not set itself up.
    EXPECT_FALSE(second.GetPurchased(0));
    EXPECT_TRUE(other.child(0)->activeSelf());
}

} // namespace
