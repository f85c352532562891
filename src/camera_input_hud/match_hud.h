#pragma once

#include <string>
#include <string_view>

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"
#include "platform/ui/ui_event.h"

namespace tess {

class GameManager;
class GameObject;
class RectTransform;
class Text;
class Transform;
class TimedMatchMode;

// The timed modes' part of the HUD: the clock, the waiting banner's player count, the kill
// board and the game-over screen. The mode shows and hides the layers; this fills their labels
// after the mode's update, puts the board in its corner during the match and in the middle of
// the game-over screen, and answers the screen's "Lobby" button.
class MatchHud final : public Behaviour, public UiCallReceiver {
public:
    void VisitFields(FieldVisitor& v) override;
    void LateUpdate() override;
    bool OnUiCall(std::string_view method, std::string_view argument,
                  const UiValue& value) override;

    // Leaves the finished match for the lobby.
    void Lobby();

    Ref<GameObject> Content;  // shown exactly while a timed mode is active
    Ref<Text> ClockText;
    Ref<Text> PlayerCountText;
    Ref<GameObject> Board;  // hidden in modes without a death score
    Ref<Transform> BoardRows;
    Ref<RectTransform> BoardSpot;
    Ref<RectTransform> FinalBoardSpot;
    Ref<Text> WinnerText;

private:
    void ShowMode(const GameManager& hub, const TimedMatchMode& mode);
    void PlaceBoard(bool gameOver);
};

// "Ann wins with 3 kills", "Draw at 2 kills: Ann, Bob", or "" without characters.
std::string WinnerLine(const GameManager& hub);

}  // namespace tess
