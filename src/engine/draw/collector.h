// Gathers a frame's draw list from the scene: every active, enabled Drawable in scene order, with
// objects that move in fixed steps shown between their last two fixed-step poses, so motion stays
// smooth whatever the display rate. Also the view's letterbox and the drawing order. No SDL here.
#pragma once

#include "engine/draw/list.h"
#include "engine/runtime.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {

class Camera;

// Where an object is in the world: position and rotation (degrees, counter-clockwise).
struct Pose {
    Vec2 position;
    float rotation = 0.0f;

    friend constexpr bool operator==(const Pose&, const Pose&) = default;
};

// The pose a fraction t (0..1) of the way from `from` to `to`; rotation turns the shorter way round.
Pose interpolatePose(const Pose& from, const Pose& to, float t);

// Moves world-space commands collected for an object standing at `collectedAt` so that they show
// the object standing at `shownAt` (a rigid move: the commands keep their places relative to it).
void moveCommands(DrawCommand* first, DrawCommand* last, const Pose& collectedAt, const Pose& shownAt);

// The view inside an output of that many pixels: as large as fits, its aspect kept between 4:3 and
// 21:9, centred; the rest are bars. The world camera's aspect follows the view.
struct ViewRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    friend constexpr bool operator==(const ViewRect&, const ViewRect&) = default;
};
inline constexpr double kNarrowestAspect = 4.0 / 3.0;
inline constexpr double kWidestAspect = 21.0 / 9.0;
ViewRect letterboxView(int outputWidth, int outputHeight);

// Indices of the list's commands in drawing order: by layer, then order, then scene sequence.
// Reuses the vector's storage.
void sortForDrawing(const DrawList& list, std::vector<std::uint32_t>& order);

class DrawCollector : public System {
public:
    // Fixed-step motion longer than this is a jump (a reset, a teleport): shown at once, not swept.
    static constexpr float kMaxStepDistance = 1.0f; // world units per fixed step
    static constexpr float kMaxStepTurn = 90.0f;    // degrees per fixed step

    DrawCollector();

    // Builds the list for a view of that pixel size. The camera is the first one in scene order;
    // without one the view centres on the origin with the default size.
    const DrawList& collect(Runtime& runtime, Vec2 viewSize);
    const DrawList& list() const { return list_; }
    // Every sprite renderer of the scene, shown or not, into `out` (replacing what it held): what
    // later frames may draw, for rasterising ahead of time. No interpolation.
    static void collectAllSprites(const Runtime& runtime, DrawList& out);

    void fixedStepEnd(Runtime& runtime) override;
    void forget(Component& component) override;

private:
    struct Track {
        const SceneObject* object = nullptr;
        Pose previous;
        Pose current;
        std::uint64_t step = 0;      // the fixed step `current` belongs to
        std::uint64_t collected = 0; // the last collection that drew the object
    };

    void walk(SceneObject& object);
    // The pose to show the object at this frame (and the track kept up to date).
    Pose shownPose(const SceneObject& object, Pose now);

    DrawList list_;
    std::unordered_map<const SceneObject*, Track> tracks_;
    std::vector<Track*> drawn_; // objects drawn by the last collection: the ones whose steps matter
    const Camera* camera_ = nullptr;
    std::uint64_t step_ = 0;
    std::uint64_t collection_ = 0;
    float fraction_ = 0.0f;
};

} // namespace engine
