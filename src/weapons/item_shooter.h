#pragma once

#include "platform/core/behaviour.h"

namespace tess {

class Transform;

// What an aimable item does when it acts: the gun, the rocket launcher and the throwables
// implement it beside the item's Item. The item hands its Action to the first one on its
// object.
class ItemShooter : public Behaviour {
public:
    virtual void Shoot(bool IsMine) = 0;
    // Guns and launchers fire from a muzzle and have a magazine; throwables are carried by
    // the count.
    virtual bool IsThrowable() const { return false; }
    virtual Transform* MuzzlePoint() const { return nullptr; }
    // A blocked shot may be tried again next frame.
    virtual void RefuseShot() {}
};

}  // namespace tess
