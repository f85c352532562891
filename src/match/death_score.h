#pragma once

#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"

namespace tess {

class GameManager;
class GameObject;
class Player;
class Transform;

// One row of the kill scoreboard.
class KillStat final : public Behaviour {
public:
    void Update() override;

    int ThePos = 0;
    // Label texts the HUD shows.
    std::string ThePosText;
    std::string KillsText;
    std::string KilledText;
    std::string NameText;
    Ref<Player> ThePlayer;
};

// The kill scoreboard of the modes that keep a death score: one row per player, ordered by
// kills. Rows are children of `SpawnPos`; a row's display position is its sibling index.
class DeathScore final : public Behaviour {
public:
    void VisitFields(FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    void AddCharacter(Player& character);

    std::vector<Ref<Player>> TheCharacters;
    Ref<GameManager> TheMan;
    Ref<Transform> SpawnPos;
    std::string KillStatsPref = "KillStat";  // resource name of the row template
    std::vector<float> TheScores;
    std::vector<int> ThePos;
    std::vector<Ref<KillStat>> TheSpawned;

private:
    void Rebuild(GameManager& hub);
    // False when a row went missing; the frame's ordering stops there.
    bool Order();
};

// Disables the scoreboard and its rows below `modeObject`, which freezes the final table.
void FreezeScoreboard(GameObject& modeObject);

}  // namespace tess
