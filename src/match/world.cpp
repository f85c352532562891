/*
 * Announces a started world to the hub and moves characters to its spawn or hospital positions.
 * Both moves first collect the slots whose transform still exists, choose among those, and
 * translate the choice back to a slot of the full list. They store that slot in Prev, which the
 * spawn choice reads to avoid using the same position twice running when there are enough of them.
 */
#include "match/world.h"

#include <limits>

#include "platform/core/engine_context.h"
#include "platform/core/fields.h"
#include "platform/core/random.h"
#include "platform/core/transform.h"

namespace tess {
namespace {

float NearestOtherDistance(const Vector3& at, std::span<const Vector3> others) {
    // With no other players the result stays infinite, so a position then passes whatever
    // clearance is asked.
    float best = std::numeric_limits<float>::infinity();
    for (const Vector3& o : others) best = std::min(best, Vector3::Distance(at, o));
    return best;
}

void MoveTo(Transform& character, const Transform& target) {
    character.SetPositionAndRotation(target.Position(), target.Rotation());
}

}  // namespace

int PickRelocationIndex(std::span<const Vector3> positions, std::span<const Vector3> otherPlayers,
                        int prev, Random& rng) {
    const int count = static_cast<int>(positions.size());
    if (count == 0) return -1;
    // With so few positions neither the previous index nor the clearance is considered.
    if (count <= 3) return rng.Range(0, count);
    const auto isFree = [&](int index) {
        return index != prev && NearestOtherDistance(positions[static_cast<std::size_t>(index)],
                                                     otherPlayers) >= kRelocateClearance;
    };
    for (int attempt = 0; attempt < kRelocateTries; ++attempt) {
        const int index = rng.Range(0, count);
        if (isFree(index)) return index;
    }
    // Distances are never below zero, so the first index other than prev beats -1. The strict
    // comparison keeps the lower index on a tie: 4, 7, 7 selects the first 7.
    int best = -1;
    float bestDistance = -1.0f;
    for (int index = 0; index < count; ++index) {
        if (index == prev) continue;
        const float d =
            NearestOtherDistance(positions[static_cast<std::size_t>(index)], otherPlayers);
        if (d > bestDistance) {
            bestDistance = d;
            best = index;
        }
    }
    return best;
}

void World::VisitFields(FieldVisitor& v) {
    v.Field("TheWorld", TheWorld);
    v.Field("SpawnPos", SpawnPos);
    v.Field("HospitalPos", HospitalPos);
    v.Field("Prev", Prev);
}

void World::Start() {
    RegisterWithHub();
}

void World::RegisterWithHub() {
    // The hub lives on the object tagged "GameController" of the match scene.
    GameObject* hub = Context().FindWithTag("GameController");
    if (!hub) return;
    if (auto* listener = hub->GetComponent<WorldListener>()) listener->OnWorldStarted(*this);
}

Transform* World::RandRelocatePlayer(Transform& character, std::span<const Vector3> otherPlayers,
                                     Transform* hips) {
    // Destroyed spawn objects drop out; indices keep referring to SpawnPos.
    std::vector<Vector3> positions;
    // Runs parallel to positions: with slot 1 of five destroyed it holds 0, 2, 3, 4, so a pick of
    // 1 means slot 2.
    std::vector<int> indices;
    for (std::size_t i = 0; i < SpawnPos.size(); ++i) {
        if (Transform* t = SpawnPos[i].Get()) {
            positions.push_back(t->Position());
            indices.push_back(static_cast<int>(i));
        }
    }
    // Stays -1 when the previous slot is gone, and then no position is excluded.
    int prevLive = -1;
    for (std::size_t n = 0; n < indices.size(); ++n) {
        if (indices[n] == Prev) prevLive = static_cast<int>(n);
    }
    const int pick = PickRelocationIndex(positions, otherPlayers, prevLive, Context().Rng());
    if (pick < 0) return nullptr;
    Prev = indices[static_cast<std::size_t>(pick)];
    // Get cannot be null here, as the index was collected from a live transform just above.
    Transform& target = *SpawnPos[static_cast<std::size_t>(Prev)].Get();
    // Hips that have a parent are left alone.
    if (hips && hips->Parent() == nullptr) hips->SetPosition(target.Position());
    MoveTo(character, target);
    return &target;
}

Transform* World::RelocateToHospital(Transform& character, Transform* hips) {
    std::vector<int> live;
    for (std::size_t i = 0; i < HospitalPos.size(); ++i) {
        if (HospitalPos[i]) live.push_back(static_cast<int>(i));
    }
    if (live.empty()) return nullptr;
    // Drawn among the live slots, then translated to an index into HospitalPos.
    Prev = live[static_cast<std::size_t>(Context().Rng().Range(0, static_cast<int>(live.size())))];
    Transform& target = *HospitalPos[static_cast<std::size_t>(Prev)].Get();
    // The character first, so hips that hang under it still end at the position.
    MoveTo(character, target);
    if (hips) hips->SetPosition(target.Position());
    return &target;
}

}  // namespace tess
