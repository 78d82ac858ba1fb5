#include "audio/audio_manager.h"

// The sound table and its toggles arrive with the audio back end.
void AudioManager::SetMusic(bool) {}
void AudioManager::SetSound(bool) {}
