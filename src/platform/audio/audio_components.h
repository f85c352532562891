#pragma once

#include "platform/audio/audio_service.h"

namespace tess {

class ComponentRegistry;
class EngineContext;

// "AudioSource" and "AudioListener" for content files.
void RegisterAudioComponents(ComponentRegistry& registry);

// Adds the audio service to a context (once).
void AddAudioService(EngineContext& context, AudioOutput output);

}  // namespace tess
