#pragma once

#include "platform/core/behaviour.h"

namespace tess {

class GameManager;
class NetworkSession;
class Player;

// What the match scripts read from the hub and the room each frame.
struct MatchView {
    GameManager* hub = nullptr;
    Player* local = nullptr;
    Player* master = nullptr;  // the master client's character, once known
    bool isMaster = false;
    bool offline = false;
};

// The hub of a mode behaviour: among its parents, else the match's hub.
GameManager* FindHub(const Behaviour& mode);
MatchView ViewMatch(GameManager& hub);

}  // namespace tess
