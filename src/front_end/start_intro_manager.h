#pragma once

#include <string>
#include <string_view>

#include "front_end/player_name.h"
#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"
#include "platform/core/routine.h"
#include "platform/ui/ui_event.h"

namespace tess {

class GameObject;
class InputField;
class MugShotCamera;
class MugShotPlayer;
class Transform;

// The first-start scene: an entrance panel while the characters walk in, then the
// character panel, then the name panel for the one picked; OK stores the name and goes on
// to the lobby. Exactly one of the three panels shows at a time until the name is entered.
class StartIntroManager final : public Behaviour, public UiCallReceiver {
public:
    void VisitFields(FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    bool OnUiCall(std::string_view method, std::string_view argument,
                  const UiValue& value) override;

    void Entrance();
    void PickCharacter();
    void PickNickName();
    // Stores the typed name as "TheName" and "Nickname" and loads the lobby a second later.
    // A name shorter than two characters (after cleaning) is not taken.
    void NameEntered();
    // A ready-made name into the name field.
    void EnterName(std::string_view Name);
    void PlayerPicked(MugShotPlayer& Which);

    // The name as it would be stored: the field's text cleaned and cut to the limit.
    std::string TypedName() const;

    Ref<MugShotCamera> _TheCam;
    Ref<Transform> StartCamPos;
    Ref<Transform> EndCamPos;
    Ref<MugShotPlayer> activePlayer;
    Ref<GameObject> EntranceUI;
    Ref<GameObject> PickCharacterUI;
    Ref<GameObject> PickNameUI;
    Ref<InputField> NameInput;
    Ref<GameObject> NameOkBtn;
    int NameLengthLimit = kDefaultNameLengthLimit;

private:
    static constexpr std::size_t kShortestName = 2;

    void ShowOnly(GameObject* panel) const;
    bool Shown(const Ref<GameObject>& panel) const;
    Routine LoadLobbySoon();
};

}  // namespace tess
