// The browser's half of the settings store: see store_sync.cpp.
#pragma once

namespace engine {
class SettingsStore;
}

namespace platform {

// From the game's start on, every file the store changes is pushed to IndexedDB by the page.
void connectStore(engine::SettingsStore& store);

} // namespace platform
