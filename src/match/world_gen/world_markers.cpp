/*
 * Lists the marker components' fields under their content names, and registers those components
 * together with the world and water ones.
 */
#include "match/world_gen/world_markers.h"

#include "match/water_surface.h"
#include "match/world.h"
#include "platform/core/component_registry.h"

namespace tess {

void ReservedLot::VisitFields(FieldVisitor& v) {
    v.Field("kind", kind);
    v.Field("id", id);
    v.Field("size", size);
}

void WorldArea::VisitFields(FieldVisitor& v) {
    v.Field("kind", kind);
    v.Field("size", size);
}

void WaypointLine::VisitFields(FieldVisitor& v) {
    // An enum, unlike the text `kind` of the other markers; its names are in EnumNames.
    v.Field("kind", kind);
    v.Field("looping", looping);
}

void RegisterWorldComponents(ComponentRegistry& registry) {
    // Content finds a component by this text.
    registry.Register<World>("World");
    registry.Register<WaterSurface>("WaterSurface");
    registry.Register<TextureScroller>("TextureScroller");
    registry.Register<ReservedLot>("ReservedLot");
    registry.Register<WorldArea>("WorldArea");
    registry.Register<WaypointLine>("WaypointLine");
}

}  // namespace tess
