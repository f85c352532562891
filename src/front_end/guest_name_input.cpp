/*
 * Fills the name field from the stored "Nickname", then lets the confirm button follow the field
 * each frame until confirming stores the name and hides the panel. The button's test and the
 * stored value both come from TypedName, so what is tested is also what is saved.
 */
#include "front_end/guest_name_input.h"

#include "front_end/front_end_services.h"
#include "front_end/ui_call_table.h"
#include "platform/core/game_object.h"
#include "platform/ui/input_field.h"

namespace tess {

void GuestNameInput::VisitFields(FieldVisitor& v) {
    v.Field("NameInput", NameInput);
    v.Field("ConfirmBtn", ConfirmBtn);
    v.Field("NameLengthLimit", NameLengthLimit);
}

void GuestNameInput::Start() {
    const Prefs* prefs = PrefsOf(Context());
    if (InputField* field = NameInput.Get())
        field->SetText(prefs ? prefs->GetString("Nickname", "") : "");
}

void GuestNameInput::Update() {
    // Tests the cleaned name, not the raw text: input that cleaning reduces to nothing keeps the
    // button hidden.
    if (GameObject* confirm = ConfirmBtn.Get()) confirm->SetActive(!TypedName().empty());
}

std::string GuestNameInput::TypedName() const {
    const InputField* field = NameInput.Get();
    return field ? SanitizePlayerName(field->GetText(), NameLengthLimit) : std::string();
}

void GuestNameInput::EnterName() {
    if (Prefs* prefs = PrefsOf(Context())) prefs->SetString("Nickname", TypedName());
    Object().SetActive(false);
}

bool GuestNameInput::OnUiCall(std::string_view method, std::string_view argument, const UiValue&) {
    static constexpr UiCallEntry<GuestNameInput> kCalls[] = {
        {"EnterName", &GuestNameInput::EnterName}};
    return RunUiCall<GuestNameInput>(*this, kCalls, method, argument);
}

}  // namespace tess
