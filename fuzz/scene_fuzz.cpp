// Scene files with every type of the game registered: any text loads or is rejected with a clear message.
#include "core/game_types.h"
#include "engine/event.h"
#include "engine/runtime.h"
#include "engine/scene_file.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace {
engine::Runtime* g_runtime = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Components made by the loader may reach for the runtime; the catalogue lets sprite names resolve.
    g_runtime = new engine::Runtime({.assetsDir = UNDERTOW_SOURCE_ASSETS});
    registerGameTypes(g_runtime->types());
    if (auto err = g_runtime->assets().loadCatalog()) fuzz::fault(err->c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::SceneLoadResult result =
        engine::loadSceneText(text, "fuzz.json", g_runtime->types(), &g_runtime->assets());
    if (result.error) {
        if (result.scene) fuzz::fault("a scene came back together with an error");
        fuzz::expectClearMessage(result.error->message(), "fuzz.json");
        if (result.error->reason.empty()) fuzz::fault("an error without a reason");
    } else if (!result.scene) {
        fuzz::fault("neither a scene nor an error");
    }
    return 0;
}
