#pragma once

#include <array>
#include <string_view>

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"

namespace tess {

class GameObject;

// The pooled impact mark of a shot: one child object per surface, the one of the last hit
// shown for 3 s.
class BulletHit final : public Behaviour {
public:
    // The surface of a shot's impact, streamed by every kind of shooter.
    enum class Type { None = 0, Concrete = 1, Metal = 2, Dirt = 3, Blood = 4, Water = 5 };

    struct HitTypes {
        Ref<GameObject> Concrete;
        Ref<GameObject> Metal;
        Ref<GameObject> Dirt;
        Ref<GameObject> Blood;
        Ref<GameObject> Water;
        void VisitFields(FieldVisitor& v) {
            v.Field("Concrete", Concrete);
            v.Field("Metal", Metal);
            v.Field("Dirt", Dirt);
            v.Field("Blood", Blood);
            v.Field("Water", Water);
        }
        GameObject* ForType(int type) const;
    };

    void VisitFields(FieldVisitor& v) override { v.Field("_HitTypes", _HitTypes); }
    void OnEnable() override;
    void Update() override;

    void SetType(int type);

    HitTypes _HitTypes;
    Ref<GameObject> PrevActive;
    double timestamp = 0.0;
};

// Restarts the particle bursts of a pooled effect that has just been shown.
void PlayBursts(GameObject& effect);

template <>
struct EnumNames<BulletHit::Type> {
    static constexpr std::array<std::string_view, 6> Names = {"None", "Concrete", "Metal",
                                                              "Dirt", "Blood",    "Water"};
};

}  // namespace tess
