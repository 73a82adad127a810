#pragma once
// RIFF WAVE output of the synthesised sounds.
#include "SampleFormat.h"

#include <string>

namespace assetgen {

// Writes 16-bit PCM at kSampleRate: mono when right is null. Returns false (one line printed)
// when the file cannot be written.
bool writeWav(const std::string& path, const Buffer& left, const Buffer* right = nullptr);

} // namespace assetgen
