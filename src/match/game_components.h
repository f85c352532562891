#pragma once

namespace tess {

class ComponentRegistry;
class ContentLibrary;
class EngineContext;

// Makes the match and character component kinds (and the worlds' ones) available to
// content files by name.
void RegisterGameComponents(ComponentRegistry& registry);

// What a match needs on top of the engine set-up: the component kinds above, the world
// scene generator, and the one scene that another member's load may bring (the match: a
// member never leaves its room by a message). `content` must outlive every scene it builds.
void InstallGame(EngineContext& context, ContentLibrary& content);

}  // namespace tess
