/*
 * Builds the whole file in memory, a 44-byte header followed by interleaved 16-bit samples, then
 * writes it in one call. In stereo the shorter channel sets the length.
 */
#include "Wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace assetgen {

bool writeWav(const std::string& path, const Buffer& left, const Buffer* right) {
    const uint16_t channels = right ? 2 : 1;
    const size_t frames = right ? std::min(left.size(), right->size()) : left.size();
    const uint32_t dataBytes = static_cast<uint32_t>(frames * channels * 2);
    std::vector<unsigned char> out(44 + dataBytes);
    // Shifting out the low byte first gives the little-endian order RIFF needs on any host.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = (v >> (8 * i)) & 255;
    };
    auto put16 = [&](size_t at, uint16_t v) {
        out[at] = v & 255;
        out[at + 1] = v >> 8;
    };
    std::memcpy(&out[0], "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes, hence 44 - 8 = 36 plus the data.
    put32(4, 36 + dataBytes);
    std::memcpy(&out[8], "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1); // PCM
    put16(22, channels);
    put32(24, kSampleRate);
    put32(28, kSampleRate * channels * 2);
    put16(32, static_cast<uint16_t>(channels * 2));
    put16(34, 16);
    std::memcpy(&out[36], "data", 4);
    put32(40, dataBytes);
    size_t at = 44;
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            float s = c == 0 ? left[i] : (*right)[i];
            // Clamping first makes loud samples saturate; otherwise the 16-bit cast could wrap
            // them to the opposite sign.
            long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
            put16(at, static_cast<uint16_t>(static_cast<int16_t>(v)));
            at += 2;
        }
    FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // Closing flushes buffered bytes, so a failure there also counts as a failed write.
    if (f) ok = (std::fclose(f) == 0) && ok;
    if (!ok) std::fprintf(stderr, "[assetgen] cannot write %s\n", path.c_str());
    return ok;
}

} // namespace assetgen
