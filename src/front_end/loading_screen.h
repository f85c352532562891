#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"

namespace tess {

class EngineContext;
class Slider;
class Text;

// The cover shown while the networked scene load runs: a bar and the percentage with two
// decimals ("45.60%"). Its object stays hidden until something shows it.
class LoadingScreen final : public Behaviour {
public:
    void VisitFields(FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    // Shows the screen at `Progress` (0..1).
    void SetValues(float Progress);

    Ref<Slider> LoadingSlider;
    Ref<Text> LoadingText;
};

// Shows the loading screen of the loaded scenes (hidden ones included) at 0; false when
// there is none.
bool ShowLoadingScreen(EngineContext& context);

}  // namespace tess
