/*
 * Keeps one slot per callback object, told apart by address; adding an object again replaces its
 * token and moves it to the end.
 */
#include "platform/network/network_callbacks.h"

#include <algorithm>

namespace tess {

void NetworkCallbackList::Add(NetworkCallbacks& callbacks, std::weak_ptr<void> life) {
    Remove(callbacks);
    // Read before the move empties `life`. With an empty token the slot is unowned and Prune()
    // leaves it alone.
    const bool owned = !life.expired();
    slots_.push_back({&callbacks, std::move(life), owned});
}

void NetworkCallbackList::Remove(const NetworkCallbacks& callbacks) {
    std::erase_if(slots_, [&](const Slot& s) { return s.callbacks == &callbacks; });
}

bool NetworkCallbackList::Contains(const NetworkCallbacks& callbacks) const {
    return std::any_of(slots_.begin(), slots_.end(),
                       [&](const Slot& s) { return s.callbacks == &callbacks; });
}

void NetworkCallbackList::Prune() {
    std::erase_if(slots_, [](const Slot& s) { return s.owned && s.life.expired(); });
}

}  // namespace tess
