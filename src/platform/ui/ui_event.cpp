/*
 * Runs a widget event in two stages: listeners added by code first, then the designer-set calls,
 * each offered to the receivers on its target object. Both stages iterate over copies and reach
 * owners and components through weak pointers or Refs, so callbacks may change the event or the
 * scene while it runs.
 */
#include "platform/ui/ui_event.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace tess {

void UiCall::VisitFields(FieldVisitor& v) {
    v.Field("target", target);
    v.Field("method", method);
    v.Field("argument", argument);
}

int UiEvent::AddListener(Listener listener) {
    // Both overloads draw from one counter that starts at 1 and is not reset, so an id is not
    // handed out again after RemoveAllListeners.
    listeners_.push_back({nextId_, false, {}, std::move(listener)});
    return nextId_++;
}

int UiEvent::AddListener(const EngineObject& owner, Listener listener) {
    listeners_.push_back({nextId_, true, owner.LifeToken(), std::move(listener)});
    return nextId_++;
}

void UiEvent::RemoveListener(int id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
}

void UiEvent::RemoveAllListeners() {
    listeners_.clear();
}

void UiEvent::Invoke(const UiValue& value, Log* log) {
    std::erase_if(listeners_, [](const Entry& e) { return e.owned && e.owner.expired(); });
    // A listener may add or remove listeners, or destroy the widget's object (deferred):
    // call a snapshot.
    const std::vector<Entry> snapshot = listeners_;
    for (const Entry& entry : snapshot) {
        // Checked again because an earlier listener in this same pass may have destroyed the
        // owner.
        if (entry.owned && entry.owner.expired()) continue;
        if (entry.listener) entry.listener(value);
    }
    const std::vector<UiCall> designed = calls;
    for (const UiCall& call : designed) {
        GameObject* target = call.target.Get();
        if (!target) continue;
        // A receiver may add components to the target while it runs.
        std::vector<Ref<Component>> components;
        for (const auto& component : target->Components()) components.emplace_back(component.get());
        bool answered = false;
        for (const Ref<Component>& ref : components) {
            Component* component = ref.Get();
            if (!component || component->DestroyPending()) continue;
            // OnUiCall stands before the "or", so one receiver's true does not keep the remaining
            // ones from being called.
            if (auto* receiver = dynamic_cast<UiCallReceiver*>(component))
                answered = receiver->OnUiCall(call.method, call.argument, value) || answered;
        }
        if (!answered && log) log->Info("UI call without a receiver: " + call.method);
    }
}

}  // namespace tess
