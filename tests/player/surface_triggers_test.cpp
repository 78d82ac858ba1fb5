// The water surface and wave triggers report obstacles, and nothing else, each time one enters.
#include "engine/physics/body.h"
#include "player/water_collider.h"
#include "player/wave_collider.h"
#include "support/game_fixture.h"
#include "support/trace_capture.h"

#include <string>
#include <vector>

namespace {

// Each test builds its own small scene from text; moveAll carries the visitors in and out of both
// areas together, and reports turns the captured events into strings that can be compared whole.
class SurfaceTriggersTest : public GameTest {
protected:
    // The water band at y 2..3 and a wave trigger inside it; three visitors far below.
    void load() {
        // The wave is a triangle with corners (4, 2), (6, 2) and (5, 3), so a visitor at (5, 2.5)
        // overlaps both areas at once. Zero gravity scale keeps visitors where they are put
        // between moves.
        enter(R"({"objects": [
            {"name": "Water", "position": [0, 2.5], "components": [
                {"type": "BoxCollider", "size": [20, 1], "isTrigger": true}, {"type": "WaterCollider"}]},
            {"name": "Wave", "position": [5, 2.5], "components": [
                {"type": "PolygonCollider", "isTrigger": true, "points": [[-1, -0.5], [1, -0.5], [0, 0.5]]},
                {"type": "WaveCollider"}]},
            {"name": "Boat", "tag": "Obstacle", "position": [5, -5], "components": [
                {"type": "RigidBody", "gravityScale": 0}, {"type": "BoxCollider", "size": [1, 0.5], "isTrigger": true}]},
            {"name": "Swimmer", "tag": "Player", "position": [5, -5], "components": [
                {"type": "RigidBody", "gravityScale": 0}, {"type": "BoxCollider", "size": [1, 0.5]}]},
            {"name": "Coin", "tag": "Coin", "position": [5, -5], "components": [
                {"type": "RigidBody", "gravityScale": 0}, {"type": "BoxCollider", "size": [0.3, 0.3], "isTrigger": true}]}
        ]})");
    }
    // Needs load() first, since the tag lookups are dereferenced unchecked.
    void moveAll(float y) {
        for (const char* tag : {"Obstacle", "Player", "Coin"})
            rt().findWithTag(tag)->setPosition({5.0f, y, 0.0f});
        // Setting a position only places the body; the step lets physics find the contacts that
        // begin or end there.
        steps(1);
    }
    // The list is cumulative from the capture's construction, in the order recorded.
    std::vector<std::string> reports(TraceCapture& trace) {
        std::vector<std::string> out;
        for (const auto& r : trace.records("event"))
            out.push_back(r["name"].get<std::string>() + " " + r["args"].dump());
        return out;
    }
};

TEST_F(SurfaceTriggersTest, OnlyObstaclesAreReportedOncePerEntry) {
    load();
    TraceCapture trace(rt());
    steps(1);
    moveAll(2.5f);
    steps(10); // staying reports nothing more
    // Whole-list equality also rules out reports for the player and the coin, and fixes the order:
    // water before wave.
    const std::vector<std::string> once{"WaterCollider.OnSurface [\"Boat\"]",
                                        "WaveCollider.OnWave [\"Boat\"]"};
    EXPECT_EQ(reports(trace), once);
    moveAll(-5.0f); // leaving reports nothing
    EXPECT_EQ(reports(trace), once);
    moveAll(2.5f);
    // Two reports from the first entry plus two from this one.
    EXPECT_EQ(reports(trace).size(), 4u) << "entering again is reported again";
}

TEST_F(SurfaceTriggersTest, ATriggerAreaNeedsATriggerCollider) {
    // The box leaves out isTrigger, and the error is placed on component 1, the WaterCollider, not
    // on the box at index 0.
    auto r = engine::loadSceneText(R"({"scene": "s", "objects": [{"name": "Water", "components": [
        {"type": "BoxCollider", "size": [20, 1]}, {"type": "WaterCollider"}]}]})",
                                   "s.json", rt().types(), &rt().assets());
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->path, "/objects/0/components/1");
    EXPECT_NE(r.error->reason.find("trigger collider"), std::string::npos);
}

} // namespace
