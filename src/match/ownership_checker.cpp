/*
 * Each frame, destroys its object once the object's network view is owned here, through the
 * session if there is one, else through the context.
 */
#include "match/ownership_checker.h"

#include "match/game_services.h"
#include "platform/core/game_object.h"
#include "platform/network/network_view.h"

namespace tess {

void OwnershipChecker::Update() {
    const NetworkView* view = GetComponent<NetworkView>();
    // A pending destroy ends the call, so later frames do not request it again.
    if (!view || !view->IsMine() || Object().DestroyPending()) return;
    if (NetworkSession* session = SessionOf(Context())) {
        session->Destroy(Object());
    } else {
        Context().Destroy(Object());
    }
}

}  // namespace tess
