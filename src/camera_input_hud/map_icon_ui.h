#pragma once

#include <array>
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"

namespace tess {

class GameManager;
class GameObject;
class Text;
class UiImage;

// Where a screen marker stands this frame: kept 200 px inside the screen, with an arrow on
// each side it was pushed in from; a target behind the camera is mirrored to the far edge.
struct ScreenMarkerPlace {
    enum Arrow { Right = 0, Left = 1, Up = 2, Down = 3 };
    Vector2 at;
    std::array<bool, 4> arrows{};
    bool outBounded = false;  // the target is behind the camera
};

// `screenPoint` is (x, y, depth) in pixels from the bottom-left corner of `screen`.
ScreenMarkerPlace PlaceScreenMarker(Vector3 screenPoint, Vector2 screen);

// "1,234 M": whole metres (ties to even) with thousands separators.
std::string DistanceLabel(float metres);

// A marker on the screen over a target, with its distance from the local player. It lives
// 0.2 s unless KeepActive is called again, and goes with its target.
class MapIconUI final : public Behaviour {
public:
    static constexpr double kLifeSeconds = 0.2;

    void VisitFields(FieldVisitor& v) override;
    void Start() override;
    void LateUpdate() override;

    void SetUp(GameObject& owner, const std::string& icon, GameManager* hub);
    void KeepActive();

    Ref<GameObject> Owner;
    Ref<UiImage> IconImg;
    double updateTimestamp = 0.0;
    Ref<Text> DistanceText;
    Ref<GameManager> gameManager;
    Ref<GameObject> LeftArrow;
    Ref<GameObject> RightArrow;
    Ref<GameObject> UpArrow;
    Ref<GameObject> DownArrow;
    Ref<GameObject> ArrowHolder;
    Ref<GameObject> Holder;
    bool OutBounded = false;

private:
    void Place();
    void ShowArrows(const std::array<bool, 4>& shown);
    void ShowDistance(const GameObject& owner);
};

}  // namespace tess
