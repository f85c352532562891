#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/engine_object.h"
#include "platform/core/fields.h"

namespace tess {

class GameObject;
class Log;

// The value an event hands its listeners: nothing (a click), the toggle's state, the
// dropdown's index, the slider's value or the input field's text.
using UiValue = std::variant<std::monostate, bool, int, float, std::string>;

// A behaviour that widgets may call by method name from content (a button's "onClick" entry
// naming "ButtonPressed" with the argument "Jump"). Returns false for a name it does not know.
class UiCallReceiver {
public:
    virtual ~UiCallReceiver() = default;
    virtual bool OnUiCall(std::string_view method, std::string_view argument,
                          const UiValue& value) = 0;
};

// One designer-set call: every UiCallReceiver on `target` is offered `method`.
struct UiCall {
    Ref<GameObject> target;
    std::string method;
    std::string argument;
    void VisitFields(FieldVisitor& v);
};

// A widget event: listeners added by code, then the designer-set calls, in order.
class UiEvent {
public:
    using Listener = std::function<void(const UiValue&)>;

    int AddListener(Listener listener);
    // The listener is skipped (and later dropped) once `owner` is destroyed, so a behaviour
    // that subscribes never leaves a dangling callback behind.
    int AddListener(const EngineObject& owner, Listener listener);
    void RemoveListener(int id);
    void RemoveAllListeners();
    std::size_t ListenerCount() const { return listeners_.size(); }

    // `log` (optional) gets a line for a call no receiver answered.
    void Invoke(const UiValue& value, Log* log = nullptr);

    std::vector<UiCall> calls;

private:
    struct Entry {
        int id = 0;
        bool owned = false;
        std::weak_ptr<void> owner;
        Listener listener;
    };
    std::vector<Entry> listeners_;
    int nextId_ = 1;
};

}  // namespace tess
