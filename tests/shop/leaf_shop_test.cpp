// The leaf shop: the catalogue's stored items and green percent, purchases at and below the price, the
// order of the purchase event's handlers, the coral stages, the two-look objects and the leaf ring.
#include "shop/buy_button_script.h"
#include "shop/leaf_circle_fill.h"
#include "shop/obstacle_manager.h"
#include "shop/world_greening.h"
#include "shop_fixture.h"
#include "support/event_access.h"
#include "ui/menu_manager.h"

// Drives the leaf shop through a real loaded scene and checks the outcome in the store, the shown
// children, the trace and the ring's image. Tests seed item and coin keys before load() when
// start-up should see them, then click purchase buttons or call the catalogue directly. A click
// raises BuyButtonScript.OnBuy, to which the catalogue, the coral and the ring respond, so the
// results depend on handler order. Some objects re-read the store when they are enabled, which is
// why several tests switch an object off and on before looking again.
TEST_ALLOW_RAISE(engine::Event<MenuManager>)

namespace {

using test_support::raise;

// Hears the purchase event after every handler the scene subscribed, and notes what it saw then.
class PurchaseProbe : public engine::Behaviour {
public:
    // Reads the total inside the handler, so it records what the store held at the moment of the
    // event; -1 would mean the key was not there yet.
    void heard(int arrayNumber) {
        items.push_back(arrayNumber);
        totals.push_back(store().getInt("CoinsTotal", -1));
    }
    std::vector<int> items;
    std::vector<int> totals;
};

class LeafShopTest : public ShopTest {
protected:
    ObstacleManager& catalogue() { return on<ObstacleManager>("LeafCatalogue"); }
    engine::Button& purchaseButton(int i) {
        return on<engine::Button>("Canvas/LeafShop/LeafBuy" + n(i) + "/Purchase");
    }
    engine::Color purchaseColour(int i) {
        return on<engine::Image>("Canvas/LeafShop/LeafBuy" + n(i) + "/Purchase").color;
    }
    // Child 0 is the purchase button and child 1 the done marker, so "10" is an item still for
    // sale and "01" one that is bought.
    std::string buyState(int i) { return shown("Canvas/LeafShop/LeafBuy" + n(i)); }
    engine::Image& ring() { return on<engine::Image>("Canvas/Menu/Ring"); }
    // Writes the keys straight to the store, without the catalogue or a purchase event, so the
    // tests call it before load() to let the scene start with these items.
    void storeBought(int count) {
        for (int i = 0; i < count; ++i)
            rt().store().setInt("o" + n(i), 1);
    }
    // Saturation and value are fixed; the tests of the cycle tell its steps apart by hue alone.
    static engine::Color hue(float h) { return engine::hsvToRgb(h, 0.55f, 0.75f); }
    // Frames of 0.01 real seconds, so waits of 0.07 land between frames.
    void realFrames(int count) { frames(count, 0.01); }
};

TEST_F(LeafShopTest, AnyNonZeroValueUnderAnItemKeyCountsAsBought) {
    rt().store().setInt("o4", 7);
    rt().store().setInt("o5", -1);
    rt().store().setInt("o6", 0);
    load();
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(catalogue().GetPurchased(i), i == 4 || i == 5) << i;
    EXPECT_EQ(buyState(4), "01");
    EXPECT_EQ(buyState(6), "10");
    // Items 4 and 5 count, while item 6 has a key but holds 0, which gives 2 of 9.
    EXPECT_EQ(catalogue().CalculateGreenPercent(), 2.0f / 9.0f);
}

TEST_F(LeafShopTest, TheGreenPercentCountsItemsBoughtOnceEachUpToExactlyOne) {
    load();
    EXPECT_EQ(catalogue().CalculateGreenPercent(), 0.0f);
    catalogue().Buy(2);
    EXPECT_EQ(storeInt("o2"), 1);
    EXPECT_EQ(catalogue().CalculateGreenPercent(), 1.0f / 9.0f);
    // A second purchase of the same item must leave the share at 1/9: it counts items owned, not
    // calls.
    catalogue().Buy(2);
    EXPECT_EQ(catalogue().CalculateGreenPercent(), 1.0f / 9.0f);
    // Item 2 is bought a third time here, and the share still ends at exactly 1, compared without
    // tolerance.
    for (int i = 0; i < 9; ++i)
        catalogue().Buy(i);
    EXPECT_EQ(catalogue().CalculateGreenPercent(), 1.0f);

    catalogue().ResetPurchases();
    // storeInt gives -99 for a missing key, so 0 shows that the reset writes zeros and does not
    // erase the keys.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(storeInt(("o" + n(i)).c_str()), 0) << i;
    EXPECT_EQ(catalogue().CalculateGreenPercent(), 0.0f);

    // Indices outside the catalogue reach nothing.
    catalogue().Buy(9);
    catalogue().Buy(-1);
    EXPECT_FALSE(rt().store().hasKey("o9"));
    EXPECT_FALSE(catalogue().GetPurchased(9));
    EXPECT_EQ(catalogue().getCost(-1), 0);
    EXPECT_EQ(catalogue().CalculateGreenPercent(), 0.0f);
}

TEST_F(LeafShopTest, CostsFollowThePriceListAndTheLabelsShowThem) {
    load();
    const int expected[9] = {500, 300, 100, 50, 200, 150, 500, 300, 200};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(catalogue().getCost(i), expected[i]);
        EXPECT_EQ(on<BuyButtonScript>("Canvas/LeafShop/LeafBuy" + n(i)).getCost(), expected[i]);
        EXPECT_EQ(on<engine::Text>("Canvas/LeafShop/LeafBuy" + n(i) + "/Purchase/Price").text,
                  std::to_string(expected[i]));
    }
}

TEST_F(LeafShopTest, BuyingAtExactlyThePriceStoresTheItemAfterTheCoinsAreTaken) {
    // Item 5 costs 150, so this is the smallest total that can buy it and it leaves 0.
    setCoins(150);
    load();
    auto& probe = obj("World").addComponent<PurchaseProbe>();
    // Subscribing after load() puts the probe behind the handlers the scene added at start-up.
    BuyButtonScript::OnBuy.subscribe(&probe, &PurchaseProbe::heard);
    TraceCapture trace(rt());
    purchaseButton(5).click();

    EXPECT_EQ(coins(), 0);
    EXPECT_EQ(storeInt("o5"), 1);
    EXPECT_TRUE(catalogue().GetPurchased(5));
    EXPECT_EQ(buyState(5), "01");
    EXPECT_EQ(probe.items, std::vector<int>{5});
    EXPECT_EQ(probe.totals, std::vector<int>{0}) << "the event comes after the total is stored";
    EXPECT_EQ(trace.sounds(), std::vector<std::string>{"play Purchase"}) << "no buttonClick";
    EXPECT_EQ(raises(trace, "BuyButtonScript.OnBuy"), std::vector<int>{5});

    trace.clear();
    // The coin sound is delayed: nothing for 14 steps after the click, then one CoinCounter by the
    // 16th.
    steps(14);
    EXPECT_TRUE(trace.sounds().empty());
    steps(2);
    EXPECT_EQ(trace.sounds(), std::vector<std::string>{"play CoinCounter"});
}

TEST_F(LeafShopTest, OneCoinShortRefusesWithAFlashRaisesNothingAndStoresNothing) {
    setCoins(149);
    load();
    TraceCapture trace(rt());
    purchaseButton(5).click();

    EXPECT_EQ(trace.sounds(), std::vector<std::string>{"play cantBuy"});
    EXPECT_EQ(purchaseColour(5), BuyButtonBase::kRefusal);
    EXPECT_EQ(coins(), 149);
    EXPECT_FALSE(rt().store().hasKey("o5"));
    EXPECT_EQ(buyState(5), "10");
    EXPECT_TRUE(raises(trace, "BuyButtonScript.OnBuy").empty());
    EXPECT_TRUE(raises(trace, "GameManager.OnCoinsChanged").empty());
    // The refusal colour is still there after 9 steps and back to white by the 11th.
    steps(9);
    EXPECT_EQ(purchaseColour(5), BuyButtonBase::kRefusal);
    steps(2);
    EXPECT_EQ(purchaseColour(5), engine::kWhite);
}

TEST_F(LeafShopTest, TheCoralStageFollowsTheItemsBought) {
    struct Case {
        int bought;
        const char* stages;
    };
    // Both ends of each stage are tried: 0 to 3 items show the first, 4 to 6 the second and 7 to 9
    // the third.
    const Case cases[] = {{0, "100"}, {3, "100"}, {4, "010"}, {6, "010"}, {7, "001"}, {9, "001"}};
    load();
    auto& coral = on<KoralleChooseStage>("World/Coral");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bought);
        catalogue().ResetPurchases();
        for (int i = 0; i < c.bought; ++i)
            catalogue().Buy(i);
        // The argument is -1 in every case, yet the stage differs, so the choice comes from the
        // catalogue's count and not from the number passed in.
        coral.SetKorallen(-1);
        EXPECT_EQ(shown("World/Coral"), c.stages);
    }
}

TEST_F(LeafShopTest, TheCoralStartsAtTheStoredStage) {
    storeBought(4);
    load();
    EXPECT_EQ(shown("World/Coral"), "010");
}

TEST_F(LeafShopTest, TheFourthPurchaseSwitchesTheCoralDuringThatPurchase) {
    storeBought(3);
    setCoins(1000);
    load();
    EXPECT_EQ(shown("World/Coral"), "100");
    // Three items are stored, so this click makes 4 of 9, the lowest count of the second stage. If
    // the coral's handler ran before the catalogue's, it would still see 3 and stay at "100".
    purchaseButton(3).click();
    EXPECT_EQ(shown("World/Coral"), "010") << "the catalogue counted the item before the coral looked";
}

TEST_F(LeafShopTest, AfterAResetTheCoralKeepsItsStageUntilTheNextPurchase) {
    storeBought(7);
    setCoins(1000);
    load();
    EXPECT_EQ(shown("World/Coral"), "001");
    GameManager::Instance->Reset();
    EXPECT_EQ(shown("World/Coral"), "001");
    // The reset also takes the coins, so the next purchase needs new ones.
    setCoins(1000);
    purchaseButton(8).click();
    // Only item 8 is owned after the reset, so the coral falls from the last stage straight to the
    // first.
    EXPECT_EQ(shown("World/Coral"), "100");
}

TEST_F(LeafShopTest, TwoLookObjectsChangeAtTheirNextEnabling) {
    setCoins(1000);
    load();
    EXPECT_EQ(shown("World/Look5"), "10");
    purchaseButton(5).click();
    EXPECT_EQ(shown("World/Look5"), "10") << "not at once";
    obj("World/Look5").setActive(false);
    obj("World/Look5").setActive(true);
    EXPECT_EQ(shown("World/Look5"), "01");
    EXPECT_EQ(shown("World/Look4"), "10");

    GameManager::Instance->Reset();
    EXPECT_EQ(shown("World/Look5"), "01");
    // Switching the parent off and on enables Look5 again as well, so it need not be toggled
    // itself.
    obj("World").setActive(false);
    obj("World").setActive(true);
    EXPECT_EQ(shown("World/Look5"), "10");
}

TEST_F(LeafShopTest, ResetTakesEveryItemBackAndTheButtonsCatchUpAtTheirNextShowing) {
    storeBought(9);
    load();
    GameManager::Instance->Reset();
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(storeInt(("o" + n(i)).c_str()), 0) << i;
    // The reset alone does not redraw the buttons; item 2 looks bought until the shop is shown
    // again.
    EXPECT_EQ(buyState(2), "01");
    obj("Canvas/LeafShop").setActive(false);
    obj("Canvas/LeafShop").setActive(true);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(buyState(i), "10") << i;
}

TEST_F(LeafShopTest, TheRingShowsFourNinthsInTheRingColour) {
    storeBought(4);
    load();
    EXPECT_EQ(ring().fillAmount, 4.0f / 9.0f);
    EXPECT_EQ(ring().color, LeafCircleFill::kRingColour);
    raise(MenuManager::OnStartMenu);
    // 20 frames of 0.01 s make 0.2 s, more than two waits of 0.07 s, so a cycle wrongly started on
    // a partly filled ring would have changed the colour.
    realFrames(20);
    EXPECT_EQ(ring().color, LeafCircleFill::kRingColour);
}

TEST_F(LeafShopTest, AFullRingCyclesItsHueInRealTimeFromHueZero) {
    storeBought(9);
    load();
    EXPECT_EQ(ring().fillAmount, 1.0f);
    // The start-up sets the ring colour after its own first cycle has shown hue 0.
    EXPECT_EQ(ring().color, LeafCircleFill::kRingColour);
    obj("Canvas/Menu").setActive(false); // ends the start-up cycle
    obj("Canvas/Menu").setActive(true);  // and starts a new one
    EXPECT_EQ(ring().color, hue(0.0f));
    // With game time stopped, only a wait in real time can still move the hue.
    rt().clock().setTimeScale(0.0f);
    // 0.06 s is short of the first wait; two more frames reach 0.08 s and one hue step of 0.005,
    // and seven more reach 0.15 s and the second step.
    realFrames(6);
    EXPECT_EQ(ring().color, hue(0.0f));
    realFrames(2);
    EXPECT_EQ(ring().color, hue(0.005f));
    realFrames(7);
    EXPECT_EQ(ring().color, hue(0.01f));

    // The start panel's refresh starts one more cycle at hue 0 next to the running one.
    raise(MenuManager::OnStartMenu);
    EXPECT_EQ(ring().color, hue(0.0f));
}

TEST_F(LeafShopTest, TheRingFollowsEveryPurchaseMadeWhileTheShopIsOpen) {
    storeBought(3);
    // Far more than the 1400 that items 3 to 8 cost together, so no purchase is refused.
    setCoins(100000);
    load();
    EXPECT_EQ(ring().fillAmount, 3.0f / 9.0f);
    for (int item = 3; item < 9; ++item) {
        purchaseButton(item).click();
        EXPECT_EQ(ring().fillAmount, static_cast<float>(item + 1) / 9.0f) << "after item " << item;
    }
    // The ninth item fills the ring, which starts its colour cycle at once.
    EXPECT_EQ(ring().color, hue(0.0f));
}

TEST_F(LeafShopTest, AFullRingThatIsHiddenDoesNotCycle) {
    storeBought(8);
    setCoins(1000);
    load();
    // The ring must be hidden before the ninth purchase: its fill still follows to 1, but the
    // cycle waits for the next showing.
    obj("Canvas/Menu").setActive(false);
    purchaseButton(8).click();
    raise(MenuManager::OnStartMenu);
    EXPECT_EQ(ring().fillAmount, 1.0f);
    realFrames(20);
    EXPECT_EQ(ring().color, LeafCircleFill::kRingColour);
    obj("Canvas/Menu").setActive(true);
    EXPECT_EQ(ring().color, hue(0.0f));
}

TEST_F(LeafShopTest, AResetStopsTheCycleAndTheRingKeepsItsLastColour) {
    storeBought(9);
    load();
    // Starts one more cycle beside the running one, so the reset has several to end.
    raise(MenuManager::OnStartMenu);
    realFrames(8);
    GameManager::Instance->Reset();
    const engine::Color last = ring().color;
    realFrames(8); // one wait of 0.07 s later every cycle has ended
    EXPECT_EQ(rt().routineCount(), 0u);
    EXPECT_EQ(ring().color, last);
    // The refresh empties the ring but does not put the ring colour back.
    raise(MenuManager::OnStartMenu);
    EXPECT_EQ(ring().fillAmount, 0.0f);
    EXPECT_EQ(ring().color, last);
}

// Mend: the ring subscribes its reset once, not once per showing.
TEST_F(LeafShopTest, TheRingSubscribesItsResetOnce) {
    load();
    // Counted once the ring has been shown for the first time, so five more showings must add
    // nothing.
    const std::size_t handlers = GameManager::OnReset.handlerCount();
    for (int i = 0; i < 5; ++i) {
        obj("Canvas/Menu").setActive(false);
        obj("Canvas/Menu").setActive(true);
    }
    EXPECT_EQ(GameManager::OnReset.handlerCount(), handlers);
}

TEST_F(LeafShopTest, ASecondCatalogueRemovesItsObject) {
    load();
    engine::SceneObject& other = rt().createRoot("Catalogue2");
    // Inactive while the component is added, so its start-up waits for setActive(true) and the
    // handler count can be taken just before it.
    other.setActive(false);
    other.addComponent<ObstacleManager>();
    const std::size_t handlers = BuyButtonScript::OnBuy.handlerCount();
    other.setActive(true);
    EXPECT_TRUE(other.destroyed());
    EXPECT_EQ(ObstacleManager::Instance, &catalogue());
    // The duplicate must leave without a subscription; otherwise each purchase would reach a
    // destroyed object's handler.
    EXPECT_EQ(BuyButtonScript::OnBuy.handlerCount(), handlers);
}

} // namespace
