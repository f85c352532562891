#pragma once

#include <span>
#include <vector>

#include "match/world_type.h"
#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/math.h"

namespace tess {

class Random;
class Transform;
class World;

// Implemented by the match hub: told when a world scene's World starts, so that it
// becomes the active world (the last one to start wins). The World finds it on the
// object tagged "GameController".
class WorldListener {
public:
    virtual ~WorldListener() = default;
    virtual void OnWorldStarted(World& world) = 0;
};

// Other players closer than this to a spawn position make it unfit for relocation.
inline constexpr float kRelocateClearance = 10.0f;
// Random picks tried before relocation falls back to the position farthest from others.
inline constexpr int kRelocateTries = 32;

// The relocation choice as a pure function. With three positions or fewer: any index at
// random, the previous one included. With more: a random index other than `prev` with no
// position of `otherPlayers` closer than kRelocateClearance; when kRelocateTries random
// picks find none (every other position is crowded), the index other than `prev` whose
// nearest other player is farthest away (the lowest such index on a tie). -1 when there
// are no positions.
int PickRelocationIndex(std::span<const Vector3> positions, std::span<const Vector3> otherPlayers,
                        int prev, Random& rng);

// One per world scene: its identity, where players spawn and where hospitals discharge.
class World final : public Behaviour {
public:
    void VisitFields(FieldVisitor& v) override;
    void Start() override;

    // Moves `character` to a free spawn position (see PickRelocationIndex), turned to the
    // position's rotation, and stores the index in Prev. `otherPlayers` are the positions of
    // the other characters of type Player (pedestrians, cops and the character itself left
    // out). Detached ragdoll hips (no parent) are moved along. Returns the spawn transform
    // used, so the caller can realign the camera for the local character; null when the
    // world has no usable spawn position (nothing moves).
    Transform* RandRelocatePlayer(Transform& character, std::span<const Vector3> otherPlayers,
                                  Transform* hips = nullptr);
    // Moves `character` (then its hips, when given) to a random hospital position, turned to
    // its rotation, and stores the index in Prev. Null, and nothing moves, without one.
    Transform* RelocateToHospital(Transform& character, Transform* hips = nullptr);

    WorldType TheWorld = WorldType::None;
    std::vector<Ref<Transform>> SpawnPos;
    std::vector<Ref<Transform>> HospitalPos;
    int Prev = 0;

private:
    void RegisterWithHub();
};

}  // namespace tess
