#pragma once

#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"

namespace tess {

class GameObject;

// Police lights: shows one light at a time and moves to the next every `Rate` seconds.
class SirenLight final : public Behaviour {
public:
    void VisitFields(FieldVisitor& v) override;
    void Update() override;

    std::vector<Ref<GameObject>> TheLights;
    double timestamp = 0.0;
    float Rate = 1.0f;
    int whichLight = 0;
};

// Spins its object at `speed` degrees per second about each axis.
class Rotate final : public Behaviour {
public:
    void VisitFields(FieldVisitor& v) override { v.Field("speed", speed); }
    void Update() override;
    Vector3 speed;
};

}  // namespace tess
