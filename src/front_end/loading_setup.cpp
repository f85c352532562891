/*
 * Polls the match hub each frame and takes the cover away when the set-up has finished or failed.
 */
#include "front_end/loading_setup.h"

#include "front_end/dialog.h"
#include "match/game_manager.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"

namespace tess {

void Loading_Setup::Update() {
    const GameManager* hub = GameManager::Instance(Context());
    if (!hub) return;
    // Tested before Init, so an error is shown even if Init is set as well.
    if (!hub->SetupError.empty()) {
        ShowSetupError(hub->SetupError);
    } else if (!hub->Init) {
        return;
    }
    Object().SetActive(false);
}

void Loading_Setup::ShowSetupError(const std::string& error) {
    if (Dialog* dialog = Context().FindObjectOfType<Dialog>(true))
        dialog->ShowdDialog(error, "Error", "Error", TheDialogs::GoToLobby);
}

}  // namespace tess
