#include "shop/leaf_circle_fill.h"

#include "core/game_manager.h"
#include "engine/find.h"
#include "engine/ui/image.h"
#include "shop/buy_button_script.h"
#include "shop/obstacle_manager.h"
#include "ui/menu_manager.h"

void LeafCircleFill::describe(engine::TypeBuilder<LeafCircleFill>& t) {
    t.op("SetFillAmount", &LeafCircleFill::SetFillAmount)
        .op("Reset", &LeafCircleFill::Reset)
        .check([](const LeafCircleFill& l, engine::Validation& v) {
            v.requireComponent<engine::Image>(l.object(), "Image", "its fill shows the green percent");
        });
}

void LeafCircleFill::onCreate() {
    // Subscribed once, here, and not at every showing: the list would grow by one entry each time the
    // ring's menu opens, for calls that only clear the same flag.
    GameManager::OnReset.subscribe(this, &LeafCircleFill::Reset);
}

void LeafCircleFill::onEnable() {
    // The first enabling comes before the first frame, when the catalogue is not known yet.
    if (ObstacleManager != nullptr) SetFillAmount();
}

void LeafCircleFill::onFirstFrame() {
    Circle = object().getComponent<engine::Image>();
    ObstacleManager = findObjectOfType<::ObstacleManager>();
    if (ObstacleManager == nullptr) {
        engine::logLine("\"" + object().path() +
                        "\": no active ObstacleManager in the scene; the leaf ring stays empty");
    }
    colorchange = false;
    SetFillAmount();
    if (Circle != nullptr) Circle->color = kRingColour;
    MenuManager::OnStartMenu.subscribe(this, &LeafCircleFill::SetFillAmount);
    // After the catalogue's own handler (subscribed when it was created), so the share includes the item.
    BuyButtonScript::OnBuy.subscribe(this, &LeafCircleFill::Bought);
}

void LeafCircleFill::Bought(int) {
    SetFillAmount();
}

void LeafCircleFill::SetFillAmount() {
    if (ObstacleManager == nullptr || Circle == nullptr) return;
    Circle->fillAmount = ObstacleManager->CalculateGreenPercent();
    // Every call that finds the ring full and shown starts one more cycle, each with its own hue.
    if (Circle->fillAmount == 1.0f && object().activeInHierarchy()) {
        colorchange = true;
        startRoutine("ColorChange", ColorChange());
    }
}

void LeafCircleFill::Reset() {
    colorchange = false;
}

engine::Routine LeafCircleFill::ColorChange() {
    float hue = 0.0f;
    while (colorchange) {
        Circle->color = engine::hsvToRgb(hue, kSaturation, kValue);
        hue += kHueStep;
        if (hue > 1.0f) hue = 0.0f;
        // Real time, so the ring goes on cycling on the pause screen.
        co_await engine::WaitRealSeconds{kColourWait};
    }
}
