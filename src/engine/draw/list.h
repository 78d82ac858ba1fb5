// The contract between what is drawn and the renderer. Sprites, UI images and text labels put draw
// commands into a list each frame; the renderer (windowed or headless) sorts them by layer, order and
// scene order and draws them. Nothing here knows SDL, so the parts that draw stay testable headless.
#pragma once

#include "engine/assets.h"
#include "engine/math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

enum class DrawSpace : std::uint8_t {
    World,  // world units, y up, seen through the camera
    Screen, // pixels of the letterboxed view, origin top-left, y down (UI)
};

enum class FillMethod : std::uint8_t { None, Horizontal, Radial360 };
enum class TextAlign : std::uint8_t { Left, Center, Right };

struct DrawCommand {
    enum class Kind : std::uint8_t { Picture, Text } kind = Kind::Picture;
    DrawSpace space = DrawSpace::World;
    int layer = 0;              // sorting layer: lower layers are drawn first
    int order = 0;              // order within the layer
    std::uint32_t sequence = 0; // scene order; set by the list, breaks ties
    Sprite sprite = nullptr;    // null: a solid rectangle in `color`
    Vec2 position;              // where the pivot lands (world units or pixels)
    Vec2 size{1.0f, 1.0f};      // full size (world units or pixels)
    Vec2 pivot{0.5f, 0.5f};     // fraction of the size from the bottom-left (world) or top-left (screen)
    float rotation = 0.0f;      // degrees, counter-clockwise in world space
    bool flipX = false;
    Color color{1, 1, 1, 1};
    FillMethod fill = FillMethod::None;
    float fillAmount = 1.0f; // 0..1 of the picture shown (from the left, or clockwise from the top)
    // Text only: drawn inside the box that position, size and pivot describe, aligned across it by
    // `align` and centred vertically.
    std::string text;
    std::string font;       // font name as the assets know it; empty: the default font
    float fontSize = 32.0f; // pixels
    TextAlign align = TextAlign::Center;
};

// The camera as the renderer needs it.
struct CameraView {
    Vec2 center;
    float orthographicSize = 5.0f; // half the view height, world units
    float aspect = 16.0f / 9.0f;   // width / height
    Color background{0.2f, 0.5f, 0.8f, 1.0f};
};

class DrawList {
public:
    // Pixel size of the view the UI lays out in; the renderer sets it before collecting.
    Vec2 screenSize{1280.0f, 720.0f};
    CameraView camera;
    Color letterbox{0.0f, 0.0f, 0.0f, 1.0f}; // the bars around the view, where there are any

    // The cleared commands' text buffers are kept for the next frame's commands, so labels that are
    // drawn every frame cost no allocation.
    void clear() {
        for (DrawCommand& c : commands_)
            spare_.push_back(std::move(c));
        commands_.clear();
        next_ = 0;
    }
    DrawCommand& add(DrawCommand command) {
        command.sequence = next_++;
        if (!spare_.empty()) {
            DrawCommand& old = spare_.back();
            old.text.assign(command.text);
            old.font.assign(command.font);
            command.text.swap(old.text);
            command.font.swap(old.font);
            spare_.pop_back();
        }
        commands_.push_back(std::move(command));
        return commands_.back();
    }
    const std::vector<DrawCommand>& commands() const { return commands_; }
    std::vector<DrawCommand>& commands() { return commands_; }

private:
    std::vector<DrawCommand> commands_;
    std::vector<DrawCommand> spare_;
    std::uint32_t next_ = 0;
};

// Implemented by components that draw; the renderer walks the active scene in order and asks each.
class Drawable {
public:
    virtual ~Drawable() = default;
    virtual void collectDraw(DrawList& list) const = 0;
};

} // namespace engine
