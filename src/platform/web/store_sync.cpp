// The store's files reach lasting storage: each file the store changed is handed to the page's store
// (store.js), which copies exactly those to IndexedDB; what the store says about its file is shown on
// the page. Leaving the page saves what the frame left unsaved.
#include "platform/web/store_sync.h"

#include "engine/settings_store.h"

#include <emscripten.h>

// The page's side: page_calls.js.
extern "C" {
void undertow_storeChanged(const char* path, int present);
void undertow_storeSaid(const char* line);
}

namespace {

engine::SettingsStore* gStore = nullptr;

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void undertowStoreFlush() {
    if (gStore != nullptr) gStore->flush();
}

namespace platform {

void connectStore(engine::SettingsStore& store) {
    gStore = &store;
    store.setListener([](const engine::SettingsStore::Event& event) {
        using Kind = engine::SettingsStore::Event::Kind;
        if (event.kind == Kind::Said)
            undertow_storeSaid(event.line.c_str());
        else
            undertow_storeChanged(event.file.c_str(), event.kind == Kind::Written ? 1 : 0);
    });
}

} // namespace platform
