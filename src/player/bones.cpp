#include "player/bones.h"

#include "player/player.h"

namespace tess {

void Bones::Awake() {
    TheP = GetComponentInParent<Player>();
}

}  // namespace tess
