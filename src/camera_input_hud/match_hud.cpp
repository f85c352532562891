/*
 * Fills and places the HUD of a timed match once per frame from the state held by the hub and the
 * active timed mode. LateUpdate looks the mode up anew, shows the content root only if one was
 * found, and hands it on so that the texts, the board's visibility and its place are written. No
 * lookup result is kept between frames, so a mode that starts or goes away is followed at the next
 * LateUpdate. The screen's button arrives by name through OnUiCall and ends in the hub's ExitGame.
 */
#include "camera_input_hud/match_hud.h"

#include <algorithm>
#include <vector>

#include "match/actual_game_mode.h"
#include "match/game_manager.h"
#include "match/timed_match_mode.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "player/player.h"

namespace tess {

namespace {

// SetActive runs only on a change, so the calls made every frame do not switch the object again
// and again. An empty reference is ignored.
void SetShown(const Ref<GameObject>& object, bool shown) {
    if (GameObject* o = object.Get(); o && o->ActiveSelf() != shown) o->SetActive(shown);
}

// Header and margins of the board, and the height a row takes with its spacing (the row
// template "KillStat" and the board in "UI/MatchHud").
constexpr float kBoardChrome = 46.0f;
constexpr float kRowPitch = 28.0f;

// The timed mode is a component on the same object as the hub's active mode. Null means no mode is
// running or it is of another kind, and either hides the HUD.
const TimedMatchMode* ActiveTimedMode(const GameManager& hub) {
    const ActualGameMode* actual = hub.TheActiveMode.Get();
    return actual ? actual->Object().GetComponent<TimedMatchMode>() : nullptr;
}

std::string Kills(int count) {
    return std::to_string(count) + (count == 1 ? " kill" : " kills");
}

}  // namespace

void MatchHud::VisitFields(FieldVisitor& v) {
    v.Field("Content", Content);
    v.Field("ClockText", ClockText);
    v.Field("PlayerCountText", PlayerCountText);
    v.Field("Board", Board);
    v.Field("BoardRows", BoardRows);
    v.Field("BoardSpot", BoardSpot);
    v.Field("FinalBoardSpot", FinalBoardSpot);
    v.Field("WinnerText", WinnerText);
}

void MatchHud::LateUpdate() {
    const GameManager* hub = GameManager::Instance(Context());
    const TimedMatchMode* mode = hub && hub->Init ? ActiveTimedMode(*hub) : nullptr;
    SetShown(Content, mode != nullptr);
    if (mode) ShowMode(*hub, *mode);
}

void MatchHud::ShowMode(const GameManager& hub, const TimedMatchMode& mode) {
    ShowText(ClockText, mode.TimeText);
    ShowText(PlayerCountText, mode.PlayerCountText);
    const GameMode* catalogueMode = hub.ActiveMode.Get();
    SetShown(Board, catalogueMode && catalogueMode->UseDeathScore);
    PlaceBoard(mode.IsGameOver);
    // Outside game over the label is written empty, so the result of an earlier match does not
    // stay on it.
    ShowText(WinnerText, mode.IsGameOver ? WinnerLine(hub) : std::string());
}

void MatchHud::PlaceBoard(bool gameOver) {
    const GameObject* board = Board.Get();
    const RectTransform* spot = gameOver ? FinalBoardSpot.Get() : BoardSpot.Get();
    RectTransform* rect = board ? board->GetComponent<RectTransform>() : nullptr;
    if (!rect || !spot) return;
    rect->anchorMin = spot->anchorMin;
    rect->anchorMax = spot->anchorMax;
    rect->pivot = spot->pivot;
    rect->anchoredPosition = spot->anchoredPosition;
    // The full size is copied first on every call, so the cut below starts from the spot's height
    // and not from last frame's. Without BoardRows the full height stays.
    rect->sizeDelta = spot->sizeDelta;
    // The panel ends below its last row; the spot's height is the most it takes.
    if (const Transform* rows = BoardRows.Get()) {
        int shown = 0;
        for (const Transform* row : rows->Children()) shown += row->Object().ActiveSelf() ? 1 : 0;
        // Three active rows give 46 + 28 * 3 = 130; a spot 200 high is cut to 130, while a spot
        // 100 high keeps its 100.
        rect->sizeDelta.y = std::min(spot->sizeDelta.y, kBoardChrome + kRowPitch * static_cast<float>(shown));
    }
}

void MatchHud::Lobby() {
    if (GameManager* hub = GameManager::Instance(Context())) hub->ExitGame();
}

bool MatchHud::OnUiCall(std::string_view method, std::string_view /*argument*/, const UiValue&) {
    if (method != "Lobby") return false;
    Lobby();
    return true;
}

// Finds the leaders in one pass: a higher count restarts the list, an equal one joins it. Kills of
// 2, 3 and 3 leave the second and third player, giving "Draw at 3 kills: " and both names in hub
// order.
std::string WinnerLine(const GameManager& hub) {
    std::vector<const Player*> leaders;
    int best = 0;
    for (const Ref<GameObject>& object : hub.ThePlayers) {
        const GameObject* o = object.Get();
        const Player* player = o ? o->GetComponent<Player>() : nullptr;
        if (!player) continue;
        // The empty test lets the first player lead with 0 kills, which would not pass the
        // comparison with a best of 0.
        if (leaders.empty() || player->Kills > best) {
            leaders.assign(1, player);
            best = player->Kills;
        } else if (player->Kills == best) {
            leaders.push_back(player);
        }
    }
    if (leaders.empty()) return {};
    if (leaders.size() == 1) return leaders.front()->TheName + " wins with " + Kills(best);
    std::string names;
    for (const Player* leader : leaders) names += (names.empty() ? "" : ", ") + leader->TheName;
    return "Draw at " + Kills(best) + ": " + names;
}

}  // namespace tess
