#include "app/autopilot.h"

#include "app/clicks.h"
#include "engine/draw/sprite_renderer.h"
#include "engine/runtime.h"
#include "engine/ui/image.h"
#include "player/bubble_control.h"
#include "world/coin_control.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kSurface = 2.2f;       // where the water ends (the top the swimmer can reach)
constexpr float kFloor = -4.4f;        // the sea floor
constexpr float kLookAhead = 5.0f;     // units ahead it pays attention to (about a second of travel)
constexpr float kClearance = 0.75f;    // half the swimmer's height plus a margin, in units
constexpr float kRestY = 1.9f;         // where the swimmer rests against the surface
constexpr float kSpeed = 2.0f;         // units a second the swimmer rises or sinks
constexpr float kAirPerSecond = 0.23f; // share of the bar a second under water (as the player learns it)
constexpr float kAirMargin = 0.3f;     // share kept in hand for dodging on the way up
constexpr float kDeadBand = 0.12f;     // units around the target where it keeps its course

bool panelShown(const engine::Runtime& runtime, const char* tag) {
    return runtime.findWithTag(tag) != nullptr;
}

bool clickAction(engine::Runtime& runtime, const char* name) {
    ScriptCommand c;
    c.kind = ScriptCommand::Kind::Click;
    c.target = ScriptCommand::Target::Action;
    c.text = name;
    // Pressed as a finger would, so a button under another panel is not pressed through it.
    return !pressCommandButton(runtime, c).has_value();
}
} // namespace

void Autopilot::findParts(engine::Runtime& runtime) {
    swimmer_ = runtime.findWithTag("Player");
    if (swimmer_ == nullptr) return;
    found_ = true;
    runtime.forEachObject([&](engine::SceneObject& o) {
        if (o.getComponent<CoinControl>() != nullptr) {
            if (auto* r = o.getComponent<engine::SpriteRenderer>()) coins_.push_back(r);
            return;
        }
        if (!o.compareTag("Obstacle")) return;
        if (auto* r = o.getComponent<engine::SpriteRenderer>()) obstacles_.push_back(r);
        for (const auto& c : o.children()) {
            if (auto* r = c->getComponent<engine::SpriteRenderer>()) obstacles_.push_back(r);
        }
    });
    // Room for all of them at once, so a crowded frame does not allocate in play.
    ahead_.reserve(obstacles_.size());
    coinHeights_.reserve(coins_.size());
}

float Autopilot::chooseDepth(float y, float x, float air) {
    // What is in the way this frame, looked at once.
    ahead_.clear();
    for (const engine::SpriteRenderer* r : obstacles_) {
        if (!r->isActiveAndEnabled()) continue;
        const engine::Bounds b = r->bounds();
        if (b.max.x < x - 0.8f || b.min.x > x + kLookAhead) continue;
        ahead_.push_back({b.min.x, b.min.y, b.max.x, b.max.y});
    }
    // Coins it can still take (a collected coin hides its picture), close ahead.
    coinHeights_.clear();
    for (const engine::SpriteRenderer* r : coins_) {
        if (!r->isActiveAndEnabled()) continue;
        const engine::Vec3 c = r->object().position();
        if (c.x > x - 0.3f && c.x < x + 2.5f) coinHeights_.push_back(c.y);
    }
    // Scores depths from the floor to the surface: danger from what is ahead weighs most, then air,
    // then how far the swimmer would have to go.
    float best = y;
    float bestCost = INFINITY;
    for (float cand = kFloor + 0.6f; cand <= kSurface - 0.3f + 1e-3f; cand += 0.2f) {
        float cost = std::fabs(cand - y) * 0.4f;
        for (const Seen& b : ahead_) {
            const float ahead = std::max(0.0f, b.minX - x);
            // What is about to arrive matters most; what is far ahead only a little.
            const float urgency = ahead < 2.0f ? 4.0f - ahead : 0.6f;
            const float gap = std::max(b.minY - cand, cand - b.maxY); // < 0: inside the obstacle's band
            if (gap < kClearance) cost += urgency * (10.0f + 8.0f * (kClearance - gap));
            // The swimmer cannot jump over: reaching the far side costs when the obstacle is in the way.
            const float centerY = (b.minY + b.maxY) * 0.5f;
            if ((cand - y) * (centerY - y) > 0.0f && std::fabs(centerY - y) < std::fabs(cand - y) &&
                ahead < 1.5f)
                cost += 6.0f;
        }
        // Air: it heads up while the bar holds little more than the way up takes, and once at the
        // surface it stays until the bar is nearly full.
        const float needed = kAirPerSecond * std::max(0.0f, kRestY - y) / kSpeed + kAirMargin;
        const bool breathing = y > kRestY - 0.25f && air < 0.97f;
        if (air < needed)
            cost += (kSurface - cand) * (12.0f + 60.0f * (needed - air));
        else if (breathing)
            cost += (kSurface - cand) * 12.0f;
        else
            cost += (kSurface - cand) * 0.05f; // a slight liking for the upper water: air is always near
        for (float cy : coinHeights_) {
            if (std::fabs(cy - cand) < 0.3f) cost -= 0.6f; // worth a small detour, never a risk
        }
        if (cost < bestCost) {
            bestCost = cost;
            best = cand;
        }
    }
    return best;
}

bool ClumsyHand::hold(float air, double now) {
    const bool wants = holding_ ? air < 0.999f : air < BubbleControl::kRedBelow;
    if (wants == holding_) {
        changeSeen_ = -1.0;
    } else if (changeSeen_ < 0.0) {
        changeSeen_ = now;
    } else if (now - changeSeen_ >= kDelay - 1e-9) {
        holding_ = wants;
        changeSeen_ = -1.0;
    }
    return holding_;
}

void Autopilot::beforeFrame(engine::Runtime& runtime) {
    if (!found_) findParts(runtime);
    engine::Input& input = runtime.input();
    const bool inRun = panelShown(runtime, "PlayMenu") && !panelShown(runtime, "PauseMenu");
    if (!inRun || swimmer_ == nullptr) {
        input.setTouchCount(0);
        holding_ = false;
        // On a menu a player looks for a moment, then plays (again): the moment counts from when that
        // menu came up, so a screen is never pressed in the frame it appears.
        const engine::SceneObject* screen = nullptr;
        for (const char* tag : {"PauseMenu", "GameOverMenu", "HighScoreMenu", "StartMenu"}) {
            if ((screen = runtime.findWithTag(tag)) != nullptr) break;
        }
        if (screen != screen_) {
            screen_ = screen;
            menuFrames_ = 0;
        }
        if (++menuFrames_ >= kMenuPause) {
            if (panelShown(runtime, "PauseMenu")) {
                if (clickAction(runtime, "Resume")) menuFrames_ = 0;
            } else if (panelShown(runtime, "GameOverMenu") || panelShown(runtime, "HighScoreMenu")) {
                if (clickAction(runtime, "Replay")) menuFrames_ = 0;
            } else if (panelShown(runtime, "StartMenu")) {
                if (clickAction(runtime, "LoadPlayMenu")) menuFrames_ = 0;
            }
        }
        return;
    }
    menuFrames_ = 0;
    if (airBar_ == nullptr) {
        // The air bar is what the player reads: the bar's fill image under the air behaviour, on the
        // in-run panel (hidden on the menus, so looked up once a run shows it).
        if (auto* air = runtime.findObjectOfType<BubbleControl>()) {
            engine::SceneObject& o = air->object();
            if (o.childCount() > 0 && o.child(0)->childCount() > 1)
                airBar_ = o.child(0)->child(1)->getComponent<engine::Image>();
        }
    }
    const engine::Vec3 p = swimmer_->position();
    const float air = airBar_ != nullptr ? airBar_->fillAmount : 1.0f;
    if (style_ == Style::Clumsy) {
        input.setTouchCount(clumsy_.hold(air, runtime.clock().realTime()) ? 1 : 0);
        return;
    }
    target_ = chooseDepth(p.y, p.x, air);
    if (target_ >= kSurface - 0.45f)
        holding_ = true; // up to the surface: push until pressed against it
    else if (p.y < target_ - kDeadBand)
        holding_ = true;
    else if (p.y > target_ + kDeadBand)
        holding_ = false;
    else
        holding_ = !holding_; // hover: alternate pushes keep the depth
    input.setTouchCount(holding_ ? 1 : 0);
}
