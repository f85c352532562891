#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/engine_object.h"
#include "platform/core/math.h"

namespace tess {

class GameObject;
class Component;

// Enumerations that content names by value name ("OnlineWorld") declare their names
// once by specialising this trait: `static constexpr std::array Names{...}` in value order.
template <class E>
struct EnumNames;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires { EnumNames<E>::Names; };

// Records of designer-set values (the nested "...Part" groups) expose their fields
// through a Visit member, the same way behaviours do.
template <class R>
concept VisitableRecord = requires(R& r, class FieldVisitor& v) { r.VisitFields(v); };

// A reference field (Ref<GameObject> or Ref<SomeComponent>) seen from the loader:
// it can be pointed at an object found by path, taking the component it needs.
class RefSlot {
public:
    virtual ~RefSlot() = default;
    // Returns false when the object carries no component of the wanted kind.
    virtual bool Assign(GameObject* target) = 0;
    virtual const char* WantedType() const = 0;
};

// One walk over the designer-set fields of a behaviour or record. Behaviours declare their
// fields once in VisitFields; the content loader, the JSON record writer and the editor
// views all reuse that one declaration.
class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    virtual void Value(std::string_view name, bool& value) = 0;
    virtual void Value(std::string_view name, int& value) = 0;
    virtual void Value(std::string_view name, float& value) = 0;
    virtual void Value(std::string_view name, double& value) = 0;
    virtual void Value(std::string_view name, std::string& value) = 0;
    virtual void Value(std::string_view name, Vector3& value) = 0;
    virtual void Value(std::string_view name, Vector2& value) = 0;
    virtual void Value(std::string_view name, Quaternion& value) = 0;
    virtual void Value(std::string_view name, Color& value) = 0;
    virtual void Enum(std::string_view name, int& value, const std::string_view* names,
                      std::size_t count) = 0;
    virtual void Reference(std::string_view name, RefSlot& slot) = 0;

    // Lists: BeginList reports the element count it has (reader) or wants written (writer);
    // the caller resizes to `count`, visits each element under an empty name, then EndList.
    virtual bool BeginList(std::string_view name, std::size_t& count) = 0;
    virtual void EndList() = 0;
    virtual bool BeginRecord(std::string_view name) = 0;
    virtual void EndRecord() = 0;

    // The one entry point behaviours call: `v.Field("speed", speed)`.
    template <class T>
    void Field(std::string_view name, T& value);
};

namespace detail {

template <class T>
class TypedRefSlot final : public RefSlot {
public:
    explicit TypedRefSlot(Ref<T>& ref) : ref_(ref) {}
    bool Assign(GameObject* target) override;
    const char* WantedType() const override { return typeid(T).name(); }

private:
    Ref<T>& ref_;
};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

}  // namespace detail

template <class T>
void FieldVisitor::Field(std::string_view name, T& value) {
    if constexpr (NamedEnum<T>) {
        int raw = static_cast<int>(value);
        constexpr auto& names = EnumNames<T>::Names;
        Enum(name, raw, names.data(), names.size());
        value = static_cast<T>(raw);
    } else if constexpr (detail::IsRef<T>::value) {
        detail::TypedRefSlot<typename detail::IsRef<T>::Target> slot(value);
        Reference(name, slot);
    } else if constexpr (detail::IsVector<T>::value) {
        std::size_t count = value.size();
        if (!BeginList(name, count)) return;
        if constexpr (std::is_same_v<typename T::value_type, bool>) {
            value.resize(count);
            for (std::size_t i = 0; i < count; ++i) {
                bool element = value[i];
                Field("", element);
                value[i] = element;
            }
        } else {
            value.resize(count);
            for (auto& element : value) Field("", element);
        }
        EndList();
    } else if constexpr (VisitableRecord<T>) {
        if (!BeginRecord(name)) return;
        value.VisitFields(*this);
        EndRecord();
    } else {
        Value(name, value);
    }
}

}  // namespace tess
