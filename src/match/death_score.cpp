/*
 * Keeps a kill table in step with the hub's player list. Each frame DeathScore compares list
 * sizes, rebuilds its rows on a difference, sorts the kill counts from high to low and moves each
 * row to the slot where its player's count stands. KillStat then reads its own sibling index back
 * as the displayed position, so the transform order is the link between the two classes.
 * FreezeScoreboard stops both by disabling them.
 */
#include "match/death_score.h"

#include <algorithm>
#include <functional>

#include "match/game_manager.h"
#include "match/match_mode_support.h"
#include "platform/content/content_library.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/ui/text.h"
#include "player/player.h"

namespace tess {

void KillStat::VisitFields(FieldVisitor& v) {
    v.Field("PosLabel", PosLabel);
    v.Field("NameLabel", NameLabel);
    v.Field("KillsLabel", KillsLabel);
    v.Field("KilledLabel", KilledLabel);
}

// A row removes its own object once its player is gone. DeathScore notices the missing row later,
// in Order.
void KillStat::Update() {
    Player* player = ThePlayer.Get();
    if (!player) {
        Context().Destroy(Object());
        return;
    }
    ThePos = GetTransform().SiblingIndex();
    // Sibling indexes start at zero, so the top row at index 0 shows "1".
    ThePosText = std::to_string(ThePos + 1);
    NameText = player->TheName;
    KillsText = std::to_string(player->Kills);
    KilledText = std::to_string(player->Killed);
    ShowTexts();
}

void KillStat::ShowTexts() const {
    ShowText(PosLabel, ThePosText);
    ShowText(NameLabel, NameText);
    ShowText(KillsLabel, KillsText);
    ShowText(KilledLabel, KilledText);
}

void DeathScore::VisitFields(FieldVisitor& v) {
    v.Field("SpawnPos", SpawnPos);
    v.Field("KillStatsPref", KillStatsPref);
}

void DeathScore::Start() {
    TheMan = FindHub(*this);
    const GameManager* hub = TheMan.Get();
    const GameMode* mode = hub ? hub->ActiveMode.Get() : nullptr;
    if (mode && !mode->UseDeathScore) Object().SetActive(false);
}

void DeathScore::Update() {
    GameManager* hub = TheMan.Get();
    if (!hub) return;
    // Only the sizes are compared, so a changed count is what triggers a rebuild.
    if (TheCharacters.size() != hub->ThePlayers.size()) Rebuild(*hub);
    TheScores.clear();
    for (const Ref<Player>& character : TheCharacters) {
        if (const Player* p = character.Get()) TheScores.push_back(static_cast<float>(p->Kills));
    }
    std::sort(TheScores.begin(), TheScores.end(), std::greater<>());
    if (!Order()) return;
    ThePos.resize(TheSpawned.size());
    for (std::size_t r = 0; r < ThePos.size(); ++r) ThePos[r] = static_cast<int>(r);
}

void DeathScore::Rebuild(GameManager& hub) {
    for (const Ref<KillStat>& row : TheSpawned) {
        if (KillStat* stat = row.Get()) Context().Destroy(stat->Object());
    }
    TheSpawned.clear();
    TheCharacters.clear();
    for (const Ref<GameObject>& object : hub.ThePlayers) {
        if (GameObject* o = object.Get()) {
            if (Player* player = o->GetComponent<Player>()) AddCharacter(*player);
        }
    }
}

void DeathScore::AddCharacter(Player& character) {
    // The character is recorded before the row is made. If the template yields no object, the list
    // sizes still agree and Update does not rebuild every frame.
    TheCharacters.emplace_back(&character);
    Transform* parent = SpawnPos.Get();
    GameObject* row =
        Instantiate(Context(), KillStatsPref, Vector3::Zero(), Quaternion::Identity(), parent);
    if (!row) return;
    row->GetTransform().SetLocalScale(Vector3::One());
    KillStat* stat = row->GetComponent<KillStat>();
    if (!stat) stat = &row->AddComponent<KillStat>();
    stat->ThePlayer = &character;
    TheSpawned.emplace_back(stat);
}

// Kills of 3, 5 and 3 sort to 5, 3, 3: the second row goes to slot 0, while the others each pass
// through slots 1 and 2.
bool DeathScore::Order() {
    for (std::size_t r = 0; r < TheSpawned.size(); ++r) {
        KillStat* row = TheSpawned[r].Get();
        const Player* player = row ? row->ThePlayer.Get() : nullptr;
        for (std::size_t p = 0; p < TheSpawned.size(); ++p) {
            KillStat* atP = TheSpawned[p].Get();
            if (!atP || !atP->ThePlayer) {
                // Erasing shifts the later rows, so the pass ends at once and the next frame
                // starts again with valid indexes.
                TheSpawned.erase(TheSpawned.begin() + static_cast<std::ptrdiff_t>(p));
                return false;
            }
            if (row && player && p < TheScores.size() &&
                TheScores[p] == static_cast<float>(player->Kills)) {
                row->GetTransform().SetSiblingIndex(static_cast<int>(p));
            }
        }
    }
    return true;
}

void FreezeScoreboard(GameObject& modeObject) {
    std::vector<DeathScore*> scores;
    modeObject.GetComponentsInChildren(scores, true);
    for (DeathScore* score : scores) score->SetEnabled(false);
    for (DeathScore* score : scores) {
        for (const Ref<KillStat>& row : score->TheSpawned) {
            if (KillStat* stat = row.Get()) stat->SetEnabled(false);
        }
    }
    // This second search also catches rows below the mode object that no scoreboard lists in
    // TheSpawned.
    std::vector<KillStat*> rows;
    modeObject.GetComponentsInChildren(rows, true);
    for (KillStat* row : rows) row->SetEnabled(false);
}

}  // namespace tess
