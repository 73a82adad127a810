#pragma once
// pelrikSecureType for doubles: the same masked storage and check over the value's bits
// (every double, NaN and -0 included, reads back bit for bit). A holder whose check fails
// reads as 0.0 until it is set again.
#include "_common/pelrikSecureType.h"

class pelrikSecureDouble {
public:
    pelrikSecureDouble() { set(0.0); }
    pelrikSecureDouble(double value) { set(value); } // NOLINT: used like the plain type

    double get() const {
        std::uint64_t bits;
        if (!pelrik_secure::open(_masked, _check, bits)) return 0.0;
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    void set(double value) {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof value);
        pelrik_secure::seal(bits, _masked, _check);
    }

    operator double() const { return get(); } // NOLINT: used like the plain type
    pelrikSecureDouble& operator=(double value) {
        set(value);
        return *this;
    }
    pelrikSecureDouble& operator+=(double d) {
        set(get() + d);
        return *this;
    }
    pelrikSecureDouble& operator-=(double d) {
        set(get() - d);
        return *this;
    }

private:
    std::uint64_t _masked = 0;
    std::uint64_t _check = 0;
};
