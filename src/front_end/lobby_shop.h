#pragma once

#include <string_view>

#include "platform/core/behaviour.h"

namespace tess {

// Where the lobby meets the shop and its showroom. The shop derives from this and the lobby
// scene points `Lobby.TheShop` at it; without one the lobby runs with no shop.
class LobbyShop : public Behaviour {
public:
    // At lobby start, after the mode list and the name label are set.
    virtual void ManualStart() {}
    // The showroom view changed: "" (the main view), "Characters", "Items" or "Vehicles".
    // For "" the shop drops the customization in progress and turns the showroom camera
    // holder to (0, 180, 0); for "Vehicles" it turns the vehicle stand to (0, -120, 0).
    virtual void ShowView(std::string_view /*ActivePos*/) {}
};

}  // namespace tess
