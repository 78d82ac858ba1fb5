// Shared pieces of the obstacle tests: a scene with a conveyor holding the world's shared values, a
// stand-in segment (a root the test moves, retires and puts in play by hand) for the obstacles under test,
// scene text for variant children, and a probe kind that counts the calls of the five operations.
#pragma once

#include "engine/draw/sprite_renderer.h"
#include "engine/physics/body.h"
#include "obstacles/obstacle_control.h"
#include "player/water_collider.h"
#include "player/wave_collider.h"
#include "support/event_access.h"
#include "support/game_fixture.h"

#include <string>
#include <vector>

// Counts what the base calls; its motion vector is (40, 0) once its motion starts.
class ProbeObstacle : public ObstacleControl {
public:
    int starts = 0, enables = 0, startMovements = 0, surfaces = 0, waves = 0;
    std::vector<engine::SceneObject*> waveObjects;

    static void describe(engine::TypeBuilder<ProbeObstacle>& t) { t.check(&checkVariants); }

protected:
    void StartMovement() override {
        ++startMovements;
        spmovement = {40.0f, 0.0f, 0.0f};
    }
    void SurfaceBehaviour() override { ++surfaces; }
    void enable() override { ++enables; }
    void start() override { ++starts; }
    void WaveBehaviour(engine::SceneObject* obj) override {
        ++waves;
        waveObjects.push_back(obj);
    }
};

class ObstacleTest : public GameTest {
protected:
    static constexpr float kSceneSize = 10.0f;
    static constexpr float kSpeedmax = 2.0f;
    static constexpr float kDrehmax = 30.0f;
    static constexpr float kBoatSpeed = 5.0f;
    static constexpr float kSurfacespeed = 60.0f;
    static constexpr float kStep = 0.02f; // the default fixed step; GameTest::steps runs one per frame

    ObstacleTest() {
        if (rt().types().find("ProbeObstacle") == nullptr) rt().types().add<ProbeObstacle>("ProbeObstacle");
    }

    // Starts over with a new runtime (for table cases): empty event lists, the same seed.
    void freshRuntime() {
        runtime_.reset();
        engine::EventRegistry::clearAll();
        runtime_ = std::make_unique<engine::Runtime>(config());
        registerGameTypes(rt().types());
    }

    // A look of an obstacle: tagged, a dynamic body held by gravity scale 0, a trigger box and a picture.
    static std::string variant(const std::string& name, const std::string& extra = "") {
        return R"({"name": ")" + name + R"(", "tag": "Obstacle", "components": [
                    {"type": "RigidBody", "gravityScale": 0}, {"type": "BoxCollider", "isTrigger": true},
                    {"type": "SpriteRenderer"}])" +
               extra + "}";
    }
    // An obstacle of that kind with `count` variants V0.. at (x, y) inside the segment.
    static std::string obstacle(const std::string& name, const std::string& kind, int count, float x, float y,
                                const std::string& fields = "") {
        std::string s = R"({"name": ")" + name + R"(", "position": [)" + std::to_string(x) + ", " +
                        std::to_string(y) + R"(], "components": [{"type": ")" + kind + "\"" + fields +
                        R"(}], "children": [)";
        for (int i = 0; i < count; ++i)
            s += (i > 0 ? "," : "") + variant("V" + std::to_string(i));
        return s + "]}";
    }

    // A conveyor with five empty segments carrying the shared values, a manager, and a stand-in segment
    // at (segmentX, 0) holding the given objects.
    void load(const std::vector<std::string>& inSegment, float segmentX = 0.0f) {
        std::string conveyor = R"({"name": "Conveyor", "components": [{"type": "SceneAdmin", "SceneSize": )" +
                               std::to_string(kSceneSize) + R"(, "speedmax": )" + std::to_string(kSpeedmax) +
                               R"(, "drehmax": )" + std::to_string(kDrehmax) + R"(, "BoatSpeed": )" +
                               std::to_string(kBoatSpeed) + R"(, "surfacespeed": )" +
                               std::to_string(kSurfacespeed) + R"(}], "children": [)";
        for (int i = 0; i < 5; ++i)
            conveyor += std::string(i > 0 ? "," : "") + R"({"components": [{"type": "SceneControl"}]})";
        conveyor += "]}";
        std::string segment =
            R"({"name": "Segment", "position": [)" + std::to_string(segmentX) + R"(, 0], "children": [)";
        for (std::size_t i = 0; i < inSegment.size(); ++i)
            segment += (i > 0 ? "," : "") + inSegment[i];
        segment += "]}";
        enter(R"({"objects": [{"name": "GameManager", "tag": "GameManager", "components": [
                     {"type": "GameManager", "ScrollingSpeed": -5}]}, )" +
              conveyor + ", " + segment + "]}");
        segment_ = rt().roots().back().get();
    }

    engine::SceneObject& segment() const { return *segment_; }
    engine::SceneObject& child(const std::string& name) const {
        for (const auto& c : segment_->children()) {
            if (c->name() == name) return *c;
        }
        ADD_FAILURE() << "no object " << name << " in the segment";
        return *segment_;
    }
    template <class T>
    T& kind(const std::string& name) const {
        return *child(name).getComponent<T>();
    }

    // The conveyor retires the segment and puts it in play again.
    void replay() {
        segment_->setActive(false);
        segment_->setActive(true);
    }
    void retireAndPlace(float x) {
        segment_->setActive(false);
        segment_->setPosition({x, 0.0f, 0.0f});
        segment_->setActive(true);
    }

    static void surface(engine::SceneObject* obj) { test_support::raise(WaterCollider::OnSurface, obj); }
    static void wave(engine::SceneObject* obj) { test_support::raise(WaveCollider::OnWave, obj); }

    engine::SceneObject* segment_ = nullptr;
};
