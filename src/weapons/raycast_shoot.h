#pragma once

#include <string>
#include <string_view>

#include "platform/core/math.h"
#include "weapons/hit_show.h"

namespace tess {

class GameManager;
class Player;
struct RaycastHit;

// Where a shooter keeps its last impact (streamed to the other members).
struct ShotRecord {
    Vector3& HitPos;
    Vector3& HitNormal;
    int& HitType;
};

// What a resolved shot did: its surface, the damage shown (0 shows nothing), the kind of
// number and the character it hurt.
struct ShotOutcome {
    int surface = 0;
    float dealt = 0.0f;
    HitShow::HitShowType kind = HitShow::HitShowType::Simple;
    Player* victim = nullptr;
};

// The central hit resolver of hand guns, vehicle guns and turrets, on the shooter's member:
// damages what was hit, records the impact on the shooter and shows the pooled mark and
// damage number. `humanShooter` is the human player's own character firing.
ShotOutcome ResolveShot(GameManager& hub, const RaycastHit& hit, ShotRecord shooter,
                        std::string_view DeathStyle, bool humanShooter, float Damage,
                        int TheShooterId, const Vector3& HurtPos);

// The damage number's text: the shortest form that reads back as the same float.
std::string DamageNumberText(float dealt);

// Marks a shot that hit nothing: other members then draw a tracer to `missPoint` and no mark.
void RecordMiss(ShotRecord shooter, const Vector3& missPoint);

}  // namespace tess
