#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"

namespace tess {

class Text;

// The frame-rate read-out that the settings switch on: frames per second of unscaled time,
// counted over half a second so the number can be read.
class FpsReadOut final : public Behaviour {
public:
    void VisitFields(FieldVisitor& v) override;
    void Update() override;

    Ref<Text> FpsText;

private:
    int frames_ = 0;
    double elapsed_ = 0.0;
};

}  // namespace tess
