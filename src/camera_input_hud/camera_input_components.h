#pragma once

namespace tess {

class ComponentRegistry;

// The control reader, the gameplay camera rig and its billboard companions.
void RegisterCameraInputComponents(ComponentRegistry& registry);

}  // namespace tess
