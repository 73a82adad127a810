/*
 * Checks that the secure holders give back what was put in, keep the plain bytes out of their own
 * storage and read as zero once that storage is altered. Two templates do the byte-level work on
 * raw copies of a holder: one searches for the plain value, the other flips bytes and reads the
 * result through get(). The integer, bool and double tests share them.
 */
#include "_common/pelrikSecureDouble.h"
#include "_common/pelrikSecureType.h"
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Finds the value only as one unbroken run of bytes in native order. T is deduced from the
// argument, so pass the same type the holder stores, or the search looks for a pattern of another
// width.
template <class Holder, class T> bool bytesHold(const Holder& h, T plain) {
    unsigned char raw[sizeof(Holder)];
    std::memcpy(raw, &h, sizeof raw);
    return memmem(raw, sizeof raw, &plain, sizeof plain) != nullptr;
}

// Every single-byte change of the holder's storage makes it read as the zero value.
template <class Holder, class T> void expectEveryByteChangeDetected(const Holder& h, T zero) {
    // The sweep covers the whole object, padding included, so a holder whose layout has unchecked
    // padding bytes would fail here.
    for (std::size_t i = 0; i < sizeof(Holder); ++i) {
        // Lowest bit, highest bit and all bits. No mask is zero, so the byte differs every time.
        for (unsigned char flip : {0x01, 0x80, 0xff}) {
            // A fresh copy each round keeps it to a single altered byte; h itself stays intact.
            Holder copy = h;
            unsigned char raw[sizeof(Holder)];
            std::memcpy(raw, &copy, sizeof raw);
            raw[i] ^= flip;
            std::memcpy(static_cast<void*>(&copy), raw, sizeof raw);
            EXPECT_EQ(copy.get(), zero) << "byte " << i << " flip " << int(flip);
        }
    }
}

TEST(SecureType, HoldsValuesAndHidesThem) {
    for (std::uint32_t v : {0u, 1u, 0xDEADBEEFu, std::numeric_limits<std::uint32_t>::max()}) {
        pelrikSecureType<std::uint32_t> h(v);
        EXPECT_EQ(h.get(), v);
        EXPECT_EQ(static_cast<std::uint32_t>(h), v);
        const pelrikSecureType<std::uint32_t> copy = h;
        EXPECT_EQ(copy.get(), v);
    }
    EXPECT_FALSE(bytesHold(pelrikSecureType<std::uint32_t>(0xDEADBEEFu), 0xDEADBEEFu));
    pelrikSecureType<bool> flag(true);
    EXPECT_TRUE(flag);
    flag = false;
    EXPECT_FALSE(flag.get());
    pelrikSecureType<std::int64_t> negative(-1234567890123LL);
    EXPECT_EQ(negative.get(), -1234567890123LL);
    EXPECT_EQ(pelrikSecureType<std::uint32_t>().get(), 0u);
}

TEST(SecureType, ArithmeticBehavesLikeThePlainType) {
    pelrikSecureType<std::uint32_t> jewels(10);
    jewels += 5;
    EXPECT_EQ(jewels.get(), 15u);
    jewels -= 20;
    // Unsigned wrap-around: 15 - 20 gives 4294967291.
    EXPECT_EQ(jewels.get(), static_cast<std::uint32_t>(-5));
    ++jewels;
    --jewels;
    --jewels;
    // One step up and two down from -5: -4, -5, -6, which is 4294967290 as unsigned.
    EXPECT_EQ(jewels.get(), static_cast<std::uint32_t>(-6));
    pelrikSecureType<std::uint32_t> top(std::numeric_limits<std::uint32_t>::max());
    ++top;
    EXPECT_EQ(top.get(), 0u);
    // 4294967290 + 6 is exactly 2 to the power 32, which wraps to 0.
    EXPECT_EQ(jewels + 6u, 0u);
}

TEST(SecureType, ATamperedHolderReadsAsZeroUntilSetAgain) {
    pelrikSecureType<std::uint32_t> score(987654u);
    // The starting value must not be zero, or an unnoticed change would look the same as a
    // detected one. The flag below is true for the same reason.
    expectEveryByteChangeDetected(score, 0u);
    pelrikSecureType<bool> flag(true);
    expectEveryByteChangeDetected(flag, false);
    // Setting again makes it whole.
    pelrikSecureType<std::uint32_t> tampered = score;
    unsigned char raw[sizeof tampered];
    std::memcpy(raw, &tampered, sizeof raw);
    raw[0] ^= 1;
    std::memcpy(static_cast<void*>(&tampered), raw, sizeof raw);
    EXPECT_EQ(tampered.get(), 0u);
    tampered = 5u;
    EXPECT_EQ(tampered.get(), 5u);
}

TEST(SecureDouble, HoldsEveryDoubleBitForBitAndDetectsTampering) {
    for (double v : {0.0, -0.0, 0.1, -12345.678, 1e308, std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::denorm_min()}) {
        pelrikSecureDouble h(v);
        const double got = h.get();
        // Compared as bytes because == treats -0.0 and 0.0 as equal and would miss a lost sign.
        EXPECT_EQ(std::memcmp(&got, &v, sizeof v), 0) << v;
    }
    pelrikSecureDouble n(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(std::isnan(n.get()));
    pelrikSecureDouble best(12345.678);
    EXPECT_FALSE(bytesHold(best, 12345.678));
    best += 0.322;
    // The sum may be off by a rounding step, so this comparison allows a few units in the last
    // place.
    EXPECT_DOUBLE_EQ(best, 12346.0);
    expectEveryByteChangeDetected(best, 0.0);
}

} // namespace
