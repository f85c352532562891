#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/core/behaviour.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"

namespace tess {

class ComponentRegistry;

// Ground a world keeps free for what is placed later: a shop, a house, a station or a
// parking lot. The object stands at the lot's centre, turned so that +z faces the road
// the lot is reached from; whatever is built there goes below it.
class ReservedLot final : public Behaviour {
public:
    bool UsesFrameCallbacks() const override { return false; }
    void VisitFields(FieldVisitor& v) override;

    std::string kind;  // "PizzaShop", "House", "FuelStation", "RepairStation", "Parking", "Shop"
    std::string id;
    Vector2 size;  // x and z extents
};

// A named region on the ground (a park, the harbour, a beach) around the object's position.
class WorldArea final : public Behaviour {
public:
    bool UsesFrameCallbacks() const override { return false; }
    void VisitFields(FieldVisitor& v) override;

    std::string kind;
    Vector2 size;
};

enum class WaypointLineKind { Pedestrian, Traffic };

template <>
struct EnumNames<WaypointLineKind> {
    static constexpr std::array<std::string_view, 2> Names = {"Pedestrian", "Traffic"};
};

// An ordered line of waypoints (the children, in order) for pedestrians along pavements
// or for traffic along a road lane. The path network attaches its own behaviours to these.
class WaypointLine final : public Behaviour {
public:
    bool UsesFrameCallbacks() const override { return false; }
    void VisitFields(FieldVisitor& v) override;

    WaypointLineKind kind = WaypointLineKind::Pedestrian;
    bool looping = true;
};

// World, WaterSurface, TextureScroller and the markers above, by the names content uses.
void RegisterWorldComponents(ComponentRegistry& registry);

}  // namespace tess
