// The store's files reach lasting storage: each file the store changed is handed to the page's store
// (store.js), which copies exactly those to IndexedDB; what the store says about its file is shown on
// the page. Leaving the page saves what the frame left unsaved.
#include "platform/web/store_sync.h"

#include "engine/settings_store.h"

#include <emscripten.h>

namespace {

engine::SettingsStore* gStore = nullptr;

EM_JS(void, storeChanged, (const char* path, int present), {
    if (Module.undertowStore) Module.undertowStore.changed(UTF8ToString(path), present !== 0);
});

EM_JS(void, storeSaid, (const char* line), {
    if (Module.undertowStore) Module.undertowStore.said(UTF8ToString(line));
});

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void undertowStoreFlush() {
    if (gStore != nullptr) gStore->flush();
}

namespace platform {

void connectStore(engine::SettingsStore& store) {
    gStore = &store;
    store.setListener([](const engine::SettingsStore::Event& event) {
        using Kind = engine::SettingsStore::Event::Kind;
        if (event.kind == Kind::Said) storeSaid(event.line.c_str());
        else storeChanged(event.file.c_str(), event.kind == Kind::Written ? 1 : 0);
    });
}

} // namespace platform
