/*
 * Ties one reference count to the lifetime of a pointer variable. Copies add a count, moves hand
 * theirs over, and assignments store the new pointer before releasing the old object, because that
 * release may run a destructor that reaches this same pointer.
 */
#pragma once
// Strong pointer to a Ref: retains on construction/assignment, releases on destruction.
#include "engine/base/Ref.h"
#include <utility>

namespace qx {

template <class T> class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    // Adds its own count and does not adopt the caller's: a fresh autoreleased object goes from 1
    // to 2, then back to 1 when the pool drains.
    RefPtr(T* p) : _ptr(p) {
        if (_ptr) _ptr->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o._ptr) {}
    RefPtr(RefPtr&& o) noexcept : _ptr(std::exchange(o._ptr, nullptr)) {}
    template <class U> RefPtr(const RefPtr<U>& o) : RefPtr(o.get()) {}
    ~RefPtr() {
        if (_ptr) _ptr->release();
    }

    RefPtr& operator=(const RefPtr& o) {
        reset(o._ptr);
        return *this;
    }
    RefPtr& operator=(RefPtr&& o) noexcept {
        if (this != &o) {
            T* old = std::exchange(_ptr, std::exchange(o._ptr, nullptr));
            if (old) old->release();
        }
        return *this;
    }
    RefPtr& operator=(T* p) {
        reset(p);
        return *this;
    }
    RefPtr& operator=(std::nullptr_t) {
        reset(nullptr);
        return *this;
    }

    void reset(T* p = nullptr) {
        if (p) p->retain(); // retain first: p may be the object we hold
        T* old = std::exchange(_ptr, p);
        if (old) old->release();
    }

    T* get() const { return _ptr; }
    T* operator->() const { return _ptr; }
    T& operator*() const { return *_ptr; }
    explicit operator bool() const { return _ptr != nullptr; }
    // The raw pointer carries no count, so it is valid only while something else holds the object.
    operator T*() const { return _ptr; }

private:
    T* _ptr = nullptr;
};

} // namespace qx
