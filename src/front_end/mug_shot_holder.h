#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"

namespace tess {

class StartIntroManager;
class Text;

// The first-start scene's name tag: it shows what is typed into the name field.
class MugShotHolder final : public Behaviour {
public:
    void VisitFields(FieldVisitor& v) override;
    void Update() override;

    Ref<Text> NameText;
    Ref<StartIntroManager> TheMan;
};

}  // namespace tess
