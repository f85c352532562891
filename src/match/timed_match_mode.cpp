/*
 * Runs a timed match as one countdown used twice, first for the waiting phase and then for the
 * match itself. Update works only once the hub is set up and a local character exists; it places
 * that character if a placement is pending, advances or copies the clock, then picks the HUD
 * layers from the result. The master client counts down and publishes the time through its
 * character, while other members take both time and start flag from there. Subclasses decide how a
 * character is placed and whether a closed room shortens the wait.
 */
#include "match/timed_match_mode.h"

#include <cmath>

#include "match/death_score.h"
#include "match/game_manager.h"
#include "match/game_services.h"
#include "match/match_mode_support.h"
#include "match/world.h"
#include "platform/core/format.h"
#include "platform/core/game_object.h"
#include "player/player.h"

namespace tess {

namespace {

constexpr float kFullRoomWait = 10.0f;

void Show(const Ref<GameObject>& object, bool shown) {
    if (GameObject* o = object.Get()) o->SetActive(shown);
}

}  // namespace

void TimedMatchMode::VisitFields(FieldVisitor& v) {
    v.Field("WaitTime", WaitTime);
    v.Field("TheTime", TheTime);
    v.Field("WaitFinished", WaitFinished);
    v.Field("InGameMainHUD", InGameMainHUD);
    v.Field("InGameHUD", InGameHUD);
    v.Field("GameOverHUD", GameOverHUD);
    v.Field("WaitingForPlayersObj", WaitingForPlayersObj);
}

void TimedMatchMode::Start() {
    // TheTime arrives holding the match length, so it must be saved before the field becomes the
    // waiting countdown: 300 and a WaitTime of 10 give OrigiTime 300 and TheTime 10.
    TheMan = FindHub(*this);
    OrigiTime = TheTime;
    TheTime = WaitTime;
}

void TimedMatchMode::Update() {
    GameManager* hub = TheMan.Get();
    if (!hub || !hub->Init) return;
    const MatchView match = ViewMatch(*hub);
    if (!match.local) return;
    Placement(match);
    if (match.isMaster) {
        MasterClock(match);
    } else {
        MemberClock(match);
    }
    if (TheTime > 0.0f) {
        IsGameOver = false;
        WaitingBanner(match);
    } else {
        Show(WaitingForPlayersObj, false);
        // At zero with the master not yet started, the match has not been played, so game over is
        // held back.
        if (MasterWaiting(match)) return;
        MatchOver();
    }
    // The master's clock keeps falling below zero after the end, so the absolute value shows the
    // time since then.
    TimeText = FormatMinSec(std::fabs(TheTime));
    ShowLayers();
}

void TimedMatchMode::Placement(const MatchView& match) {
    if (!shouldsetup) return;
    const GameMode* mode = match.hub->ActiveMode.Get();
    // The mode's world is asked for at the start, but the waiting world stays the active one
    // until the new one has registered: placing before that stood the character on the
    // waiting world's spawn (under SkyCity in BattleRoyale, falling to its death).
    const World* world = match.hub->ActiveWorld.Get();
    if (!mode || !world || world->TheWorld != mode->TheWorld) return;
    PlaceForMatch(*match.local);
    // Cleared only after placing, so a world that is still loading is retried next frame.
    shouldsetup = false;
}

void TimedMatchMode::MasterClock(const MatchView& match) {
    Player& local = *match.local;
    TheTime -= Context().Time().DeltaTime();
    local.MatchTime = TheTime;
    // Only a longer wait is cut: 25 seconds drop to 10, but 8 stay 8.
    if (FullRoomShortensWait() && !local.IsGameStarted && TheTime > kFullRoomWait && RoomClosed())
        TheTime = kFullRoomWait;
    if (TheTime <= 0.0f && !local.IsGameStarted) {
        TheTime = OrigiTime;
        local.IsGameStarted = true;
        shouldsetup = true;
    }
}

void TimedMatchMode::MemberClock(const MatchView& match) {
    if (!match.master) return;
    TheTime = match.master->MatchTime;
    // The local flag makes this happen once per character.
    if (match.master->IsGameStarted && !match.local->IsGameStarted) {
        match.local->IsGameStarted = true;
        shouldsetup = true;
    }
}

void TimedMatchMode::WaitingBanner(const MatchView& match) {
    const bool waiting = MasterWaiting(match);
    Show(WaitingForPlayersObj, waiting);
    if (waiting) {
        const GameMode* mode = match.hub->ActiveMode.Get();
        PlayerCountText = std::to_string(match.hub->ThePlayers.size()) + "/" +
                          std::to_string(mode ? mode->MaxPlayers : 0) + " Players";
    } else {
        PlayerCountText.clear();
    }
}

void TimedMatchMode::MatchOver() {
    IsGameOver = true;
    WaitFinished -= 1.0f;
    // Counts frames, not seconds: starting from 3, the fourth to seventh calls (-1 to -4) freeze
    // the scoreboard.
    if (WaitFinished > -5.0f && WaitFinished < 0.0f) FreezeScoreboard(Object());
}

void TimedMatchMode::ShowLayers() {
    Show(InGameHUD, !IsGameOver);
    Show(InGameMainHUD, !IsGameOver);
    Show(GameOverHUD, IsGameOver);
}

bool TimedMatchMode::RoomClosed() const {
    const NetworkSession* session = SessionOf(Context());
    return session && session->InRoom() && !session->RoomOpen();
}

bool TimedMatchMode::MasterWaiting(const MatchView& match) const {
    return match.master && !match.master->IsGameStarted;
}

void DeathMatchMode::VisitFields(FieldVisitor& v) {
    TimedMatchMode::VisitFields(v);
    v.Field("IgnoreCount", IgnoreCount);
}

void DeathMatchMode::PlaceForMatch(Player& local) {
    local.GameStartSetUp();
}

void TankWarsGameMode::VisitFields(FieldVisitor& v) {
    TimedMatchMode::VisitFields(v);
    v.Field("TheVeh", TheVeh);
}

void TankWarsGameMode::PlaceForMatch(Player& local) {
    // Seats the character in its tank once vehicles exist; until then it starts on foot.
    local.GameStartSetUp();
}

}  // namespace tess
