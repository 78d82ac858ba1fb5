/*
 * Makes AudioManager available to scene files under the type name "AudioManager".
 */
#include "audio/audio_manager.h"
#include "core/game_types.h"

void registerAudioTypes(engine::TypeRegistry& registry) {
    registry.add<AudioManager>("AudioManager");
}
