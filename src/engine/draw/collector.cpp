/*
 * Builds the frame's draw list by walking the active scene tree, and shows objects moved by fixed
 * steps between their last two poses. collect() notes which objects it drew, and fixedStepEnd()
 * then records new poses for just those, so the two must alternate on the same step count. The
 * drawables write commands at the object's real pose, and the collector moves the commands
 * afterwards, leaving the scene itself unchanged.
 */
#include "engine/draw/collector.h"

#include "engine/draw/camera.h"
#include "engine/draw/sprite_renderer.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace engine {
namespace {

// The shorter way round, from -180 to 180 degrees: 350 to 10 gives remainder(-340, 360) = 20, not
// a turn back through 340.
float turnBetween(float from, float to) {
    return std::remainder(to - from, 360.0f);
}

Pose poseOf(const SceneObject& object) {
    return {object.position().xy(), object.rotation()};
}

} // namespace

Pose interpolatePose(const Pose& from, const Pose& to, float t) {
    t = clamp01(t);
    return {from.position + (to.position - from.position) * t,
            from.rotation + turnBetween(from.rotation, to.rotation) * t};
}

// Turns each command's offset from the collected pose and sets it down at the shown one, so parts
// drawn away from the object's centre stay attached. With a quarter turn, an offset of (1, 0)
// becomes (0, 1). Commands outside world space stay put.
void moveCommands(DrawCommand* first, DrawCommand* last, const Pose& collectedAt, const Pose& shownAt) {
    const float turn = turnBetween(collectedAt.rotation, shownAt.rotation);
    const float c = std::cos(turn * kDegToRad);
    const float s = std::sin(turn * kDegToRad);
    for (DrawCommand* cmd = first; cmd != last; ++cmd) {
        if (cmd->space != DrawSpace::World) continue;
        const Vec2 d = cmd->position - collectedAt.position;
        cmd->position = shownAt.position + Vec2{d.x * c - d.y * s, d.x * s + d.y * c};
        cmd->rotation += turn;
    }
}

// Cuts the width of an output that is too wide, or the height of one that is too narrow, and
// centres the rest. The early return avoids dividing by a zero height.
ViewRect letterboxView(int outputWidth, int outputHeight) {
    if (outputWidth <= 0 || outputHeight <= 0)
        return {0, 0, std::max(outputWidth, 0), std::max(outputHeight, 0)};
    const double aspect = static_cast<double>(outputWidth) / outputHeight;
    int width = outputWidth;
    int height = outputHeight;
    if (aspect > kWidestAspect) {
        width = static_cast<int>(std::lround(outputHeight * kWidestAspect));
    } else if (aspect < kNarrowestAspect) {
        height = static_cast<int>(std::lround(outputWidth / kNarrowestAspect));
    }
    return {(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
}

// Sorts indices and leaves the list as it is. The sequence breaks ties because std::sort does not
// keep equal elements in order.
void sortForDrawing(const DrawList& list, std::vector<std::uint32_t>& order) {
    const auto& commands = list.commands();
    order.resize(commands.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const DrawCommand& x = commands[a];
        const DrawCommand& y = commands[b];
        if (x.layer != y.layer) return x.layer < y.layer;
        if (x.order != y.order) return x.order < y.order;
        return x.sequence < y.sequence;
    });
}

DrawCollector::DrawCollector() {
    tracks_.reserve(1024);
    drawn_.reserve(1024);
}

const DrawList& DrawCollector::collect(Runtime& runtime, Vec2 viewSize) {
    list_.clear();
    list_.screenSize = viewSize;
    list_.letterbox = runtime.letterboxColor();
    drawn_.clear();
    camera_ = nullptr;
    // A new number lets shownPose() tell an object's first visit in this collection from a
    // repeated one.
    ++collection_;
    step_ = runtime.fixedStepCount();
    fraction_ = runtime.clock().stepFraction();

    // Roots are looked up by index: a drawable may not change the scene, but this stays safe if it does.
    const auto& roots = runtime.roots();
    for (std::size_t i = 0; i < roots.size(); ++i)
        walk(*roots[i]);

    CameraView view;
    if (camera_ != nullptr) {
        view = camera_->view();
        // The camera is interpolated like the objects; otherwise a camera that follows something
        // in fixed steps would jitter against it.
        view.center = shownPose(camera_->object(), poseOf(camera_->object())).position;
    }
    view.aspect = viewSize.y > 0.0f ? viewSize.x / viewSize.y : view.aspect;
    list_.camera = view;
    return list_;
}

void DrawCollector::walk(SceneObject& object) {
    // Returning here leaves out the whole subtree, not only this object.
    if (!object.activeSelf() || object.destroyed()) return;
    bool posed = false;
    Pose now;
    Pose shown;
    for (std::size_t i = 0; i < object.components().size(); ++i) {
        Component* component = object.components()[i].get();
        if (component->destroyed() || !component->enabled()) continue;
        if (camera_ == nullptr) {
            if (const auto* camera = dynamic_cast<const Camera*>(component)) camera_ = camera;
        }
        const auto* drawable = dynamic_cast<const Drawable*>(component);
        if (drawable == nullptr) continue;
        const std::size_t first = list_.commands().size();
        drawable->collectDraw(list_);
        if (!posed) {
            posed = true;
            now = poseOf(object);
            shown = shownPose(object, now);
        }
        if (shown != now) {
            // Taken after collectDraw(), since adding commands can move the array; that is why the
            // start was kept as an index.
            DrawCommand* base = list_.commands().data();
            moveCommands(base + first, base + list_.commands().size(), now, shown);
        }
    }
    for (std::size_t i = 0; i < object.children().size(); ++i)
        walk(*object.children()[i]);
}

// With a previous x of 1, a current x of 2 and a fraction of 0.25, the shown x is 1.25.
Pose DrawCollector::shownPose(const SceneObject& object, Pose now) {
    Track& track = tracks_[&object];
    if (track.object == nullptr) {
        track.object = &object;
        track.step = step_ + 1; // no history yet: never matches below
    }
    if (track.collected != collection_) {
        track.collected = collection_;
        drawn_.push_back(&track);
    }
    // Interpolate only what the fixed steps moved: a pose that changed since the last step was moved
    // by frame code (or the object was out of the scene) and is shown as it is, and becomes the start
    // of the next step's motion.
    if (track.step == step_ && now == track.current) {
        const Vec2 d = track.current.position - track.previous.position;
        const bool jump =
            std::hypot(d.x, d.y) > kMaxStepDistance ||
            std::fabs(turnBetween(track.previous.rotation, track.current.rotation)) > kMaxStepTurn;
        // A move or turn too large for one step counts as a jump and appears at its new place,
        // without sliding there.
        return jump ? now : interpolatePose(track.previous, track.current, fraction_);
    }
    track.previous = now;
    track.current = now;
    track.step = step_;
    return now;
}

// Unlike collect(), this includes inactive objects and disabled sprites, at their real poses; only
// destroyed ones are left out.
void DrawCollector::collectAllSprites(const Runtime& runtime, DrawList& out) {
    out.clear();
    auto walk = [&out](auto& self, const SceneObject& object) -> void {
        if (object.destroyed()) return;
        for (const auto& component : object.components()) {
            if (const auto* sprite = dynamic_cast<const SpriteRenderer*>(component.get());
                sprite && !sprite->destroyed())
                sprite->collectDraw(out);
        }
        for (const auto& child : object.children())
            self(self, *child);
    };
    for (const auto& root : runtime.roots())
        walk(walk, *root);
}

void DrawCollector::fixedStepEnd(Runtime& runtime) {
    const std::uint64_t step = runtime.fixedStepCount();
    for (Track* track : drawn_) {
        const Pose now = poseOf(*track->object);
        // The old pose is the start of the motion only if it belongs to the step just before: a
        // track at 6 when step 7 ends. After a gap both poses become the present one, so nothing
        // is interpolated.
        track->previous = track->step + 1 == step ? track->current : now;
        track->current = now;
        track->step = step;
    }
}

void DrawCollector::forget(Component& component) {
    auto it = tracks_.find(&component.object());
    if (it == tracks_.end()) return;
    // Must come before the erase from tracks_, which ends the life of the track that drawn_ points
    // to.
    std::erase(drawn_, &it->second);
    tracks_.erase(it);
}

} // namespace engine
