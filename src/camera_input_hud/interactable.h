#pragma once

namespace tess {

class Player;
class Transform;

// Something the interaction prompt can offer the local player: a vehicle seat, a turret, or a
// door that opens by itself. Vehicles, turrets and automatic doors implement it on a
// behaviour of their object; the camera's probe and the player's trigger find it on the
// object they touch or its parents (turrets also on its children).
class Interactable {
public:
    enum class Kind { Vehicle, Turrent, Door };

    virtual ~Interactable() = default;
    virtual Kind InteractKind() const = 0;
    // A vehicle with Health above 0, a turret without an operator; doors always.
    virtual bool Available() const = 0;
    // The seat the prompt marks: for a vehicle its free seat (GetSeat, which also makes it
    // the player's temporary vehicle), for a turret its seat; null when none is free.
    virtual Transform* OfferSeat(Player& local) = 0;
    // Vehicle: the player gets in or out; turret: the player takes it; door: it opens.
    virtual void Use(Player& local) = 0;
};

}  // namespace tess
