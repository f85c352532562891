#pragma once

namespace tess {

class GameManager;
class Player;

// The hub's item buttons, forwarded to the inventory in use: the normal one when the hub
// uses it, else the fixed one. Without an inventory screen the local character selects the
// slot itself.
void PressInventoryButton(GameManager& hub, int Which);
// Marks button Which of the inventory in use as the selected one (with UseInventory).
void ActivateInventoryButton(GameManager& hub, int Which);

// Presses the button of the next slot after the selected one that holds an item, wrapping
// round to slot 0 (the empty hands).
void PressNextItem(GameManager& hub, const Player& player);

}  // namespace tess
