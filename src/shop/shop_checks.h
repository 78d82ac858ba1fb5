// Load checks the shop's behaviours share.
#pragma once

#include "engine/scene_object.h"
#include "engine/type_registry.h"

#include <string>
#include <string_view>

namespace shop {

// The catalogues of both shops hold nine entries; an index names one of them.
inline constexpr int kLastIndex = 8;
inline constexpr engine::FieldOptions kIndexRange{.min = 0.0, .max = static_cast<double>(kLastIndex)};

// Objects whose children are looks chosen by index want exactly that many.
inline bool requireExactChildren(const engine::SceneObject& o, std::size_t count, std::string_view why,
                                 engine::Validation& v) {
    if (o.childCount() == count) return true;
    v.fail("\"" + o.path() + "\" needs exactly " + std::to_string(count) + " children (" + std::string(why) +
           "), it has " + std::to_string(o.childCount()));
    return false;
}

} // namespace shop
