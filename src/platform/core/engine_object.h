#pragma once

#include <concepts>
#include <memory>

namespace tess {

// Base of everything a weak handle can point at (game objects and components).
// The life token expires when the object is destroyed, so every Ref to it reads
// empty from then on instead of dangling.
class EngineObject {
public:
    EngineObject() : life_(std::make_shared<char>(0)) {}
    virtual ~EngineObject() = default;
    EngineObject(const EngineObject&) = delete;
    EngineObject& operator=(const EngineObject&) = delete;

    std::weak_ptr<void> LifeToken() const { return life_; }
    // False once destroyed (the object may still be in memory until the frame ends).
    bool IsAlive() const { return life_ != nullptr; }

protected:
    void ExpireHandles() { life_.reset(); }

private:
    std::shared_ptr<void> life_;
};

// Weak handle: reads as null once its object is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : ptr_(object) {
        if (object) life_ = object->LifeToken();
    }
    Ref(T& object) : Ref(&object) {}
    template <class U>
        requires std::convertible_to<U*, T*>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const { return life_.expired() ? nullptr : ptr_; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }
    void Reset() { *this = Ref(); }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<void> life_;
};

}  // namespace tess
