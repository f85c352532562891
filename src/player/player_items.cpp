// The character's held items: adding, selecting, removing and dropping them, reloading, and
// the rebuilding of a remote copy's slots from its streamed slot list.
#include <algorithm>
#include <string_view>
#include <vector>

#include "match/game_manager.h"
#include "match/game_services.h"
#include "platform/animation/animator.h"
#include "platform/content/content_library.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "player/ik_control.h"
#include "player/model.h"
#include "player/player.h"
#include "weapons/ammo_rules.h"
#include "weapons/collectible.h"
#include "weapons/item.h"
#include "weapons/item_lib.h"
#include "weapons/item_shooter.h"
#include "weapons/normal_inventory.h"
#include "weapons/throwable.h"

namespace tess {

namespace {

// Distance along the character's forward direction at which RemoveItem puts the pickup.
constexpr float kDropDistance = 2.0f;
// Animator layer that SelectItem reads: a weight other than 0 there counts as a reload in
// progress.
constexpr int kReloadLayer = 2;

// The catalogue entry of that name and its index, or none.
const Item* FindCatalogueEntry(const GameManager* hub, const std::string& name, int& index) {
    // `index` is written on a match and left alone otherwise, so callers set it to 0 first and
    // test the returned pointer. With two entries of one name, the lower index wins.
    const ItemLib* lib = hub ? hub->TheItemLib.Get() : nullptr;
    if (!lib) return nullptr;
    for (std::size_t i = 0; i < lib->TheItems.size(); ++i) {
        const Item* entry = lib->TheItems[i].Get();
        if (entry && entry->TheName == name) {
            index = static_cast<int>(i);
            return entry;
        }
    }
    return nullptr;
}

// Null when the hub, its inventory object or the component on it is absent; callers test the
// result before use.
NormalInventory* NormalInventoryOf(const GameManager* hub) {
    GameObject* object = hub ? hub->TheNormalInventory.Get() : nullptr;
    return object ? object->GetComponent<NormalInventory>() : nullptr;
}

// The names of a slot list: one per comma, the empty text after the last comma included.
std::vector<std::string_view> SplitSlotList(std::string_view list) {
    // The views point into `list`, so its text must outlive them and stay unchanged while they are
    // read. "a,b," gives "a", "b" and "", and an empty list gives one empty name, so the result
    // has at least one element.
    std::vector<std::string_view> names;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        if (comma == std::string_view::npos) {
            names.push_back(list.substr(start));
            return names;
        }
        names.push_back(list.substr(start, comma - start));
        start = comma + 1;
    }
}

}  // namespace

// ---- Lookups -------------------------------------------------------------------------------

Item* Player::SlotItem(int slot) const {
    // Null stands both for an index out of range and for an empty slot, so callers need a single
    // test.
    if (slot < 0 || slot >= static_cast<int>(TheItems.size())) return nullptr;
    return TheItems[static_cast<std::size_t>(slot)].Get();
}

int* Player::AmmoReserve(std::string_view AmmoName) {
    return ReserveOf(_Ammo, AmmoName);
}

std::string Player::SlotItemName(std::size_t slot) const {
    const Item* item = SlotItem(static_cast<int>(slot));
    return item ? item->TheName : std::string();
}

// Searches the hub's ItemPref list, while FindCatalogueEntry searches TheItemLib. The two are
// separate lists, and a name has to be in the one that the calling path uses.
Item* Player::GetActualItem(const std::string& TheName) const {
    const GameManager* hub = TheMan.Get();
    if (!hub) return nullptr;
    for (const Ref<Item>& entry : hub->ItemPref) {
        if (entry && entry->TheName == TheName) return entry.Get();
    }
    return nullptr;
}

// The new object hangs under the item holder, or under the character itself when there is no
// holder. It is not entered in TheItems, so selecting and removing slots does not touch it.
GameObject* Player::GetItem(const std::string& TheName) {
    const Item* entry = GetActualItem(TheName);
    if (!entry || entry->Resource.empty()) return nullptr;
    Transform* holder = ItemHolder ? ItemHolder.Get() : &GetTransform();
    return Instantiate(Context(), entry->Resource, holder->Position(), holder->Rotation(), holder);
}

// Returns 0 both for a match in slot 0 and for no match. A caller that must tell them apart tests
// for a result above 0, as AddToItems does, or asks SameItemTypeInInventory first.
int Player::GetItemInt(const std::string& Name) const {
    for (std::size_t slot = 0; slot < TheItems.size(); ++slot) {
        const Item* item = TheItems[slot].Get();
        if (item && item->TheName == Name) return static_cast<int>(slot);
    }
    return 0;
}

bool Player::SameItemTypeInInventory(const Item& Which) const {
    return std::any_of(TheItems.begin(), TheItems.end(), [&](const Ref<Item>& slot) {
        return slot && slot->TheName == Which.TheName;
    });
}

int Player::SameItemTypeInInventoryInt(const Item& Which) const {
    return GetItemInt(Which.TheName);
}

// The hands are an Item too and can be the active one, so a non-null active item is not enough to
// count as holding something.
bool Player::HoldsItem() const {
    const Item* item = TheActiveItem.Get();
    return item && !item->IsHands;
}

bool Player::HoldsAimableItem() const {
    const Item* item = TheActiveItem.Get();
    return item && item->IsAimable;
}

bool Player::HoldsThrowable() const {
    const Item* item = TheActiveItem.Get();
    return item && item->IsThrowable();
}

// Null when nothing is held, when the held item does not fire from a muzzle, or when it has no
// shooter part.
Transform* Player::HeldGunMuzzle() const {
    const Item* item = TheActiveItem.Get();
    const ItemShooter* shooter = item && item->FiresFromMuzzle() ? item->Shooter() : nullptr;
    return shooter ? shooter->MuzzlePoint() : nullptr;
}

// ---- Using the held item -------------------------------------------------------------------

bool Player::ItemShouldAction() const {
    Item* item = TheActiveItem.Get();
    return item && item->ShouldAction();
}

void Player::ItemAction(bool IsMine_) {
    if (Item* item = TheActiveItem.Get()) item->Action(IsMine_);
}

// Runs the held item's action with IsMine_ false, whoever owns this character.
void Player::ReplayItemAction() {
    ItemAction(false);
}

// ---- Adding --------------------------------------------------------------------------------

void Player::TakePickup(Collectible* TheCollectible) {
    // A null pickup is normal: AddItem and the slot rebuild add items without one.
    if (TheCollectible) TheCollectible->DestroyG();
}

// Returns null with TheItems unchanged when the entry has no resource or the spawned object has no
// Item. A slot of 0 or more must already exist, because it is indexed here without a range check.
Item* Player::AddItemCopy(const Item& entry, int /*catalogueIndex*/, int slot) {
    if (entry.Resource.empty()) return nullptr;
    Transform* holder = ItemHolder ? ItemHolder.Get() : &GetTransform();
    GameObject* object =
        Instantiate(Context(), entry.Resource, holder->Position(), holder->Rotation(), holder);
    Item* item = object ? object->GetComponent<Item>() : nullptr;
    if (!item) {
        // Without an Item component no slot would refer to this object, and it would stay attached
        // to the holder.
        if (object) Context().Destroy(*object);
        return nullptr;
    }
    item->Resource = entry.Resource;
    // The copy starts hidden; SelectItem shows it when its slot is chosen.
    object->SetActive(false);
    // A negative slot appends, which the growing inventory uses. Otherwise the copy goes into
    // exactly the slot given, which keeps the other indices as they are.
    if (slot < 0) {
        TheItems.emplace_back(item);
    } else {
        TheItems[static_cast<std::size_t>(slot)] = item;
    }
    // A human character's painted items take their paint ("CustItem" + the catalogue index)
    // here once outfits exist.
    return item;
}

// Tries four outcomes in order: ammo goes to a reserve, the normal inventory stacks or appends,
// the fixed slots take the first empty one from slot 1, and failing these the held item is
// dropped. AmountCount matters only for ammo that comes without a pickup.
void Player::AddToItems(const std::string& TheName, Collectible* TheCollectible, bool IsAmmo,
                        int AmountCount) {
    GameManager* hub = TheMan.Get();
    const bool human = ActiveType == Type::Player;
    // Read before TakePickup, which calls DestroyG on the pickup; StartSetUp needs both values
    // after that.
    const int pickupCount = TheCollectible ? TheCollectible->RemainingCount : 0;
    const bool pickupUsed = TheCollectible && TheCollectible->Used;

    if (IsAmmo) {
        if (!GetActualItem(TheName)) return;
        if (TheCollectible) {
            const Item* kind = TheCollectible->WhichItem.Get();
            int* reserve = kind ? AmmoReserve(kind->TheName) : nullptr;
            // The pickup's own item decides the reserve and the amount, and AmountCount is not
            // used. A reserve of 60 and an Amount of 30 give 90; a negative Amount adds nothing.
            if (reserve) *reserve += std::max(kind->Amount, 0);
            TakePickup(TheCollectible);
        } else if (int* reserve = AmmoReserve(TheName)) {
            *reserve += AmountCount;
        }
        return;
    }

    int index = 0;
    const Item* entry = FindCatalogueEntry(hub, TheName, index);
    if (hub && hub->IsNormalInventory && entry) {
        // Taken before the IsMine test, so this step also runs on a remote copy that is given a
        // pickup.
        TakePickup(TheCollectible);
        if (IsMine) {
            const int held = GetItemInt(TheName);
            // GetItemInt gives 0 for a missing item as well as for slot 0, so only a result above
            // 0 counts as already held.
            Item* same = held > 0 ? SlotItem(held) : nullptr;
            if (entry->IsThrowable() && same) {
                // Throwables of one name share a slot: 2 held plus 1 in the entry leaves 3 in the
                // same item.
                same->Bullets += entry->Bullets;
                return;
            }
            const NormalInventory* inventory = NormalInventoryOf(hub);
            if (human && inventory && !inventory->CanAdd(TheName) && same) {
                // A second copy that the inventory refuses becomes one magazine of ammo. The
                // nested call has no pickup, so it takes the AmountCount path: a MagSize of 30
                // adds 30 to the reserve of that ammo name.
                AddToItems(same->AmmoName, nullptr, true, same->MagSize);
                return;
            }
        }
        Item* item = AddItemCopy(*entry, index, -1);
        // A remote copy needs only the object in its slot; the inventory button and the starting
        // ammo are set up by the owner.
        if (!item || !IsMine) return;
        if (human) {
            if (NormalInventory* inventory = NormalInventoryOf(hub)) inventory->AddBtn(*item);
        }
        item->StartSetUp(pickupCount, pickupUsed);
        return;
    }

    // The search starts at slot 1, so slot 0 is not filled here. DropFirstItem and RebuildSlots
    // leave slot 0 out in the same way.
    for (std::size_t slot = 1; slot < TheItems.size(); ++slot) {
        if (TheItems[slot]) continue;
        if (!entry) break;
        TakePickup(TheCollectible);
        Item* item = AddItemCopy(*entry, index, static_cast<int>(slot));
        if (!item || !IsMine) return;
        item->StartSetUp(pickupCount, pickupUsed);
        // Selection goes through the hub's button for the new slot, and only for a human character
        // on its owner's member.
        if (human && hub && !hub->IsNormalInventory) hub->PressBtn(static_cast<int>(slot));
        return;
    }

    // Nothing was added: the held item makes room by being dropped.
    if (ActiveItem != 0 && SlotItem(ActiveItem)) {
        // The item's own bullets go with the drop as its remaining count. Nothing here tries the
        // add again, and TheCollectible is left where it is.
        RemoveItem(ActiveItem, true, true, SlotItem(ActiveItem)->Bullets, true);
    }
}

void Player::AddItem(const std::string& name, bool isAmmo, int count) {
    AddToItems(name, nullptr, isAmmo, count);
}

// ---- Selecting -----------------------------------------------------------------------------

void Player::SelectItem(int Which) {
    // The rebuild can add and remove slots, so it comes before the range check on Which.
    if (!IsMine) ClientItemMan();
    if (Which < 0 || Which >= static_cast<int>(TheItems.size())) return;
    ActiveItem = Which;
    Item* selected = SlotItem(Which);
    for (std::size_t slot = 0; slot < TheItems.size(); ++slot) {
        Item* item = TheItems[slot].Get();
        if (!item) continue;
        // For an empty slot `selected` is null, so no item matches and all of them are hidden.
        const bool shown = item == selected;
        if (item->Object().ActiveSelf() != shown) item->Object().SetActive(shown);
    }
    // An empty slot holds nothing: nothing may be fired from the item selected before.
    TheActiveItem = selected;
    if (!selected) return;
    GameManager* hub = TheMan.Get();
    if (IsLocalPlayer() && hub) hub->ActivateBtn(Which);
    const Animator* anim = Anim.Get();
    // The layer count is tested first because a model's animator may have fewer than three layers.
    // While a reload is running the item keeps its present parent.
    const bool reloading =
        anim && anim->LayerCount() > kReloadLayer && anim->GetLayerWeight(kReloadLayer) != 0.0f;
    if (!reloading && ActiveModel) PlaceHeldItem(ActiveModel->WeaponTrans.Get());
    if (InVehicleOrTurret() && VehicleAnimationTimestamp <= Now()) {
        // The hands follow the seat (its hand goals) here once seats exist.
        return;
    }
    IKControl* ik = ActiveModel ? ActiveModel->GetComponent<IKControl>() : nullptr;
    if (!ik) return;
    if (selected->IsAimable) {
        ik->RH = selected->RH;
        ik->LH = selected->LH;
    } else {
        // Without this the hands would keep reaching for the goals of the item selected before.
        ik->ClearHands();
    }
}

void Player::PlaceHeldItem(Transform* point) {
    Item* item = TheActiveItem.Get();
    if (!item || !point) return;
    Transform& t = item->GetTransform();
    // An item already under this point keeps its local position and rotation, so repeated calls do
    // not reset them.
    if (t.Parent() == point) return;
    // The parent is set first, because the zero position and identity rotation that follow are
    // relative to it and put the item exactly on the point.
    t.SetParent(point, false);
    t.SetLocalPosition(Vector3::Zero());
    t.SetLocalRotation(Quaternion::Identity());
}

void Player::ApplyItemHandGoals() {
    const Item* item = TheActiveItem.Get();
    IKControl* ik = ActiveModel ? ActiveModel->GetComponent<IKControl>() : nullptr;
    // A left-hand goal that is already set is taken as goals in place and is not overwritten; this
    // only fills them in when they are absent.
    if (!item || !ik || ik->LH || !Object().ActiveInHierarchy()) return;
    ik->RH = item->RH;
    ik->LH = item->LH;
}

void Player::PressItemButton(int Which) {
    if (GameManager* hub = TheMan.Get()) hub->PressBtn(Which);
}

// ---- Removing and dropping -----------------------------------------------------------------

void Player::RemoveItem(int Which, bool CreateCollectible_, bool IsUsed, int Remaining,
                        bool AutoDestruct) {
    // Destroys the item and empties its slot, then either erases the slot or keeps it, selects
    // slot 0, and last sends the drop. Erasing moves later slots down by one, so the item in slot
    // 3 becomes slot 2, and indices saved before the call may no longer fit.
    if (Which < 0 || Which >= static_cast<int>(TheItems.size())) return;
    Item* item = SlotItem(Which);
    // Copied before the item is destroyed, since the pickup is made from the name at the end. An
    // empty slot gives an empty name and so no pickup.
    const std::string name = item ? item->TheName : std::string();
    if (item) Context().Destroy(item->Object());
    TheItems[static_cast<std::size_t>(Which)].Reset();
    GameManager* hub = TheMan.Get();
    const auto slot = TheItems.begin() + Which;
    if (ActiveType != Type::Player) {
        TheItems.erase(slot);
        // On a remote copy this re-enters SelectItem, which calls ClientItemMan; the
        // rebuildingItems_ flag keeps a running rebuild from starting again.
        SelectItem(0);
    } else {
        // With fixed slots the empty one stays, so the buttons and the streamed list keep their
        // numbering and AddToItems can fill it again.
        if (hub && hub->IsNormalInventory) TheItems.erase(slot);
        if (IsLocalPlayer() && hub) hub->PressBtn(0);
    }
    // RebuildSlots passes true for the pickup but runs on remote copies, so it ends here and the
    // owner's drop is the one that counts.
    if (!CreateCollectible_ || !IsMine || name.empty()) return;
    // Sent on this character's own view: members take drops only from the owner of the
    // character they fall from, and the master client makes the pickup whichever it is.
    const Transform& self = GetTransform();
    CreateCollectible(name, self.Position() + self.Forward() * kDropDistance, IsUsed, Remaining,
                      AutoDestruct);
}

// Unlike RemoveItem, this keeps the empty slot for each kind of character and makes no pickup.
void Player::DestroyItem(int Which) {
    Item* item = SlotItem(Which);
    if (!item) return;
    Context().Destroy(item->Object());
    TheItems[static_cast<std::size_t>(Which)].Reset();
    PressItemButton(0);
}

bool Player::DropFirstItem() {
    for (std::size_t slot = 1; slot < TheItems.size(); ++slot) {
        const Item* item = TheItems[slot].Get();
        if (!item) continue;
        // RemoveItem may erase the slot and shift the rest, so the loop stops after one drop.
        // Calling this until it returns false empties the slots from 1 up.
        RemoveItem(static_cast<int>(slot), true, true, item->Bullets, true);
        return true;
    }
    return false;
}

void Player::MasterCreateCollectible(const std::string& Name, const Vector3& Pos, bool IsUsed,
                                     int Remaining, bool AutoDestruct) {
    const NetworkSession* session = SessionOf(Context());
    // The message is sent to the whole room, and this test lets a single member create the pickup;
    // without it each member would spawn one.
    if (!session || !session->IsMasterClient()) return;
    SpawnDroppedCollectible(Name, Pos, IsUsed, Remaining, AutoDestruct);
}

void Player::SpawnDroppedCollectible(const std::string& Name, const Vector3& Pos, bool IsUsed,
                                     int Remaining, bool AutoDestruct) {
    NetworkSession* session = SessionOf(Context());
    // A name that ItemPref does not have creates nothing.
    Item* item = GetActualItem(Name);
    if (!session || !item) return;
    GameObject* object = session->InstantiateRoomObject("Collectible", Pos, Quaternion::Identity());
    Collectible* pickup = object ? object->GetComponent<Collectible>() : nullptr;
    if (!pickup) return;
    pickup->WhichItem = item;
    pickup->Used = IsUsed;
    pickup->RemainingCount = std::max(Remaining, 0);
    pickup->AutoDestruct = AutoDestruct;
}

// ---- Reloading -----------------------------------------------------------------------------

void Player::Reload() {
    const Item* item = TheActiveItem.Get();
    if (!item) return;
    // A driver steers; passengers and characters on foot reload.
    if (TheVehicle && WhichSeat == 0) return;
    // A kind of 0 starts no reload: neither FinishedReload here nor a refill follows from it.
    WhichReload = static_cast<float>(item->WhichReload);
    // Without a model no reload animation reports its end.
    if (WhichReload != 0.0f && !Anim) FinishedReload();
}

void Player::FinishedReload() {
    // Only the owner refills the item and clears WhichReload; on a remote copy this call changes
    // nothing.
    if (!IsMine) return;
    if (Item* item = TheActiveItem.Get()) item->SetUp();
    WhichReload = 0.0f;
}

// ---- Remote copies -------------------------------------------------------------------------

void Player::ClientItemMan() {
    // Removing a slot during the rebuild can call SelectItem, which calls this again. The flag
    // ends that inner call, which would otherwise change TheItems under the running loop.
    if (IsMine || rebuildingItems_) return;
    rebuildingItems_ = true;
    RebuildSlots();
    rebuildingItems_ = false;
}

void Player::RebuildSlots() {
    // Painted items take the streamed paint here once outfits exist.
    const std::vector<std::string_view> names = SplitSlotList(ActiveItemName);
    const GameManager* hub = TheMan.Get();
    if (hub && hub->IsNormalInventory) {
        // The text after the last comma makes one name more than there are slots: "a,b,c," splits
        // into 4 names for 3 slots. Matching counts end the rebuild.
        if (names.size() == TheItems.size() + 1) return;
        // Removes from the back, so the remaining indices hold, and slot 0 stays. The loop ends
        // because RemoveItem erases the slot when the hub uses the normal inventory.
        while (TheItems.size() > 1)
            RemoveItem(static_cast<int>(TheItems.size()) - 1, false, false, 0, false);
        for (std::size_t i = 1; i < names.size(); ++i) {
            if (!names[i].empty()) AddToItems(std::string(names[i]), nullptr, false, 0);
        }
        return;
    }
    // `i + 1` leaves out the text after the last comma: for "a,b,c," the loop visits slots 1 and
    // 2. The second bound keeps a longer list from reaching past the slots this copy has.
    for (std::size_t i = 1; i + 1 < names.size() && i < TheItems.size(); ++i) {
        const std::string name(names[i]);
        const Item* item = TheItems[i].Get();
        if (name.empty()) {
            if (item) RemoveItem(static_cast<int>(i), true, true, item->Bullets, true);
        } else if (!item) {
            // Into this very slot: the first empty one may be another, and the copy would
            // then swap the item back and forth between two slots every frame.
            int index = 0;
            if (const Item* entry = FindCatalogueEntry(hub, name, index))
                AddItemCopy(*entry, index, static_cast<int>(i));
        } else if (item->TheName != name) {
            // The old item is only removed in this pass. Where the slot is kept, the next rebuild
            // finds it empty and puts the named item in.
            RemoveItem(static_cast<int>(i), true, true, item->Bullets, true);
        }
    }
}

}  // namespace tess
