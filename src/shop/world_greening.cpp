/*
 * Two behaviours match world objects to the leaf shop's catalogue by switching child objects on
 * and off. Each looks the catalogue up once, in its first frame, and keeps the pointer; without
 * one the children stay as the scene set them. ObstacleChoosePurchased asks again whenever it is
 * enabled, KoralleChooseStage whenever BuyButtonScript::OnBuy is raised.
 */
#include "shop/world_greening.h"

#include "engine/find.h"
#include "shop/buy_button_script.h"
#include "shop/obstacle_manager.h"
#include "shop/shop_checks.h"

namespace {

::ObstacleManager* findCatalogue(const engine::Behaviour& who, engine::Runtime& rt) {
    auto* found = rt.findObjectOfType<::ObstacleManager>();
    if (found == nullptr) {
        engine::logLine("\"" + who.object().path() +
                        "\": no active ObstacleManager in the scene; it keeps the look the scene gave it");
    }
    // May be null: both callers test the result before they read the catalogue.
    return found;
}

} // namespace

void ObstacleChoosePurchased::describe(engine::TypeBuilder<ObstacleChoosePurchased>& t) {
    t.field("numberPurchased", &ObstacleChoosePurchased::numberPurchased, shop::kIndexRange)
        .check([](const ObstacleChoosePurchased& o, engine::Validation& v) {
            // chooseLook dereferences children 0 and 1 without a test, so it relies on this count.
            shop::requireExactChildren(o.object(), 2, "child 0 the look before the purchase, child 1 after",
                                       v);
        });
}

void ObstacleChoosePurchased::onFirstFrame() {
    ObstacleManager = findCatalogue(*this, rt());
    // Makes up for the first onEnable, which found the pointer still null and chose nothing.
    if (ObstacleManager != nullptr) chooseLook();
}

void ObstacleChoosePurchased::onEnable() {
    // The first enabling comes before the first frame, when the catalogue is not known yet.
    if (ObstacleManager != nullptr) chooseLook();
}

void ObstacleChoosePurchased::chooseLook() {
    engine::SceneObject& before = *object().child(0);
    engine::SceneObject& after = *object().child(1);
    // With numberPurchased 4, a true GetPurchased(4) shows child 1 and hides child 0. Both are set
    // in either case, so the state left by the scene does not matter.
    if (ObstacleManager->GetPurchased(numberPurchased)) {
        after.setActive(true);
        before.setActive(false);
    } else {
        before.setActive(true);
        after.setActive(false);
    }
}

void KoralleChooseStage::describe(engine::TypeBuilder<KoralleChooseStage>& t) {
    t.check([](const KoralleChooseStage& k, engine::Validation& v) {
        shop::requireExactChildren(k.object(), 3, "the coral stages 0, 1 and 2", v);
    });
}

void KoralleChooseStage::onFirstFrame() {
    ObstacleManager = findCatalogue(*this, rt());
    // Leaving before the subscription also keeps SetKorallen from ever running with a null
    // catalogue.
    if (ObstacleManager == nullptr) return;
    chooseStage();
    // Subscribed before its first frame, after the catalogue's own handler (added when it was created).
    BuyButtonScript::OnBuy.subscribe(this, &KoralleChooseStage::SetKorallen);
}

void KoralleChooseStage::SetKorallen(int /*unnötig*/) {
    chooseStage();
}

void KoralleChooseStage::chooseStage() {
    // Widened to double, as the thresholds are: 3/9 and 6/9 in single precision stay below them.
    const double g = ObstacleManager->CalculateGreenPercent();
    engine::SceneObject& stage0 = *object().child(0);
    engine::SceneObject& stage1 = *object().child(1);
    engine::SceneObject& stage2 = *object().child(2);
    // Both limits belong to the lower stage: 0.333 gives stage 0, 0.444 stage 1, 0.667 still stage
    // 1 and 0.778 stage 2.
    if (g <= kStage1Above) {
        stage0.setActive(true);
        stage1.setActive(false);
        stage2.setActive(false);
        return;
    }
    stage0.setActive(false);
    if (g <= kStage2Above) {
        stage1.setActive(true);
        stage2.setActive(false);
    } else {
        stage1.setActive(false);
        stage2.setActive(true);
    }
}
