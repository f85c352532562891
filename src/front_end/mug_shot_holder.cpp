/*
 * Copies the text of the manager's name field into the label on each Update. If the label, the
 * manager or the field is absent, the label keeps what it last showed.
 */
#include "front_end/mug_shot_holder.h"

#include "front_end/start_intro_manager.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"

namespace tess {

void MugShotHolder::VisitFields(FieldVisitor& v) {
    v.Field("NameText", NameText);
    v.Field("TheMan", TheMan);
}

void MugShotHolder::Update() {
    Text* label = NameText.Get();
    const StartIntroManager* manager = TheMan.Get();
    const InputField* field = manager ? manager->NameInput.Get() : nullptr;
    if (!label || !field) return;
    // Shown as typed, never as markup.
    label->richText = false;
    label->SetText(field->GetText());
}

}  // namespace tess
