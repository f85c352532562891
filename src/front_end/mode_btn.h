#pragma once

#include <string>
#include <string_view>

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"
#include "platform/ui/ui_event.h"

namespace tess {

class GameObject;
class UiImage;
class Lobby;
class Text;

// One entry of the lobby's mode list; its mark shows while its mode is the selected one.
class ModeBtn final : public Behaviour, public UiCallReceiver {
public:
    void VisitFields(FieldVisitor& v) override;
    void Update() override;
    bool OnUiCall(std::string_view method, std::string_view argument,
                  const UiValue& value) override;

    void Setup(std::string_view _theName, std::string_view _TheIcon, int _PlayerNo);
    void Select();

    std::string WhichMode;
    Ref<GameObject> ActiveShow;
    Ref<Text> NameText;
    Ref<Text> PlayerNoText;
    Ref<UiImage> IconImg;
    // The lobby that built the list.
    Ref<Lobby> TheLobby;
};

}  // namespace tess
