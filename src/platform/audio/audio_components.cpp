/*
 * Makes the two audio behaviours available under their registered names and gives a context its
 * mixing service.
 */
#include "platform/audio/audio_components.h"

#include <memory>

#include "platform/audio/audio_source.h"
#include "platform/core/component_registry.h"
#include "platform/core/engine_context.h"

namespace tess {

void RegisterAudioComponents(ComponentRegistry& registry) {
    registry.Register<AudioSource>("AudioSource");
    registry.Register<AudioListener>("AudioListener");
}

void AddAudioService(EngineContext& context, AudioOutput output) {
    // A second call keeps the first service and ignores its `output`.
    if (!context.Service<AudioService>())
        context.AddService(std::make_unique<AudioService>(context, output));
}

}  // namespace tess
