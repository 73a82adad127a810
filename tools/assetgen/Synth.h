#pragma once
// Sound building blocks for the generated effects and music: envelopes, echo and reverb sends,
// and level finishing (the oscillator, filter, noise, room and WAV writer have their own
// headers, included here for convenience). Sample values are floats in [-1, 1]; times are in
// seconds; frequencies in Hz. Everything is deterministic.
#include "Biquad.h"
#include "Noise.h"
#include "Oscillator.h"
#include "Reverb.h"
#include "SampleFormat.h"
#include "Wav.h"

#include <cmath>
#include <string>
#include <vector>

namespace assetgen {

// Attack-decay-sustain-release level at time t of a note held for `hold` seconds.
double adsr(double t, double attack, double decay, double sustain, double release, double hold);
// Sharp attack then exponential decay with the given time constant.
double pluck(double t, double attack, double tau);

// Adds a reverberated copy of `dry` (mono) with the given wet level; the buffer grows by `tail`.
void addReverb(Buffer& dry, double wet, double size, double damp, double tail);
// Adds feedback echoes (mono), growing the buffer by enough to let them fade.
void addEcho(Buffer& dry, double delaySeconds, double feedback, double wet);

// Removes DC with a 20 Hz high-pass, fades the ends (milliseconds), and scales to peakDb dBFS.
void finish(Buffer& b, double peakDb = -3.0, double fadeInMs = 1.0, double fadeOutMs = 8.0);

} // namespace assetgen
