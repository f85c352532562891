/*
 * Waits until the match manager reports Init, places one networked pickup at this point and then
 * switches the point off. Start runs the wait as a routine, so the frame is not held up.
 */
#include "weapons/item_spawner.h"

#include "match/game_manager.h"
#include "match/game_services.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "weapons/collectible.h"
#include "weapons/item.h"

namespace tess {

namespace {

constexpr float kRetry = 1.0f;

}  // namespace

void ItemSpawner::VisitFields(FieldVisitor& v) {
    v.Field("TheCollectible", TheCollectible);
    v.Field("TheItem", TheItem);
}

void ItemSpawner::Start() {
    if (!TheCollectible.empty()) StartRoutine(SetUp());
}

Routine ItemSpawner::SetUp() {
    for (;;) {
        const GameManager* hub = GameManager::Instance(Context());
        // The manager may not exist yet either, so it is looked up on each try, one second apart.
        if (hub && hub->Init) break;
        co_await WaitSeconds{kRetry};
    }
    Spawn();
    Object().SetActive(false);
}

void ItemSpawner::Spawn() {
    NetworkSession* session = SessionOf(Context());
    const GameManager* hub = GameManager::Instance(Context());
    // Every other client stops here and still hides its point, so the pickup is created once.
    if (!session || !session->IsMasterClient() || !hub) return;
    const Transform& at = GetTransform();
    GameObject* object =
        session->InstantiateRoomObject(TheCollectible, at.Position(), at.Rotation());
    Collectible* pickup = object ? object->GetComponent<Collectible>() : nullptr;
    if (!pickup) return;
    for (const Ref<Item>& entry : hub->ItemPref) {
        // The first entry with the name wins; without a match WhichItem stays as the template had
        // it.
        if (entry && entry->TheName == TheItem) {
            pickup->WhichItem = entry;
            break;
        }
    }
}

}  // namespace tess
