// The leaf shop's purchases seen in the world.
#pragma once

#include "engine/behaviour.h"

class ObstacleManager;

// ObstacleChoosePurchased: a world object with two looks, child 0 while its leaf-shop item is not bought
// and child 1 once it is. The look follows a purchase or a reset the next time the object is enabled.
class ObstacleChoosePurchased : public engine::Behaviour {
public:
    int numberPurchased = 0; // the leaf-shop item, 0 to 8

    static void describe(engine::TypeBuilder<ObstacleChoosePurchased>& t);

protected:
    void onEnable() override;
    void onFirstFrame() override;

private:
    void chooseLook();

    ::ObstacleManager* ObstacleManager = nullptr;
};

// KoralleChooseStage: a coral with three stages (its children), chosen by the green percent: stage 0 up to
// 0.34, stage 1 up to 0.67, stage 2 above. It changes at once on every leaf-shop purchase.
class KoralleChooseStage : public engine::Behaviour {
public:
    static constexpr double kStage1Above = 0.34;
    static constexpr double kStage2Above = 0.67;

    // Handler of the leaf shop's purchases; which item was bought does not matter.
    void SetKorallen(int /*unnötig*/);

    static void describe(engine::TypeBuilder<KoralleChooseStage>& t);

protected:
    void onFirstFrame() override;

private:
    void chooseStage();

    ::ObstacleManager* ObstacleManager = nullptr;
};
