#pragma once

namespace tess {

class ComponentRegistry;
class ContentLibrary;

// Makes the match and character component kinds (and the worlds' ones) available to
// content files by name.
void RegisterGameComponents(ComponentRegistry& registry);

// What a match needs on top of the engine set-up: the component kinds above and the world
// scene generator. `content` must outlive every scene it builds.
void InstallGame(ComponentRegistry& registry, ContentLibrary& content);

}  // namespace tess
