// A member that holds one reference to an engine object.
#pragma once

#include "engine/base/Ref.h"

#include <cstddef>
#include <type_traits>
#include <utility>

namespace engine {

// Holds one reference to an object for as long as the pointer points at it. Copies retain, moves
// take over the reference, and destruction, reset or reassignment releases it. The creation helper
// below works with the same count but leaves the first reference to the autorelease pool.
template <typename T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    // Adds a reference and does not adopt the caller's, so an object fresh from `new` has a count
    // of 2 here.
    RefPtr(T* object) : object_(object) { retainObject(); }
    RefPtr(const RefPtr& other) : object_(other.object_) { retainObject(); }
    RefPtr(RefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RefPtr(const RefPtr<U>& other) : object_(other.get()) { retainObject(); }
    ~RefPtr() { releaseObject(); }

    RefPtr& operator=(const RefPtr& other)
    {
        if (object_ != other.object_) {
            T* previous = object_;
            // The new object is stored and retained before the old one is released, as that
            // release may run a destructor that reaches this pointer again.
            object_ = other.object_;
            retainObject();
            releasePointer(previous);
        }
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept
    {
        if (this != &other) {
            T* previous = object_;
            object_ = std::exchange(other.object_, nullptr);
            releasePointer(previous);
        }
        return *this;
    }
    // Assigning the object already held is harmless: the temporary raises the count by one and the
    // move releases one.
    RefPtr& operator=(T* object) { return *this = RefPtr(object); }
    RefPtr& operator=(std::nullptr_t) { reset(); return *this; }

    void reset()
    {
        T* previous = std::exchange(object_, nullptr);
        releasePointer(previous);
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    operator T*() const { return object_; }

private:
    void retainObject()
    {
        // The cast needs the full definition of T wherever this is instantiated; a forward
        // declaration is not enough.
        if (object_) static_cast<Ref*>(object_)->retain();
    }
    static void releasePointer(T* object)
    {
        if (object) static_cast<Ref*>(object)->release();
    }
    void releaseObject() { releasePointer(object_); }

    T* object_ = nullptr;
};

// Builds an object with `new`, runs its init, and returns it owned by the autorelease pool,
// or nullptr when init fails. This is what every `create()` does.
template <typename T, typename... Args>
T* createAutoreleased(Args&&... args)
{
    T* object = new T();
    if (object->init(std::forward<Args>(args)...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

} // namespace engine
