#pragma once

#include <string>
#include <vector>

#include "match/mode_switchable.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"

namespace tess {

class GameManager;
class GameObject;
class MapIcon;
class MapIconUI;
class Transform;

// Shows or hides a part of the map or of a marker, leaving an unchanged one alone.
void SetMapPartShown(GameObject* part, bool shown);

// The minimap rig: it stands on the local player and turns with the gameplay camera's yaw.
// It owns the map's icons and makes the on-screen markers.
class MapCam final : public ModeSwitchable {
public:
    void VisitFields(FieldVisitor& v) override;
    void Start() override;
    void LateUpdate() override;
    void Activate(bool IsTrue) override;

    MapIcon* AddIcon(GameObject& Owner, Color color, const std::string& Icon, bool UseLine);
    void RemoveIcon(GameObject& Which);
    MapIconUI* SpawnUiIcon(GameObject& Owner, const std::string& Icon);
    void TogglePath();

    Ref<GameObject> CamHolder;
    Ref<Transform> Target;
    std::string IconPref = "UI/MapIcon";
    Ref<Transform> SpawnPos;
    std::vector<Ref<GameObject>> SpawnedIcons;
    Ref<GameObject> NavmeshUi;
    std::string MapIconPref = "UI/MapIconUI";
    Ref<Transform> MapHolder;
    Ref<GameObject> MapUi;  // the drawn map panel, shown and hidden with the rig
    Ref<GameManager> TheMan;

private:
    void Follow(const Transform& target);
};

}  // namespace tess
