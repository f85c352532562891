#pragma once

#include <cstdint>
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"
#include "weapons/effect_man.h"

namespace tess {

class GameManager;
class ItemShooter;
class Player;
class Transform;

// A held item: empty hands, a melee weapon, a gun, a launcher, a throwable, ammunition or a
// tool. Its template values come with the item's content; the magazine (`Bullets`) belongs
// to the object and is lost with it.
class Item final : public Behaviour {
public:
    void VisitFields(FieldVisitor& v) override;
    void Start() override;

    // First fill when the item is added: a picked-up or counted item keeps its count, a new
    // gun starts with a full magazine that is not drawn from the reserve.
    void StartSetUp(int Count, bool Used);
    // Reserve to magazine, then the model holder to its rest pose.
    void SetUp();
    // After every shot and when an empty gun is asked to act: starts a reload when the
    // magazine is empty and the reserve holds rounds.
    void CheckReload();

    // Firing gates on the owner.
    bool ShouldAction();
    bool ShouldShoot();
    bool ObstacleFront(Transform& Muzzle);
    void Action(bool IsMine);

    // Poses of the model holder.
    void Recoil();
    void ResetRecoil();
    void ReturnToRest();
    void CamShake();
    // The firing sound (EffectSound) from the holder's own audio source.
    void PlayEffectSound();

    // The character holding this item (its copy under the character), or none.
    Player* Holder() const;
    ItemShooter* Shooter() const;
    bool IsThrowable() const;
    // A gun or a launcher: fires from a muzzle and reloads from a reserve.
    bool FiresFromMuzzle() const;
    // The reserve of the holder that feeds the magazine, or none.
    int* Reserve() const;

    int Price = 1000;
    std::string TheIcon;
    std::string TheName;
    bool IsCollectibleItem = false;
    bool IsAmmo = false;
    int Amount = 0;
    bool IsHands = false;
    bool IsAimable = false;
    Ref<Transform> RH;
    Ref<Transform> LH;
    EffectMan _EffectMan;
    int WhichReload = 0;
    std::string AmmoName;
    int MagSize = 30;
    int Bullets = 0;
    Ref<GameManager> TheMan;
    std::string EffectSound;
    std::uint32_t Raycheck = 0;
    float AiMinAttackDist = 2.0f;
    float AidelayAttackTime = 0.0f;
    // The template this item was made from, so that copies and display models can be made.
    std::string Resource;

private:
    GameManager* Hub();
    void MoveHolderToward(const Transform* pose, bool snap);
};

}  // namespace tess
