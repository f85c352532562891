#pragma once

namespace tess {

class GameManager;
class InputService;

// The developer keys the hub polls in every scheme: Tab, M, Y, Page Down, Page Up, keypad +.
void RunTestKeys(GameManager& hub, const InputService& input);

}  // namespace tess
