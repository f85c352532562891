/*
 * Polls the match hub each frame and hides its own object once Init is set.
 */
#include "front_end/loading_setup.h"

#include "match/game_manager.h"
#include "platform/core/game_object.h"

namespace tess {

void Loading_Setup::Update() {
    const GameManager* hub = GameManager::Instance(Context());
    if (hub && hub->Init) Object().SetActive(false);
}

}  // namespace tess
