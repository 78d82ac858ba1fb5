// oilTransform: an oil slick that shows one of its variant children and spreads evenly in x and y once it
// comes within 1.2 segment widths of the origin, until its y scale reaches 1.55.
#pragma once

#include "engine/behaviour.h"

#include <vector>

class oilTransform : public engine::Behaviour {
public:
    float scale = 0.0f; // growth of the x and y scale per second (set in the scene)

    static constexpr double kGrowFrom = 1.2;   // segment widths: the slick grows left of this x
    static constexpr float kFullScale = 1.55f; // y scale at which it stops growing
    static constexpr float kShownScale = 0.6f; // x and y scale at each showing after the first

    static void describe(engine::TypeBuilder<oilTransform>& t);

protected:
    void onFirstFrame() override;
    void onEnable() override;
    void onFixedStep() override;

private:
    std::vector<engine::SceneObject*> Sprites; // the variant children, child i at index i
    float SceneSize = 0.0f;                    // world units: copy of the conveyor's segment width
    bool spritesBuilt = false;                 // Sprites exists (from the first frame on)
};
