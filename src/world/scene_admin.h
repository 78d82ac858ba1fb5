// SceneAdmin: the segment conveyor. Keeps four segments of its pool (its children) in play, lined up right of
// the origin, retires the leftmost once it is two widths left of the origin and puts a drawn one in its place
// at the right end. It also holds the world's shared tuning values that obstacles and background read.
#pragma once

#include "engine/behaviour.h"

#include <array>
#include <vector>

class SceneControl;

class SceneAdmin : public engine::Behaviour {
public:
    static constexpr int kInPlay = 4;          // segments in play at once
    static constexpr int kMinPool = 5;         // fewer and the draw list can run empty
    static constexpr float kRecycleAt = -2.0f; // segment widths left of the origin
    static constexpr float kPlaceAt = 2.2f;    // segment widths right of the origin

    float speedmax = 0.0f;     // units per second, per axis: a floating obstacle's largest drift
    float drehmax = 0.0f;      // degrees per second: a floating obstacle's largest spin
    float BoatSpeed = 0.0f;    // units per second
    float surfacespeed = 0.0f; // units per second: vertical speed of a floating obstacle a wave catches
    engine::Vec3 movement{};   // units per second: the world's velocity, (ScrollingSpeed, 0, 0) from creation
    float SceneSize = 0.0f;    // world units: the width of one segment

    void StartMovement();
    void StopMovement();
    void ResetScenes();

    static void describe(engine::TypeBuilder<SceneAdmin>& t);

protected:
    void onCreate() override;
    void onFrame() override;

private:
    int generateNumber();
    void putInPlay(int slot, int poolIndex, float x);
    bool poolUsable() const;

    std::vector<engine::SceneObject*> Scenes;
    std::array<engine::SceneObject*, kInPlay> ActiveScenes{};
    int first = 0;
    std::vector<int> NumberGenerator;
    std::array<int, kInPlay> DeleteNumbers{};
    bool GamePlaying = false;
};
