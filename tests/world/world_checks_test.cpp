// Scene files with faulty world content fail to load with the file, the component's path and the reason.
#include "world_fixture.h"

namespace {

class WorldChecksTest : public WorldTest {};

// Each row of the table becomes a scene with that single object, so the expected paths all start
// at /objects/0 and the row's fault is the one the loader can report.
TEST_F(WorldChecksTest, FaultyWorldContentIsRefusedAtLoadNamingWhereAndWhy) {
    // The strip and coin rows refer to this sprite by name, so it is registered before any scene
    // is loaded.
    rt().assets().addSprite({.name = "tile", .size = {4.0f, 2.0f}, .pivot = {0.5f, 0.5f}, .file = {}});
    // A complete tile with both components. The strip rows put it beside an incomplete one, or use
    // it alone, so that just one rule is broken at a time.
    const std::string tile = R"({"components": [{"type": "SpriteRenderer", "sprite": "tile"},
                                                {"type": "ScrollingBewegung"}]})";
    // The fields text is pasted straight after the type, so it has to begin with a comma; tiles is
    // the inside of a JSON array, with its own commas between objects.
    auto strip = [](const std::string& fields, const std::string& tiles) {
        return R"({"name": "Strip", "components": [{"type": "Scrolling")" + fields + R"(}], "children": [)" +
               tiles + "]}";
    };
    // The path ends in the index of the component that complains, not of the one at fault: in the
    // coin rows CoinControl is second and then third, giving components/1 and components/2. The
    // reason is a fragment of the expected message.
    struct Case {
        std::string object;
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {conveyorJson(4, 4.0f), "/objects/0/components/0", "needs at least 5 children"},
        {conveyorJson(5, 0.0f), "/objects/0/components/0", "SceneSize must be greater than 0"},
        {R"({"name": "Conveyor", "components": [{"type": "SceneAdmin", "SceneSize": 4}],
             "children": [{"name": "a", "components": [{"type": "SceneControl"}]},
                          {"name": "b", "components": [{"type": "SceneControl"}]},
                          {"name": "c", "components": [{"type": "SceneControl"}]},
                          {"name": "d", "components": [{"type": "SceneControl"}]}, {"name": "bare"}]})",
         "/objects/0/components/0", "\"Conveyor/bare\" needs a SceneControl"},
        {R"({"name": "Loose", "components": [{"type": "SceneControl"}]})", "/objects/0/components/0",
         "needs a SceneAdmin on itself or an ancestor"},
        {strip(R"(, "overlayFactor": 1)", tile), "/objects/0/components/0", "needs at least 2 children"},
        {strip(R"(, "overlayFactor": 0)", tile + "," + tile), "/objects/0/components/0",
         "overlayFactor must be greater than 0"},
        {strip(R"(, "overlayFactor": 1)",
               tile + R"(, {"name": "T", "components": [{"type": "ScrollingBewegung"}]})"),
         "/objects/0/components/0", "\"Strip/T\" needs a SpriteRenderer"},
        {strip(R"(, "overlayFactor": 1)",
               tile + R"(, {"name": "T", "components": [{"type": "SpriteRenderer", "sprite": "tile"}]})"),
         "/objects/0/components/0", "\"Strip/T\" needs a ScrollingBewegung"},
        {R"({"name": "T", "components": [{"type": "ScrollingBewegung"}]})", "/objects/0/components/0",
         "needs a parent with a Scrolling"},
        {R"({"name": "Coin", "components": [{"type": "BoxCollider", "isTrigger": true}, {"type": "CoinControl"}]})",
         "/objects/0/components/1", "\"Coin\" needs a SpriteRenderer"},
        {R"({"name": "Coin", "components": [{"type": "SpriteRenderer", "sprite": "tile"}, {"type": "BoxCollider"},
                                            {"type": "CoinControl"}]})",
         "/objects/0/components/2", "\"Coin\" needs a trigger collider"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        auto result =
            engine::loadSceneText(sceneJson({c.object}), "faulty.json", rt().types(), &rt().assets());
        // An ASSERT, because the lines below dereference the error; a row that loads ends the test
        // here, while a wrong file, path or reason lets the later rows run.
        ASSERT_TRUE(result.error.has_value());
        EXPECT_EQ(result.error->file, "faulty.json");
        EXPECT_EQ(result.error->path, c.path);
        EXPECT_NE(result.error->reason.find(c.reason), std::string::npos) << result.error->reason;
    }
}

} // namespace
