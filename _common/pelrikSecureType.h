#pragma once
// A value of a plain type (integers, bool, enums; at most 8 bytes) held so that memory
// editors neither find it by its value nor change it unnoticed: stored XOR a per-process
// random mask, with a keyed check of the value. A holder whose check fails (its bytes were
// changed from outside) reads as 0 (false) until it is set again. Copies are valid within
// the process. Costs two 64-bit words and a few arithmetic operations per access.
// Not synchronised: one thread at a time, like the plain value.
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace pelrik_secure {

struct Keys {
    std::uint64_t mask;
    std::uint64_t salt;
};
// Drawn once per process (arc4random).
const Keys& keys();

// A bijective 64-bit mix (splitmix64's finaliser) of the value and the salt.
inline std::uint64_t check(std::uint64_t bits) {
    std::uint64_t z = bits ^ keys().salt;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// The two stored words of a value's bits, and the bits back (false when the check fails).
inline void seal(std::uint64_t bits, std::uint64_t& masked, std::uint64_t& checked) {
    masked = bits ^ keys().mask;
    checked = check(bits);
}
inline bool open(std::uint64_t masked, std::uint64_t checked, std::uint64_t& bits) {
    bits = masked ^ keys().mask;
    return check(bits) == checked;
}

} // namespace pelrik_secure

template <class T> class pelrikSecureType {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= sizeof(std::uint64_t) &&
                      (std::is_integral_v<T> || std::is_enum_v<T>),
                  "pelrikSecureType holds integers, bool and enums; doubles use pelrikSecureDouble");

public:
    pelrikSecureType() { set(T{}); }
    pelrikSecureType(T value) { set(value); } // NOLINT: used like the plain type

    T get() const {
        std::uint64_t bits;
        if (!pelrik_secure::open(_masked, _check, bits)) return T{};
        T value;
        std::memcpy(&value, &bits, sizeof(T));
        return value;
    }
    void set(T value) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof(T));
        pelrik_secure::seal(bits, _masked, _check);
    }

    operator T() const { return get(); } // NOLINT: used like the plain type
    pelrikSecureType& operator=(T value) {
        set(value);
        return *this;
    }
    // Arithmetic for integers, with the plain type's wrap-around.
    pelrikSecureType& operator+=(T d) requires std::is_integral_v<T> &&(!std::is_same_v<T, bool>) {
        set(static_cast<T>(get() + d));
        return *this;
    }
    pelrikSecureType& operator-=(T d) requires std::is_integral_v<T> &&(!std::is_same_v<T, bool>) {
        set(static_cast<T>(get() - d));
        return *this;
    }
    pelrikSecureType& operator++() requires std::is_integral_v<T> &&(!std::is_same_v<T, bool>) { return *this += 1; }
    pelrikSecureType& operator--() requires std::is_integral_v<T> &&(!std::is_same_v<T, bool>) { return *this -= 1; }

private:
    std::uint64_t _masked = 0;
    std::uint64_t _check = 0;
};
