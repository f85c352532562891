#pragma once

#include <string>

#include "platform/core/behaviour.h"

namespace tess {

// The match scene's set-up cover: it hides itself once the match hub has finished its set-up,
// or when the set-up stopped for good, then showing why in the dialog, whose OK goes back to
// the lobby.
class Loading_Setup final : public Behaviour {
public:
    void Update() override;

private:
    void ShowSetupError(const std::string& error);
};

}  // namespace tess
