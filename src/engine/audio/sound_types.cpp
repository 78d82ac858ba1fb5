/*
 * Adds the sound component to the type registry as "AudioSource".
 */
#include "engine/audio/source.h"
#include "engine/engine_types.h"

namespace engine {

void registerSoundTypes(TypeRegistry& registry) {
    registry.add<AudioSource>("AudioSource");
}

} // namespace engine
