#pragma once

namespace tess {

class ComponentRegistry;
class EngineContext;

// Makes the front end's component kinds available to content files by name.
void RegisterFrontEndComponents(ComponentRegistry& registry);

// What the boot, lobby and first-start scenes need on top of the engine set-up: their
// component kinds, the application service and the account service (over the engine's
// preference store). Safe to call twice.
void InstallFrontEnd(EngineContext& context);

}  // namespace tess
