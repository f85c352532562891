#pragma once

#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"

namespace tess {

class GameManager;
class MeshRenderer;
class Transform;

// The pooled floating damage number: it climbs along its path positions and fades to clear
// over 1.2 s, coloured by the kind of hit.
class HitShow final : public Behaviour {
public:
    enum class HitShowType { Simple = 0, Shield = 1, HeadShot = 2 };

    static constexpr Color kSimpleColor{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr Color kShieldColor{0.0f, 0.0f, 1.0f, 1.0f};
    static constexpr Color kHeadShotColor{1.0f, 0.92156863f, 0.015686275f, 1.0f};
    static Color ColorOf(HitShowType type);

    void VisitFields(FieldVisitor& v) override;
    void OnEnable() override;
    void Update() override;

    // Colours the number for the kind of hit (a headshot also plays the headshot sound).
    void HitType(int type, GameManager* TheMan);
    void SetText(std::string text);
    // Turns the number's face toward the gameplay camera, when there is one.
    void FaceMainCamera();

    double Timestamp = 0.0;
    double MoveTimestamp = 0.0;
    float MoveSpeed = 5.0f;
    std::vector<Ref<Transform>> ThePos;
    Ref<Transform> Holder;
    // The number's face; its colour is the text colour.
    Ref<MeshRenderer> DamageText;
    std::string Text;
    Color TextColor = kSimpleColor;
    int WhichPos = 0;
    Color FinalColor{1.0f, 1.0f, 1.0f, 0.0f};

private:
    void SetColor(const Color& color);
};

}  // namespace tess
