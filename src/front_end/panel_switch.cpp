/*
 * Maps three call names to methods that set the active flag of one target object. With no target
 * set, each of them does nothing.
 */
#include "front_end/panel_switch.h"

#include "front_end/ui_call_table.h"
#include "platform/core/game_object.h"

namespace tess {

void PanelSwitch::VisitFields(FieldVisitor& v) {
    v.Field("Target", Target);
}

void PanelSwitch::Show() {
    if (GameObject* target = Target.Get()) target->SetActive(true);
}

void PanelSwitch::Hide() {
    if (GameObject* target = Target.Get()) target->SetActive(false);
}

void PanelSwitch::Toggle() {
    // The new state comes from the target's own flag, not from a remembered one, so Toggle stays
    // right after other code has shown or hidden the panel.
    if (GameObject* target = Target.Get()) target->SetActive(!target->ActiveSelf());
}

bool PanelSwitch::OnUiCall(std::string_view method, std::string_view argument, const UiValue&) {
    static constexpr UiCallEntry<PanelSwitch> kCalls[] = {{"Show", &PanelSwitch::Show},
                                                          {"Hide", &PanelSwitch::Hide},
                                                          {"Toggle", &PanelSwitch::Toggle}};
    return RunUiCall<PanelSwitch>(*this, kCalls, method, argument);
}

}  // namespace tess
