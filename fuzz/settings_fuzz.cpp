// The settings store reader: any text is taken or refused whole, and what was taken saves and reads back
// to the same values.
#include "engine/settings_store.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::SettingsStore store;
    store.setInt("Sentinel", 7);
    if (auto err = store.loadFromText(text)) {
        if (err->empty()) fuzz::fault("a refusal without a reason");
        if (err->find('\n') != std::string::npos) fuzz::fault("a refusal over more than one line");
        if (store.getInt("Sentinel") != 7 || store.values().size() != 1)
            fuzz::fault("a refused file changed the store");
        return 0;
    }
    const std::string saved = store.serialize();
    engine::SettingsStore again;
    if (auto err = again.loadFromText(saved)) fuzz::fault("the store cannot read what it wrote");
    if (again.values() != store.values()) fuzz::fault("the values changed on the way through the file");
    if (again.serialize() != saved) fuzz::fault("the file changed on a second save");
    return 0;
}
