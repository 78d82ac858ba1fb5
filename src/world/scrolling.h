// Scrolling: one parallax strip of the background. Lines its tiles (its children) up and, one wrap per frame,
// moves the tile at the leading end over to the trailing end so a few tiles make an endless band.
#pragma once

#include "engine/behaviour.h"

#include <vector>

class Scrolling : public engine::Behaviour {
public:
    float TextureSize = 0.0f;    // world units between neighbouring tiles; computed before the first frame
    float parallaxFactor = 0.0f; // the strip's speed as a fraction of the world's
    float overlayFactor = 0.0f;  // tile spacing as a fraction of a tile's picture width
    bool nachRechts = false;     // true: refill the right end (tiles travel towards negative x)

    void StartMovement();
    void StopMovement();
    void ScrollRight();
    void ScrollLeft();

    static void describe(engine::TypeBuilder<Scrolling>& t);

protected:
    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;

private:
    std::vector<engine::SceneObject*> layers;
    bool layersBuilt = false;
    int leftIndex = 0;
    int rightIndex = 0;
};
