#pragma once

#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"

namespace tess {

class UiImage;

// A full-screen tint that fades from `StartColor` to `FinalColor` and hides itself 3 s after
// it was last shown: the hurt overlay and the health and shield regeneration overlays.
class HurtUi final : public Behaviour {
public:
    void VisitFields(FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    // Shows the overlay afresh: full start colour, 3 s to go.
    void ResetValues();

    double Timestamp = 0.0;
    std::vector<Ref<UiImage>> TheImgs;
    float TransitionSpeed = 5.0f;
    Color StartColor{0.8f, 0.0f, 0.0f, 0.45f};
    Color FinalColor{0.8f, 0.0f, 0.0f, 0.0f};
    Color CurrentColor{0.8f, 0.0f, 0.0f, 0.45f};

private:
    void CollectImages();
    void Paint() const;
};

// The death banner: it stays only while the local character is missing or dead and the
// gameplay camera still follows it.
class WastedUI final : public Behaviour {
public:
    void Update() override;
};

}  // namespace tess
