#pragma once

namespace tess {

class GameObject;

// The smoke stage shown for a health, by absolute health (not by the share of full health):
// 100 or more 0, from 80 1, from 50 2, above 0 3, else 4.
int DamageStageFor(float health);

// The impact effect of a crash: 1 for vehicles and "Metal", 2 for ragdoll bones, else 0.
int CollisionImpactKind(const GameObject& other, bool otherIsVehicle);

// One member sends explosion damage to a vehicle at most once per 0.2 s: true, and the window
// restarts, when `damageTimestamp` has passed.
bool BlastAllowed(double now, double& damageTimestamp);

}  // namespace tess
