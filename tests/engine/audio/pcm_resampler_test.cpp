/*
 * Checks the resampler that changes pitch by stepping through 16-bit PCM frames at a different
 * speed. A table compares short inputs with exact outputs, and a separate test checks only the
 * length for a second of stereo sound.
 */
#include "engine/audio/PcmResampler.h"
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace qx;

namespace {

// Samples are interleaved when channels is 2, so the size of in must be a multiple of channels.
struct ResampleCase {
    const char* name;
    std::vector<std::int16_t> in;
    int channels;
    double pitch;
    std::vector<std::int16_t> want;
};

class Resample : public ::testing::TestWithParam<ResampleCase> {};

TEST_P(Resample, InterpolatesBetweenFrames) {
    const ResampleCase& c = GetParam();
    // The length argument is in frames: the six stereo samples below count as three.
    EXPECT_EQ(PcmResampler::resample(c.in.data(), c.in.size() / std::size_t(c.channels), c.channels, c.pitch), c.want)
        << c.name;
}

// At pitch 1.5 the read positions are 0, 1.5, 3 and 4.5, which gives 0, 45, 90 and 135. The
// full-scale midpoint of -0.5 must come out as -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, Resample,
    ::testing::Values(
        ResampleCase{"pitch 1 keeps the samples", {1, -2, 3, 4}, 1, 1.0, {1, -2, 3, 4}},
        ResampleCase{"pitch 2 keeps every other frame", {0, 10, 20, 30, 40, 50}, 1, 2.0, {0, 20, 40}},
        ResampleCase{"pitch 0.5 adds midpoints, holds the last", {0, 100, 200}, 1, 0.5, {0, 50, 100, 150, 200, 200}},
        ResampleCase{"pitch 1.5", {0, 30, 60, 90, 120, 150}, 1, 1.5, {0, 45, 90, 135}},
        // Left and right stay apart: frames, not samples, are interpolated.
        ResampleCase{"stereo",
                     {0, 1000, 100, 1100, 200, 1200},
                     2,
                     0.5,
                     {0, 1000, 50, 1050, 100, 1100, 150, 1150, 200, 1200, 200, 1200}},
        ResampleCase{"full scale does not wrap",
                     {32767, -32768, 32767, -32768},
                     1,
                     0.5,
                     {32767, -1, -32768, -1, 32767, -1, -32768, -32768}},
        ResampleCase{"one frame stays one frame", {7}, 1, 3.0, {7}}, ResampleCase{"empty", {}, 1, 2.0, {}}));

TEST(Resample, LengthIsTheRoundedQuotientForLongSounds) {
    std::vector<std::int16_t> in(44100 * 2);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = std::int16_t(i % 2000);
    // For example, 44100 / 3.99 is 11052.63 and rounds to 11053 frames, hence 22106 samples.
    for (double pitch : {0.25, 0.7, 1.01, 1.5, 3.99}) {
        std::vector<std::int16_t> out = PcmResampler::resample(in.data(), 44100, 2, pitch);
        EXPECT_EQ(out.size(), 2 * std::size_t(std::llround(44100 / pitch))) << pitch;
    }
}

} // namespace
