/*
 * Holds what a carried item shares whatever it shoots: its magazine, the gates before a shot, and
 * its poses, sound and camera shake. The shot itself belongs to the ItemShooter on the same
 * object, which Action calls and which calls back into ShouldShoot, Recoil and CheckReload.
 * Bullets is the magazine; the reserve lives in the holder's _Ammo and is reached by AmmoName.
 * ShouldAction tests whether an action may begin, while ShouldShoot tests again and spends the
 * round.
 */
#include "weapons/item.h"

#include <vector>

#include "camera_input_hud/camera_shake.h"
#include "camera_input_hud/the_cam.h"
#include "match/game_manager.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/physics/physics_world.h"
#include "player/player.h"
#include "player/player_audio.h"
#include "weapons/ammo_rules.h"
#include "weapons/item_shooter.h"

namespace tess {

namespace {

constexpr float kMuzzleClearance = 0.2f;
constexpr float kCameraToMuzzleCheck = 2.0f;

// Characters don't count as obstacles, so a target right at the muzzle can still be shot.
bool BelongsToCharacter(const RaycastHit& hit) {
    return hit.object && hit.object->GetComponentInParent<Player>() != nullptr;
}

}  // namespace

void Item::VisitFields(FieldVisitor& v) {
    v.Field("Price", Price);
    v.Field("TheIcon", TheIcon);
    v.Field("TheName", TheName);
    v.Field("IsCollectibleItem", IsCollectibleItem);
    v.Field("IsAmmo", IsAmmo);
    v.Field("Amount", Amount);
    v.Field("IsHands", IsHands);
    v.Field("IsAimable", IsAimable);
    v.Field("RH", RH);
    v.Field("LH", LH);
    v.Field("_EffectMan", _EffectMan);
    v.Field("WhichReload", WhichReload);
    v.Field("AmmoName", AmmoName);
    v.Field("MagSize", MagSize);
    v.Field("Bullets", Bullets);
    v.Field("EffectSound", EffectSound);
    v.Field("AiMinAttackDist", AiMinAttackDist);
    v.Field("AidelayAttackTime", AidelayAttackTime);
    v.Field("Resource", Resource);
}

void Item::Start() {
    Raycheck = LayerMask({"Bones", "Player", "Water"});
    TheMan = GameManager::Instance(Context());
    // A remote copy's painted items take the character's outfit here once outfits exist.
}

GameManager* Item::Hub() {
    // Resolved on demand, so callers work before Start has run or when the hub wasn't there at
    // that time.
    if (!TheMan) TheMan = GameManager::Instance(Context());
    return TheMan.Get();
}

Player* Item::Holder() const {
    // Looked up on each call rather than stored, so the answer follows the item when its parent
    // changes. It is null for an item nobody carries.
    return GetComponentInParent<Player>();
}

ItemShooter* Item::Shooter() const {
    return GetComponent<ItemShooter>();
}

bool Item::IsThrowable() const {
    const ItemShooter* shooter = Shooter();
    return shooter && shooter->IsThrowable();
}

bool Item::FiresFromMuzzle() const {
    const ItemShooter* shooter = Shooter();
    // Not the plain opposite of IsThrowable: an item without a shooter gives false for both.
    return shooter && !shooter->IsThrowable();
}

int* Item::Reserve() const {
    Player* holder = Holder();
    // Points into the holder's own ammunition, so writing through it changes the reserve. Callers
    // must handle null.
    return holder ? ReserveOf(holder->_Ammo, AmmoName) : nullptr;
}

// ---- Magazine and reserve ------------------------------------------------------------------

void Item::StartSetUp(int Count, bool Used) {
    // A given count is kept as it is: a used gun with 3 rounds comes back with 3, and one with 0
    // stays empty. A throwable with a count of 2 keeps 2, but an unused one with 0 is filled from
    // the reserve through SetUp.
    if ((IsThrowable() && Count > 0) || Used) {
        Bullets = Count;
        return;
    }
    if (IsThrowable()) {
        SetUp();
        return;
    }
    // A new gun comes with its own full magazine; the reserve pays for none of it, or every
    // re-issue of a free gun (after a death) would cost a magazine of rounds.
    Bullets = MagSize;
    MoveHolderToward(_EffectMan.RestPos.Get(), true);
}

void Item::SetUp() {
    // Only an empty magazine is filled; with rounds left this does nothing, so the reserve isn't
    // touched.
    if (Bullets > 0) return;
    if (int* reserve = Reserve()) FillMagazine(Bullets, *reserve, MagSize);
    MoveHolderToward(_EffectMan.RestPos.Get(), true);
}

void Item::CheckReload() {
    if (Bullets > 0) return;
    Player* holder = Holder();
    if (!holder) return;
    // Must come before the reserve is read, so that a character other than a human finds rounds
    // there. A human with an empty reserve starts no reload.
    if (holder->ActiveType != Player::Type::Player) RefillNpcAmmo(holder->_Ammo);
    const int* reserve = Reserve();
    if (reserve && *reserve > 0) holder->Reload();
}

// ---- Firing gates --------------------------------------------------------------------------

bool Item::ShouldAction() {
    const Player* holder = Holder();
    if (holder && holder->OnPhone) return false;
    ItemShooter* shooter = Shooter();
    if (!shooter) return false;
    // Throwables need only a unit in hand; the obstacle and can't-shoot tests below concern a
    // muzzle.
    if (shooter->IsThrowable()) return Bullets >= 1;
    GameManager* hub = Hub();
    Transform* muzzle = shooter->MuzzlePoint();
    if ((muzzle && ObstacleFront(*muzzle)) ||
        (hub && hub->_CantShootPart.CantShootTimestamp > Context().Time().Time()))
        return false;
    if (Bullets >= 1) return true;
    // Trying to fire an empty gun starts the reload instead, and this attempt is still refused.
    CheckReload();
    return false;
}

bool Item::ShouldShoot() {
    ItemShooter* shooter = Shooter();
    if (shooter && !shooter->IsThrowable()) {
        GameManager* hub = Hub();
        Transform* muzzle = shooter->MuzzlePoint();
        if ((muzzle && ObstacleFront(*muzzle)) ||
            (hub && hub->_CantShootPart.CantShootTimestamp > Context().Time().Time())) {
            // Clears the shooter's fire-rate stamp, which Gun::Shoot sets before it gets here, so
            // a blocked shot costs neither a round nor waiting time.
            shooter->RefuseShot();
            return false;
        }
    }
    if (Bullets < 1) return false;
    // The only place in this class where a shot takes a round. The test above keeps Bullets from
    // going below 0.
    --Bullets;
    return true;
}

// Casts a short ray from the muzzle and, if that is clear, a second one from the camera helper
// toward the muzzle. Besides the answer it can show the can't-shoot marker, so calling it has a
// visible effect.
bool Item::ObstacleFront(Transform& Muzzle) {
    const PhysicsWorld* physics = Context().Service<PhysicsWorld>();
    if (!physics) return false;
    const std::uint32_t mask = ~LayerMask({"Bones", "Player", "Water"});
    RaycastHit hit;
    bool blocked = physics->Raycast(Muzzle.Position(), Muzzle.Forward(), hit, kMuzzleClearance,
                                    mask, QueryTriggers::Ignore) &&
                   !BelongsToCharacter(hit);
    if (!blocked) {
        // A wall between the camera and the muzzle blocks as well: the shot would leave from
        // behind it.
        GameManager* hub = Hub();
        const TheCam* rig = hub ? hub->Cam.Get() : nullptr;
        if (Transform* helper = rig ? rig->MainCamLookHelper.Get() : nullptr) {
            // The helper is turned first because the ray below uses its Forward.
            helper->LookAt(Muzzle.Position());
            blocked = physics->Raycast(helper->Position(), helper->Forward(), hit,
                                       kCameraToMuzzleCheck, mask, QueryTriggers::Ignore) &&
                      !BelongsToCharacter(hit);
        }
    }
    if (!blocked) return false;
    const Player* holder = Holder();
    if (holder && holder->IsAiming && holder->ActiveType == Player::Type::Player) {
        // hit holds the result of whichever ray blocked, so the marker appears at that obstacle.
        // Only an aiming human gets it.
        if (GameManager* hub = Hub()) hub->ShowCantShoot(hit.point);
    }
    return true;
}

void Item::Action(bool IsMine) {
    // Items that can't be aimed never reach their shooter, even if they have one.
    if (!IsAimable) return;
    if (ItemShooter* shooter = Shooter()) shooter->Shoot(IsMine);
}

// ---- Poses ---------------------------------------------------------------------------------

void Item::Recoil() {
    // Snaps to the peak of the kick; ResetRecoil or ReturnToRest, called frame by frame from
    // Gun::Update, then eases the model back.
    MoveHolderToward(_EffectMan.RecoilPos.Get(), true);
}

void Item::ResetRecoil() {
    MoveHolderToward(_EffectMan.AimPos.Get(), false);
}

void Item::ReturnToRest() {
    MoveHolderToward(_EffectMan.RestPos.Get(), false);
}

void Item::MoveHolderToward(const Transform* pose, bool snap) {
    Transform* holder = _EffectMan.ModelHolder.Get();
    // A missing holder or pose leaves the model as it is, so content may omit any of the poses.
    if (!holder || !pose) return;
    if (snap) {
        holder->SetLocalPosition(pose->LocalPosition());
        holder->SetLocalRotation(pose->LocalRotation());
        return;
    }
    // Easing covers a share of the remaining way: speed 10 at a 0.02 s frame gives 0.2. The clamp
    // caps it at 1, so a 0.25 s frame lands on the pose instead of passing it.
    const float dt = Context().Time().DeltaTime();
    holder->SetLocalPosition(Vector3::Lerp(holder->LocalPosition(), pose->LocalPosition(),
                                           Clamp01(_EffectMan.ResetPosSpeed * dt)));
    holder->SetLocalRotation(Quaternion::Slerp(holder->LocalRotation(), pose->LocalRotation(),
                                               Clamp01(_EffectMan.ResetRotSpeed * dt)));
}

void Item::PlayEffectSound() {
    Player* holder = Holder();
    PlayerAudio* audio = holder ? holder->GetComponentInChildren<PlayerAudio>() : nullptr;
    // Silent when the item has no holder, the holder has no audio component, or no sound is named.
    if (audio && !EffectSound.empty()) audio->PlayEffect(EffectSound, 0.0f);
}

void Item::CamShake() {
    // Only the local player's own shots shake the view.
    const Player* holder = Holder();
    if (holder && holder->IsLocalPlayer())
        ShakeMainCamera(Context(), _EffectMan.ShakeAmount, _EffectMan.ShakeDuration);
}

}  // namespace tess
