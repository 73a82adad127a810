#pragma once
// Tells what kind of sound file a path holds without an audio device: the silent device uses
// it to accept what the audible device would decode and to refuse what it would not.
#include <string>

namespace qx {

class AudioFileProbe {
public:
    enum class Kind { Unreadable, Unknown, Wav, Ogg, Mp3, Flac };

    struct Result {
        Kind kind = Kind::Unreadable;
        // Seconds of sound: known for a WAV that SDL decodes, 0 otherwise.
        double durationSeconds = 0;
        // Why the file cannot be played (empty when it can).
        std::string error;
        bool playable() const { return error.empty(); }
    };

    // A WAV is decoded in full (SDL_LoadWAV) and refused when it does not decode or holds no
    // samples; Ogg (Vorbis/Opus), MP3 and FLAC are recognised by their first bytes only.
    static Result probe(const std::string& path);
};

} // namespace qx
