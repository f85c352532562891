/*
 * An owner writes its transform into _NetworkTrans, while a copy eases its own transform toward
 * that same field, so IsMine decides the direction in which the data flows.
 */
#include "player/network_trans_man.h"

#include "platform/core/game_object.h"
#include "player/player.h"

namespace tess {

TransPose FollowNetworkTrans(const TransPose& current, const NetworkTrans& target,
                             float deltaTime) {
    const Quaternion targetRotation = Quaternion::Euler(target.Rot);
    if (Vector3::Distance(current.Position, target.Pos) > kNetworkTransSnapDistance)
        return {target.Pos, targetRotation};
    // The clamp stops a long frame from overshooting the target: at 0.1 s, across is 0.5 and
    // upDown is capped at 1, so the height arrives at once.
    const float across = Clamp01(5.0f * deltaTime);
    const float upDown = Clamp01(20.0f * deltaTime);
    Vector3 position = current.Position;
    position.x = Lerp(position.x, target.Pos.x, across);
    position.z = Lerp(position.z, target.Pos.z, across);
    position.y = Lerp(position.y, target.Pos.y, upDown);
    return {position,
            Quaternion::Slerp(current.Rotation, targetRotation, Clamp01(5.0f * deltaTime))};
}

void Player::NetworkTransMan() {
    // Owners and copies both stop here while seated, so _NetworkTrans is neither recorded nor
    // followed.
    if (InVehicleOrTurret()) return;
    Transform& self = GetTransform();
    if (IsMine) {
        _NetworkTrans.Pos = self.Position();
        _NetworkTrans.Rot = self.EulerAngles();
        return;
    }
    const TransPose next =
        FollowNetworkTrans({self.Position(), self.Rotation()}, _NetworkTrans, DeltaTime());
    self.SetPositionAndRotation(next.Position, next.Rotation);
}

void Player::GhostMuzzleMan() {
    Transform* ghost = _GhostMuzzleHelper.GhostMuzzle.Get();
    const Transform* muzzle = HeldGunMuzzle();
    if (ghost && muzzle) ghost->SetPositionAndRotation(muzzle->Position(), muzzle->Rotation());
}

}  // namespace tess
