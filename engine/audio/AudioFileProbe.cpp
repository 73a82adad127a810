/*
 * Decides from a file's first 12 bytes what kind of sound it holds. A WAV is then decoded in full
 * to check it and measure its length, while the other formats are accepted on their opening bytes
 * alone, with duration 0. An error text in the result marks the file as not playable.
 */
#include "engine/audio/AudioFileProbe.h"
#include <SDL.h>
#include <cstdio>
#include <cstring>

namespace qx {

namespace {

// The length test keeps memcmp within the bytes really read from a short file.
bool startsWith(const unsigned char* head, std::size_t n, const char* magic) {
    const std::size_t m = std::strlen(magic);
    return n >= m && std::memcmp(head, magic, m) == 0;
}

// An MPEG audio frame header: 11 sync bits, then a version and a layer that are not reserved.
bool isMpegFrame(const unsigned char* head, std::size_t n) {
    return n >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0 && ((head[1] >> 3) & 3) != 1 &&
           ((head[1] >> 1) & 3) != 0;
}

} // namespace

AudioFileProbe::Result AudioFileProbe::probe(const std::string& path) {
    Result r;
    unsigned char head[12] = {};
    std::size_t n = 0;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        n = std::fread(head, 1, sizeof head, f);
        std::fclose(f);
    } else {
        r.error = "cannot open the file";
        return r;
    }
    // RIFF is a container for other data too, so the form type at bytes 8 to 11 must also match.
    if (n >= 12 && startsWith(head, n, "RIFF") && std::memcmp(head + 8, "WAVE", 4) == 0) {
        r.kind = Kind::Wav;
        SDL_AudioSpec spec;
        Uint8* data = nullptr;
        Uint32 length = 0;
        if (!SDL_LoadWAV(path.c_str(), &spec, &data, &length)) {
            r.error = std::string("not a decodable WAV: ") + SDL_GetError();
            return r;
        }
        // One frame holds a sample for each channel: 16-bit stereo gives 4 bytes, so 176400 bytes
        // at 44100 Hz make 44100 frames, or 1 second.
        const int frameBytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
        if (length == 0 || frameBytes <= 0 || spec.freq <= 0)
            r.error = "no samples";
        else
            r.durationSeconds = double(length / Uint32(frameBytes)) / spec.freq;
        SDL_FreeWAV(data);
        return r;
    }
    if (startsWith(head, n, "OggS"))
        r.kind = Kind::Ogg;
    else if (startsWith(head, n, "fLaC"))
        r.kind = Kind::Flac;
    else if (startsWith(head, n, "ID3") || isMpegFrame(head, n))
        r.kind = Kind::Mp3;
    else {
        r.kind = Kind::Unknown;
        r.error = n == 0 ? "empty file" : "not a sound file this engine decodes";
    }
    return r;
}

} // namespace qx
