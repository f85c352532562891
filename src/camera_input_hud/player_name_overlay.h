#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"

namespace tess {

class GameManager;
class GameObject;
class Player;
class Text;
class TheCam;

// One name tag: the player's name over its head, pinned to the edge of the safe area with a
// direction mark while the player is off screen.
class PlayerNameUI final : public Behaviour {
public:
    enum Dir { Right = 0, Left = 1, Up = 2, Down = 3 };

    void VisitFields(FieldVisitor& v) override;
    // Places the tag for this frame; false when its player is gone or is the camera's target.
    bool Follow(const TheCam& rig);
    void SetUp(Player& target, Vector2 maxBounds);

    Ref<Text> NameText;
    Ref<Player> Target;
    Vector2 MaxBounds;
    Ref<GameObject> DirHolder;
    std::array<Ref<GameObject>, 4> Dirs;
    double updateTimestamp = 0.0;

private:
    void ShowDir(Dir dir);
    int activeDir_ = -1;
};

// The name tags of the other players, rebuilt whenever a player comes or goes.
class PlayerNameOverlay final : public Behaviour {
public:
    void VisitFields(FieldVisitor& v) override;
    void Start() override;
    void LateUpdate() override;

    void Refresh();

    std::string NameUIPref = "UI/NameTag";
    std::vector<Ref<PlayerNameUI>> TheUis;
    Ref<GameManager> TheMan;

private:
    void Clear();
    const TheCam* Rig() const;
    std::size_t seenPlayers_ = 0;  // the hub's list size at the last refresh
};

}  // namespace tess
