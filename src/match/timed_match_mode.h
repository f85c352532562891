#pragma once

#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"

namespace tess {

class GameManager;
class GameObject;
class Player;
struct MatchView;

// The timed modes' match script: a waiting phase of `WaitTime`, a match of `OrigiTime`, then
// the game-over layer with the scoreboard frozen. The master client owns the clock and
// streams it in its character's `MatchTime`; the others copy it.
class TimedMatchMode : public Behaviour {
public:
    void VisitFields(FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    float WaitTime = 10.0f;
    float TheTime = 300.0f;
    float OrigiTime = 300.0f;
    // Label texts the HUD shows ("mm:ss" and "3/8 Players").
    std::string TimeText;
    std::string PlayerCountText;
    Ref<GameManager> TheMan;
    float WaitFinished = 3.0f;
    Ref<GameObject> InGameMainHUD;
    Ref<GameObject> InGameHUD;
    Ref<GameObject> GameOverHUD;
    bool IsGameOver = false;
    Ref<GameObject> WaitingForPlayersObj;
    bool shouldsetup = false;

protected:
    // Places the local character for the match once the mode's world is loaded.
    virtual void PlaceForMatch(Player& local) = 0;
    // Whether a full room cuts the waiting phase to 10 seconds.
    virtual bool FullRoomShortensWait() const = 0;

private:
    void Placement(const MatchView& match);
    void MasterClock(const MatchView& match);
    void MemberClock(const MatchView& match);
    void WaitingBanner(const MatchView& match);
    void MatchOver();
    void ShowLayers();
    bool RoomClosed() const;
    bool MasterWaiting(const MatchView& match) const;
};

class DeathMatchMode final : public TimedMatchMode {
public:
    void VisitFields(FieldVisitor& v) override;

    bool IgnoreCount = false;  // kept for designers; the script does not read it

protected:
    void PlaceForMatch(Player& local) override;
    bool FullRoomShortensWait() const override { return true; }
};

// Every player starts in a tank; the waiting phase is never shortened.
class TankWarsGameMode final : public TimedMatchMode {
public:
    void VisitFields(FieldVisitor& v) override;

    std::string TheVeh;  // resource name of the tank template

protected:
    void PlaceForMatch(Player& local) override;
    bool FullRoomShortensWait() const override { return false; }
};

}  // namespace tess
