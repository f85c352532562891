/*
 * Answers key polls by character; one that maps to no key is never down.
 */
#include "camera_input_hud/input_key_poll.h"

#include "platform/input/input_service.h"
#include "platform/input/key_code.h"

namespace tess {

bool InputKeyPoll::GetKeyDown(char key) const {
    const KeyCode code = KeyFromChar(key);
    return code != KeyCode::None && input_.GetKeyDown(code);
}

}  // namespace tess
