#pragma once

#include <array>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"

namespace tess {

class GameManager;
class GameObject;
class MapCam;
class UiShapes;

// A point of the world on the map, in metres from the map's centre: the map stands on
// `centre` with the view's forward (yaw degrees) pointing up.
Vector2 MapPoint(Vector3 world, Vector3 centre, float yawDegrees);

// The minimap drawn from the world itself: the footprints of the generated streets and
// buildings seen from above around the map rig, the houses, shops and job places of its
// reserved lots, the rig's icons and their lines, the other
// players and vehicles, and the local player as an arrow in the middle. It paints the
// Shapes widget on its object.
class MapView final : public Behaviour {
public:
    void VisitFields(FieldVisitor& v) override;
    void LateUpdate() override;

    Ref<MapCam> Rig;
    float ViewMetres = 60.0f;  // from the centre to the panel's nearer edge
    Color PlayerColor{1.0f, 0.85f, 0.2f, 1.0f};
    Color OtherPlayerColor{0.95f, 0.2f, 0.15f, 1.0f};
    Color VehicleColor{0.85f, 0.9f, 1.0f, 1.0f};

private:
    struct Footprint {
        std::array<Vector3, 4> corners;
        Vector3 middle;
        float reach = 0.0f;  // from the middle to a corner
        Color color;
    };

    // A lot kept for a house, a shop or a job's place, marked on the map.
    struct LotMark {
        Vector3 at;
        Color color;
        bool house = false;
    };

    void CollectFootprints(const GameObject& geometry);
    void CollectLots();
    void PaintLots(UiShapes& out, const Vector3& centre, float yaw, float scale) const;
    void PaintWorld(UiShapes& out, const Vector3& centre, float yaw, float scale) const;
    void PaintIcons(UiShapes& out, const Vector3& centre, float yaw, float scale) const;
    void PaintOthers(UiShapes& out, const GameManager& hub, const Vector3& centre, float yaw,
                     float scale) const;
    void PaintLocalArrow(UiShapes& out, const MapCam& rig, float yaw, float scale) const;

    Ref<GameObject> geometry_;
    std::vector<Footprint> footprints_;  // lowest first, so buildings cover streets
    std::vector<LotMark> lots_;
};

}  // namespace tess
