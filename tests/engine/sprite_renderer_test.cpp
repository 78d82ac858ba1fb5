// World bounds of sprites follow the catalogue size, the pivot, the flip and the transform.
#include "engine/draw/sprite_renderer.h"
#include "engine/runtime.h"

#include <gtest/gtest.h>

using engine::SpriteInfo;
using engine::SpriteRenderer;
using engine::Vec2;

TEST(SpriteRendererTest, BoundsFollowPivotFlipScaleAndRotation) {
    engine::Runtime rt;
    rt.assets().addSprite(
        SpriteInfo{.name = "rock", .size = {2.0f, 1.0f}, .pivot = {0.25f, 0.0f}, .file = {}});
    auto& parent = rt.createRoot("segment");
    parent.setLocalPosition({10.0f, 0.0f, 0.0f});
    auto& o = parent.createChild("rock");
    o.setLocalPosition({1.0f, -4.0f, 0.0f});
    auto& r = o.addComponent<SpriteRenderer>();
    r.sprite = rt.assets().sprite("rock");

    struct Case {
        bool flip;
        float scale;
        float rotation;
        Vec2 min, max;
    };
    const Case cases[] = {
        {false,
         1.0f,
         0.0f,
         {10.5f, -4.0f},
         {12.5f, -3.0f}},                                  // pivot a quarter in from the left, at the bottom
        {true, 1.0f, 0.0f, {9.5f, -4.0f}, {11.5f, -3.0f}}, // mirrored about the pivot
        {false, 2.0f, 0.0f, {10.0f, -4.0f}, {14.0f, -2.0f}},
        {false,
         1.0f,
         90.0f,
         {10.0f, -4.5f},
         {11.0f, -2.5f}}, // a quarter turn (counter-clockwise) about the pivot
    };
    for (const Case& c : cases) {
        r.flipX = c.flip;
        o.setLocalScale({c.scale, c.scale, 1.0f});
        o.setLocalRotation(c.rotation);
        const engine::Bounds b = r.bounds();
        SCOPED_TRACE(testing::Message()
                     << "flip " << c.flip << " scale " << c.scale << " rot " << c.rotation);
        EXPECT_NEAR(b.min.x, c.min.x, 1e-4);
        EXPECT_NEAR(b.min.y, c.min.y, 1e-4);
        EXPECT_NEAR(b.max.x, c.max.x, 1e-4);
        EXPECT_NEAR(b.max.y, c.max.y, 1e-4);
    }

    engine::DrawList list;
    r.collectDraw(list);
    ASSERT_EQ(list.commands().size(), 1u);
    EXPECT_EQ(list.commands()[0].sprite, r.sprite);
}
