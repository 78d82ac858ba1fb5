// Scene files: prefabs, overrides and references load; every fault names the file, the JSON path and why.
#include "engine/behaviour.h"
#include "engine/runtime.h"
#include "engine/scene_file.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// A component with one field for each kind of value the scenes below set: a float with a lower
// bound, an int, a reference to another object and a list. The defaults count in the tests too,
// since a scene that leaves a field out must still pass the check in describe().
class Gadget : public engine::Behaviour {
public:
    float speed = 1.0f;
    int count = 0;
    engine::SceneObject* target = nullptr;
    std::vector<int> list;
    // The strings given here are the keys the scene text uses, both inside a component ("speed")
    // and in a prefab override ("Gadget.speed"), so renaming one means changing the scenes below.
    // The minimum on speed is what the case with -1 runs into.
    static void describe(engine::TypeBuilder<Gadget>& t) {
        t.field("speed", &Gadget::speed, {.min = 0.0})
            .field("count", &Gadget::count)
            .field("target", &Gadget::target)
            .field("list", &Gadget::list)
            .check([](const Gadget& g, engine::Validation& v) {
                // A count of 0, the default, asks for no children, so a childless gadget loads.
                // The guard also keeps a negative count from turning into a huge size_t in the
                // cast. With count 2 on the childless "A", the check gives the "needs at least 2
                // children" message.
                if (g.count > 0)
                    v.requireChildren(g.object(), static_cast<std::size_t>(g.count), "one per count");
            });
    }
};

// The registry is built by the lambda on the first call and shared by later ones, so the reference
// stays valid until the program ends.
const engine::TypeRegistry& types() {
    static engine::TypeRegistry registry = [] {
        engine::TypeRegistry r;
        r.add<Gadget>("Gadget");
        return r;
    }();
    return registry;
}

// Nothing is read from disk: "level.json" is just the label that the messages expected below start
// with.
engine::SceneLoadResult load(const std::string& text) {
    return engine::loadSceneText(text, "level.json", types(), nullptr);
}

} // namespace

TEST(SceneFileTest, PrefabsWithOverridesAndReferencesLoad) {
    // The roots keep the order of "objects", so Anchor is roots[0] and Fish1 is roots[1].
    // "@anchor" refers to the id, not to the name "Anchor".
    const auto result = load(R"({
      "scene": "Level",
      "prefabs": {"Fish": {"name": "Fish", "components": [{"type": "Gadget", "speed": 2}],
                           "children": [{"name": "Tail"}]}},
      "objects": [
        {"name": "Anchor", "id": "anchor", "position": [1, 2, 0]},
        {"prefab": "Fish", "name": "Fish1", "set": {"Gadget.speed": 5, "Gadget.target": "@anchor"},
         "children": [{"name": "Fin"}]}
      ]})");
    ASSERT_FALSE(result.error) << result.error->message();
    const auto& roots = result.scene->roots;
    ASSERT_EQ(roots.size(), 2u);
    const auto* g = roots[1]->getComponent<Gadget>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(roots[1]->name(), "Fish1");
    EXPECT_FLOAT_EQ(g->speed, 5.0f);
    // The reference must lead to the very object the scene owns, so pointers are compared, not
    // names.
    EXPECT_EQ(g->target, roots[0].get());
    EXPECT_EQ(roots[1]->childCount(), 2u); // the prefab's child and the appended one
    EXPECT_FLOAT_EQ(roots[0]->position().y, 2.0f);
}

TEST(SceneFileTest, FaultsNameTheFileThePathAndTheReason) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Indices in paths and in "item 1" count from 0. The last text is not JSON at all, so there is
    // no path to name; its message gives the line instead, 2, because the stray brace comes after
    // the newline.
    const Case cases[] = {
        {R"({"scene": "L", "objects": [{"name": "A", "components": [{"type": "Widget"}]}]})",
         "level.json: /objects/0/components/0/type: "},
        {R"({"scene": "L", "objects": [{"name": "A", "components": [{"type": "Gadget", "speed": "fast"}]}]})",
         "level.json: /objects/0/components/0/speed: "},
        {R"({"scene": "L", "objects": [{"name": "A", "components": [{"type": "Gadget", "speed": -1}]}]})",
         "level.json: /objects/0/components/0/speed: must be at least 0"},
        {R"({"scene": "L", "objects": [{"name": "A", "components": [{"type": "Gadget", "sped": 1}]}]})",
         "level.json: /objects/0/components/0/sped: "},
        {R"({"scene": "L", "objects": [{"name": "A", "components": [{"type": "Gadget", "target": "@nobody"}]}]})",
         "level.json: /objects/0/components/0/target: no object has the id \"nobody\""},
        {R"({"scene": "L", "objects": [{"name": "A", "components": [{"type": "Gadget", "count": 2}]}]})",
         "level.json: /objects/0/components/0: \"A\" needs at least 2 children"},
        {R"({"scene": "L", "objects": [{"name": "A", "components": [{"type": "Gadget", "list": [1, "x"]}]}]})",
         "level.json: /objects/0/components/0/list: item 1: "},
        {R"({"scene": "L", "objects": [{"prefab": "Nope"}]})", "level.json: /objects/0/prefab: "},
        {R"({"scene": "L", "objects": [{"name": "A", "colour": 1}]})", "level.json: /objects/0/colour: "},
        {"{\"scene\": \"L\",\n \"objects\": [}", "level.json:2: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto result = load(c.text);
        ASSERT_TRUE(result.error);
        // rfind with position 0 matches at the very start or not at all, which makes this a prefix
        // test. Entries that end in ": " pin the place of the fault and leave the wording of the
        // reason free.
        EXPECT_EQ(result.error->message().rfind(c.message, 0), 0u) << result.error->message();
    }
}

TEST(SceneFileTest, ObjectsForDevelopersAndForQuittingProgramsShowOnlyInRunsThatHaveThem) {
    const std::string text = R"({"scene": "Menu", "objects": [
        {"name": "Play"}, {"name": "Grant", "devOnly": true}, {"name": "Exit", "quitsOnly": true}]})";
    struct Case {
        bool dev;
        bool canQuit;
        std::vector<bool> shown; // Play, Grant, Exit
    };
    // All four combinations of the two switches, so that neither flag can hide or show the other's
    // object.
    for (const Case& c : {Case{false, true, {true, false, true}}, Case{true, true, {true, true, true}},
                          Case{false, false, {true, false, false}}, Case{true, false, {true, true, false}}}) {
        engine::RuntimeConfig config;
        config.dev = c.dev;
        config.canQuit = c.canQuit;
        engine::Runtime rt(config);
        auto result = load(text);
        ASSERT_FALSE(result.error) << result.error->message();
        rt.enterScene(std::move(*result.scene));
        std::vector<bool> shown;
        // A hidden object stays among the roots and is merely inactive. Dropping it would leave
        // fewer than three entries, and the comparison would fail.
        for (const auto& r : rt.roots())
            shown.push_back(r->activeSelf());
        EXPECT_EQ(shown, c.shown) << "dev " << c.dev << ", can quit " << c.canQuit;
    }
    // A number does not pass for a truth value: 1 is refused, not read as true.
    const auto bad = load(R"({"scene": "Menu", "objects": [{"name": "Exit", "quitsOnly": 1}]})");
    ASSERT_TRUE(bad.error);
    EXPECT_NE(bad.error->message().find("/objects/0/quitsOnly: expected true or false"), std::string::npos)
        << bad.error->message();
}
