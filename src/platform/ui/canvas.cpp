/*
 * Registers a canvas with the UI service while it is enabled and computes how many pixels one
 * canvas unit covers.
 */
#include "platform/ui/canvas.h"

#include <cmath>

#include "platform/core/engine_context.h"
#include "platform/ui/ui_service.h"

namespace tess {

void Canvas::VisitFields(FieldVisitor& v) {
    v.Field("sortingOrder", sortingOrder);
    v.Field("raycasterEnabled", raycasterEnabled);
    v.Field("referenceResolution", referenceResolution);
    v.Field("matchWidthOrHeight", matchWidthOrHeight);
}

void Canvas::OnEnable() {
    if (UiService* ui = UiOf(Context())) ui->AddCanvas(*this);
}

void Canvas::OnDisable() {
    if (UiService* ui = UiOf(Context())) ui->RemoveCanvas(*this);
}

float Canvas::ScaleFactor(Vector2 screen) const {
    // Written as negated comparisons so that NaN is caught as well as zero and negative sizes.
    if (!(referenceResolution.x > 0.0f) || !(referenceResolution.y > 0.0f) || !(screen.x > 0.0f) ||
        !(screen.y > 0.0f))
        return 1.0f;
    // Blending in log space keeps a 2x wider and 2x shorter screen at scale 1 for a 0.5 match.
    const float byWidth = std::log2(screen.x / referenceResolution.x);
    const float byHeight = std::log2(screen.y / referenceResolution.y);
    const float match = Clamp01(IsFinite(matchWidthOrHeight) ? matchWidthOrHeight : 1.0f);
    // For a 1280x720 reference and a 2560x720 screen, the logs are 1 and 0: match 0 gives scale 2,
    // match 1 gives 1 and match 0.5 gives about 1.41.
    return std::exp2(byWidth + (byHeight - byWidth) * match);
}

}  // namespace tess
