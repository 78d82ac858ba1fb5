#include "world/scene_admin.h"

#include "core/game_manager.h"
#include "engine/random.h"
#include "engine/scene_file.h"
#include "engine/trace.h"
#include "ui/menu_manager.h"
#include "world/scene_control.h"

#include <algorithm>
#include <string>

using engine::SceneObject;

namespace {

SceneControl& controlOf(const SceneObject& segment) {
    return *segment.getComponent<SceneControl>();
}

void removeFirst(std::vector<int>& list, int value) {
    if (auto it = std::find(list.begin(), list.end(), value); it != list.end()) list.erase(it);
}

} // namespace

void SceneAdmin::describe(engine::TypeBuilder<SceneAdmin>& t) {
    t.field("speedmax", &SceneAdmin::speedmax)
        .field("drehmax", &SceneAdmin::drehmax)
        .field("BoatSpeed", &SceneAdmin::BoatSpeed)
        .field("surfacespeed", &SceneAdmin::surfacespeed)
        .field("SceneSize", &SceneAdmin::SceneSize)
        .op("StartMovement", &SceneAdmin::StartMovement)
        .op("StopMovement", &SceneAdmin::StopMovement)
        .op("ResetScenes", &SceneAdmin::ResetScenes)
        .check([](const SceneAdmin& a, engine::Validation& v) {
            if (!(a.SceneSize > 0.0f)) v.fail("SceneSize must be greater than 0 (the width of one segment)");
            const SceneObject& o = a.object();
            if (!v.requireChildren(o, kMinPool, "the segment pool; four are in play at once")) return;
            for (const auto& segment : o.children()) {
                v.requireComponent<SceneControl>(*segment, "SceneControl", "every segment moves itself");
            }
        });
}

void SceneAdmin::onCreate() {
    GamePlaying = false;
    GameManager::OnGameStart.subscribe(this, &SceneAdmin::StartMovement);
    GameManager::OnGameStop.subscribe(this, &SceneAdmin::StopMovement);
    MenuManager::OnStartMenu.subscribe(this, &SceneAdmin::ResetScenes);

    const SceneObject* manager = findWithTag("GameManager");
    const GameManager* gm = manager != nullptr ? manager->getComponent<GameManager>() : nullptr;
    if (gm != nullptr) {
        movement = {gm->ScrollingSpeed, 0.0f, 0.0f};
    } else {
        engine::logLine(
            "SceneAdmin on \"" + object().path() +
            "\": no active object tagged \"GameManager\" with a GameManager; the world will not move");
    }

    const std::size_t pool = object().childCount();
    Scenes.assign(pool, nullptr);
    ActiveScenes = {};
    DeleteNumbers = {};
    NumberGenerator.clear();
    // A refill briefly holds the one entry left plus the whole pool; reserving that keeps play
    // allocation-free.
    NumberGenerator.reserve(pool + 1);
    for (std::size_t i = 0; i < pool; ++i) {
        SceneObject* segment = object().child(i);
        Scenes[i] = segment;
        segment->setActive(false);
        controlOf(*segment).setEnabled(false);
        NumberGenerator.push_back(static_cast<int>(i));
    }
    if (!poolUsable()) {
        engine::logLine("SceneAdmin on \"" + object().path() + "\": the pool needs at least " +
                        std::to_string(kMinPool) + " segments, it has " + std::to_string(pool) +
                        "; the conveyor stays idle");
    }
}

bool SceneAdmin::poolUsable() const {
    return Scenes.size() >= static_cast<std::size_t>(kMinPool);
}

int SceneAdmin::generateNumber() {
    if (NumberGenerator.size() <= 1) {
        for (std::size_t i = 0; i < Scenes.size(); ++i)
            NumberGenerator.push_back(static_cast<int>(i));
        for (int inPlay : DeleteNumbers)
            removeFirst(NumberGenerator, inPlay);
    }
    // The upper bound is Count - 1 on purpose: the last entry is the back copy of the pool's last index,
    // which may be in play; it is never drawn, and only the front copy (present only when that segment
    // is out of play) can be.
    const int count = static_cast<int>(NumberGenerator.size());
    const int index = random().range(0, count - 1);
    const int v = NumberGenerator[static_cast<std::size_t>(index)];
    removeFirst(NumberGenerator, v);
    return v;
}

void SceneAdmin::putInPlay(int slot, int poolIndex, float x) {
    SceneObject& segment = *Scenes[static_cast<std::size_t>(poolIndex)];
    ActiveScenes[static_cast<std::size_t>(slot)] = &segment;
    DeleteNumbers[static_cast<std::size_t>(slot)] = poolIndex;
    segment.setActive(true);
    controlOf(segment).setEnabled(true);
    segment.setPosition({x, 0.0f, 0.0f});
    if (auto* t = engine::Trace::active()) {
        t->record("segment").integer("slot", slot).integer("pool", poolIndex).num("x", x).end();
    }
}

void SceneAdmin::StartMovement() {
    if (!poolUsable()) return;
    for (int i = 0; i < kInPlay; ++i)
        putInPlay(i, generateNumber(), SceneSize * static_cast<float>(i + 1));
    first = 0;
    GamePlaying = true;
}

void SceneAdmin::onFrame() {
    if (!GamePlaying) return;
    SceneObject& oldest = *ActiveScenes[static_cast<std::size_t>(first)];
    // Segments move in fixed steps; this test sees the last step's positions, so the oldest may be past the
    // mark by up to a frame's travel. The new one still goes to exactly 2.2 widths.
    if (oldest.position().x > kRecycleAt * SceneSize) return;
    // Drawn while DeleteNumbers[first] still names the retiring segment, so it cannot come straight back.
    const int n = generateNumber();
    oldest.setActive(false);
    controlOf(oldest).setEnabled(false);
    putInPlay(first, n, kPlaceAt * SceneSize);
    first = (first + 1) % kInPlay;
}

void SceneAdmin::StopMovement() {
    GamePlaying = false;
    for (SceneObject* segment : ActiveScenes) {
        if (segment != nullptr) controlOf(*segment).movement = {};
    }
}

void SceneAdmin::ResetScenes() {
    NumberGenerator.clear();
    for (std::size_t i = 0; i < Scenes.size(); ++i) {
        SceneObject& segment = *Scenes[i];
        SceneControl& control = controlOf(segment);
        segment.setActive(false);
        control.setEnabled(false);
        control.ResetPosition();
        NumberGenerator.push_back(static_cast<int>(i));
    }
}
