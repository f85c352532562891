#pragma once

#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"

namespace tess {

class GameObject;
class MapCam;
class Transform;

// Farther than this from the player (across the ground), an icon sits on the map's rim.
constexpr float kMapIconRimMetres = 50.0f;

// Whether an icon for `owner`, seen from `player`, belongs on the rim: the distance is taken
// across the ground at the icon's height.
bool MapIconOnRim(Vector3 owner, Vector3 player, float iconHeight);

// A line on the map between two world points, coloured from start to end.
struct MapLine {
    bool shown = false;
    Vector3 from;
    Vector3 to;
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 1};
};

// An icon on the minimap: it stands over its owner and, past 50 m, on the rim of the map in
// the owner's direction (`IconHolder` goes to `OuterPos`, a child of `CenterLooker` which
// stands on the player and looks at the icon). It may draw a line to the player.
class MapIcon final : public Behaviour {
public:
    void VisitFields(FieldVisitor& v) override;
    void LateUpdate() override;

    void SetColor(Color color, const std::string& icon);
    void ActivateRenderer(bool which);
    // Where the icon is drawn this frame.
    Vector3 ShownAt() const;

    Ref<GameObject> Owner;
    Ref<MapCam> cam;
    Ref<Transform> TheP;
    Ref<Transform> IconHolder;
    Ref<Transform> CenterLooker;
    Ref<Transform> OuterPos;
    MapLine TargetLine;
    std::string IconImg;  // the sprite it shows
    Color IconColor{1, 1, 1, 1};

private:
    Transform* FindPlayer() const;
    void PlaceHolder(const Vector3& icon, const Vector3& player);
};

}  // namespace tess
