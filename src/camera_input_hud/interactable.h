#pragma once

namespace tess {

class Player;
class Transform;

// Something besides a vehicle that the interaction prompt can offer the local player: a
// turret, or a door that opens by itself. Turrets and automatic doors implement it on a
// behaviour of their object; the camera's probe and the player's trigger find it on the
// object they touch or its parents (turrets also on its children).
class Interactable {
public:
    enum class Kind { Turrent, Door };

    virtual ~Interactable() = default;
    virtual Kind InteractKind() const = 0;
    // A turret without an operator; doors always.
    virtual bool Available() const = 0;
    // The turret's seat, which the prompt marks; null when there is none.
    virtual Transform* OfferSeat(Player& local) = 0;
    // Turret: the player takes it; door: it opens.
    virtual void Use(Player& local) = 0;
};

}  // namespace tess
