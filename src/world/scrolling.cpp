/*
 * Makes a row of child tiles endless by moving the tile at one end to the other as the row
 * travels. onFirstFrame builds the row and sets layersBuilt; until then wrapping and StopMovement
 * do nothing. leftIndex and rightIndex mark the row's two ends in layers, whose order stays fixed:
 * a wrap repositions one tile and shifts both indices round the ring. The tiles move themselves
 * through ScrollingBewegung, started and stopped from here by game and menu events.
 */
#include "world/scrolling.h"

#include "core/game_manager.h"
#include "engine/draw/sprite_renderer.h"
#include "engine/scene_file.h"
#include "ui/menu_manager.h"
#include "world/scrolling_bewegung.h"

using engine::SceneObject;

namespace {

// The dereference needs a SpriteRenderer on the tile; the check in describe demands one on each
// child.
const engine::SpriteRenderer& pictureOf(const SceneObject& tile) {
    return *tile.getComponent<engine::SpriteRenderer>();
}

ScrollingBewegung& tileOf(const SceneObject& tile) {
    return *tile.getComponent<ScrollingBewegung>();
}

} // namespace

void Scrolling::describe(engine::TypeBuilder<Scrolling>& t) {
    t.field("parallaxFactor", &Scrolling::parallaxFactor)
        .field("overlayFactor", &Scrolling::overlayFactor)
        .field("nachRechts", &Scrolling::nachRechts)
        .op("StartMovement", &Scrolling::StartMovement)
        .op("StopMovement", &Scrolling::StopMovement)
        .op("ScrollRight", &Scrolling::ScrollRight)
        .op("ScrollLeft", &Scrolling::ScrollLeft)
        .check([](const Scrolling& s, engine::Validation& v) {
            if (!(s.overlayFactor > 0.0f))
                v.fail("overlayFactor must be greater than 0 (it spaces the tiles)");
            const SceneObject& o = s.object();
            if (!v.requireChildren(o, 2, "the strip's tiles; one tile cannot wrap")) return;
            for (const auto& tile : o.children()) {
                v.requireComponent<engine::SpriteRenderer>(*tile, "SpriteRenderer",
                                                           "its bounds drive the wrapping");
                v.requireComponent<ScrollingBewegung>(*tile, "ScrollingBewegung",
                                                      "every tile of a strip moves");
            }
        });
}

void Scrolling::onCreate() {
    GameManager::OnGameStart.subscribe(this, &Scrolling::StartMovement);
    GameManager::OnGameStop.subscribe(this, &Scrolling::StopMovement);
    MenuManager::OnStartMenu.subscribe(this, &Scrolling::StopMovement);
}

void Scrolling::onFirstFrame() {
    const SceneObject& self = object();
    const std::size_t count = self.childCount();
    if (count == 0) return;
    // The spacing is measured once, from the first tile, and used for the whole row: a width of 20
    // at a factor of 0.9 gives 18, so tiles of that width overlap by 2.
    TextureSize = pictureOf(*self.child(0)).bounds().size().x * overlayFactor;
    layers.assign(count, nullptr);
    for (std::size_t i = 0; i < count; ++i) {
        layers[i] = self.child(i);
        layers[i]->setPosition(layers[0]->position() +
                               engine::Vec3{TextureSize * static_cast<float>(i), 0.0f, 0.0f});
    }
    leftIndex = 0;
    rightIndex = static_cast<int>(count) - 1;
    layersBuilt = true;
}

void Scrolling::onFrame() {
    if (!layersBuilt) return;
    if (nachRechts) {
        // Wraps once the rightmost tile's left edge has passed x = 0; at most one tile moves per
        // frame.
        if (pictureOf(*layers[static_cast<std::size_t>(rightIndex)]).bounds().min.x < 0.0f) ScrollRight();
    } else {
        if (pictureOf(*layers[static_cast<std::size_t>(leftIndex)]).bounds().max.x > 0.0f) ScrollLeft();
    }
}

void Scrolling::ScrollRight() {
    if (!layersBuilt) return;
    const engine::Vec3 right = layers[static_cast<std::size_t>(rightIndex)]->position();
    // Placed from the right end's current position, so the spacing holds however far the row has
    // travelled; y is taken from that tile and z becomes 0.
    layers[static_cast<std::size_t>(leftIndex)]->setPosition({right.x + TextureSize, right.y, 0.0f});
    rightIndex = leftIndex;
    // With three tiles, left 0 and right 2 become left 1 and right 0: the moved tile is the new
    // right end and its old neighbour the new left end.
    leftIndex = (leftIndex + 1) % static_cast<int>(layers.size());
}

void Scrolling::ScrollLeft() {
    if (!layersBuilt) return;
    const engine::Vec3 left = layers[static_cast<std::size_t>(leftIndex)]->position();
    layers[static_cast<std::size_t>(rightIndex)]->setPosition({left.x - TextureSize, left.y, 0.0f});
    leftIndex = rightIndex;
    // Steps back round the ring: with three tiles a right end of 0 becomes 2. leftIndex must take
    // the old value first, or it would name the wrong tile.
    rightIndex = rightIndex - 1 < 0 ? static_cast<int>(layers.size()) - 1 : rightIndex - 1;
}

void Scrolling::StartMovement() {
    // The tiles are the children whether or not the row is built yet, so a run that starts before the strip's
    // first frame still sets them moving.
    for (const auto& tile : object().children())
        tileOf(*tile).StartMoving();
}

void Scrolling::StopMovement() {
    // The start menu is shown at launch, possibly before this strip's first frame.
    if (!layersBuilt) return;
    for (SceneObject* tile : layers)
        tileOf(*tile).StopMoving();
}
