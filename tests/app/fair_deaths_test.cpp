// Deaths in the game's own main scene look like touches: the clumsy autopilot (a new player's first tries)
// plays several seeds, and at every death by contact the killer's picture meets the swimmer's picture.
// A collider that stood away from its picture (a boat's hull left behind its drawing, a segment's body at
// its parked place) would show as a gap.
#include "app/autopilot.h"
#include "engine/draw/sprite_renderer.h"
#include "player/player_control.h"
#include "ui/main_scene_fixture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const engine::SpriteRenderer* pictureOf(const engine::SceneObject& o) {
    if (auto* r = o.getComponent<engine::SpriteRenderer>()) return r;
    // A boat's hull carries the collider and its first child the picture.
    if (o.childCount() > 0) return o.child(0)->getComponent<engine::SpriteRenderer>();
    return nullptr;
}

// Gap between two pictures' drawn rectangles (0 when they overlap), in world units.
float gapBetween(const engine::Bounds& a, const engine::Bounds& b) {
    const float dx = std::max({0.0f, a.min.x - b.max.x, b.min.x - a.max.x});
    const float dy = std::max({0.0f, a.min.y - b.max.y, b.min.y - a.max.y});
    return std::hypot(dx, dy);
}

// Sits on the swimmer: the gap to each obstacle that ends a run, measured in the step of the contact.
class DeathWatch : public engine::Component {
public:
    std::vector<float> gaps;
    bool aliveAtStep = false;

protected:
    // The swimmer's own behaviour hears the contact first and dies of it: a death is a contact in a step
    // that began with the swimmer alive and ends it dead.
    void onFixedStep() override { aliveAtStep = isAlive(); }
    void onTriggerBegin(const engine::Contact& contact) override {
        if (contact.otherTag != "Obstacle" || !aliveAtStep || isAlive()) return;
        aliveAtStep = false;
        const engine::SpriteRenderer* killer = pictureOf(*contact.other);
        const engine::SpriteRenderer* swimmer = shownSkin();
        ASSERT_NE(killer, nullptr) << contact.other->path() << " kills with no picture";
        ASSERT_NE(swimmer, nullptr);
        gaps.push_back(gapBetween(killer->bounds(), swimmer->bounds()));
    }

private:
    bool isAlive() const {
        const auto* player = object().getComponent<PlayerControl>();
        return player != nullptr && player->isAlive();
    }
    const engine::SpriteRenderer* shownSkin() const {
        for (const auto& child : object().children()) {
            if (child->name() != "Skins") continue;
            for (const auto& skin : child->children()) {
                if (skin->activeSelf()) return skin->getComponent<engine::SpriteRenderer>();
            }
        }
        return nullptr;
    }
};

class FairDeathsTest : public main_scene::MainSceneTest {
protected:
    void reseed(std::uint64_t seed) {
        runtime_.reset();
        engine::EventRegistry::clearAll();
        engine::RuntimeConfig c;
        c.assetsDir = UNDERTOW_SOURCE_ASSETS;
        c.seed = seed;
        runtime_ = std::make_unique<engine::Runtime>(c);
        registerGameTypes(rt().types());
        rt().setViewSize({1920.0f, 1080.0f});
    }
};

} // namespace

TEST_F(FairDeathsTest, EveryDeathByContactIsATouchOfThePictures) {
    std::vector<float> gaps;
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        reseed(seed);
        ASSERT_NO_FATAL_FAILURE(load());
        auto& watch = rt().findWithTag("Player")->addComponent<DeathWatch>();
        Autopilot pilot(Autopilot::Style::Clumsy);
        for (int f = 0; f < 60 * 240; ++f) { // four minutes of play and menus
            pilot.beforeFrame(rt());
            rt().frame(1.0 / 60.0);
        }
        gaps.insert(gaps.end(), watch.gaps.begin(), watch.gaps.end());
    }
    ASSERT_GE(gaps.size(), 10u) << "the clumsy player should have died by contact a good few times";
    const float largest = *std::max_element(gaps.begin(), gaps.end());
    EXPECT_LE(largest, 0.05f) << "a death " << largest << " units from the killer's picture, in "
                              << gaps.size() << " deaths";
}
