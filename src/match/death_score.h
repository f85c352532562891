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
class Text;
class Transform;

// One row of the kill scoreboard. The texts are kept as strings and put on the row's labels,
// which a row template without a drawn form may leave out.
class KillStat final : public Behaviour {
public:
    void VisitFields(FieldVisitor& v) override;
    void Update() override;

    int ThePos = 0;
    std::string ThePosText;
    std::string KillsText;
    std::string KilledText;
    std::string NameText;
    Ref<Player> ThePlayer;
    Ref<Text> PosLabel;
    Ref<Text> NameLabel;
    Ref<Text> KillsLabel;
    Ref<Text> KilledLabel;

private:
    void ShowTexts() const;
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

// Disables the scoreboard behaviours below `modeObject` and every row they made (the rows may
// stand in the HUD, away from the mode), which freezes the final table.
void FreezeScoreboard(GameObject& modeObject);

}  // namespace tess
