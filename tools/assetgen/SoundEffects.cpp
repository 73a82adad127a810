/*
 * Synthesises each effect from code and writes it as a WAV file. An effect function starts with an
 * empty buffer, and tone, bell and noise each grow it as needed and add their voice on top, so
 * layers mix by summing. Saturation, echo and reverb come afterwards because they work on the
 * finished mix. The kEffects table ties each function to its path and peak level, and
 * writeSoundEffects runs through it. Noise and random draws use fixed seeds, so changing a seed or
 * the order of draws changes the sound.
 */
#include "SoundEffects.h"

#include "Synth.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace assetgen {
namespace {

using Fn = std::function<double(double)>;

// Every voice fades out over its last 10 ms, so a voice cut at its duration never clicks.
double endFade(double t, double dur) { return std::clamp((dur - t) / 0.01, 0.0, 1.0); }

// Only ever grows the buffer, filling with silence, so a short voice added after a long one cuts
// nothing off.
void ensure(Buffer& b, double seconds) {
    size_t n = static_cast<size_t>(samplesFor(seconds));
    if (b.size() < n) b.resize(n, 0.0f);
}

// A pitched voice: frequency and level are functions of the time since its start.
void tone(Buffer& b, double start, double dur, Oscillator::Wave wave, const Fn& hz, const Fn& env, double amp) {
    // The buffer must reach the end of the voice before the loop, which writes by index from s0.
    ensure(b, start + dur);
    Oscillator osc(wave);
    int s0 = samplesFor(start), n = samplesFor(dur);
    for (int i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        b[static_cast<size_t>(s0 + i)] += static_cast<float>(osc.next(hz(t)) * env(t) * amp * endFade(t, dur));
    }
}

// Two-operator FM bell: bright at the strike, mellowing as the index decays.
void bell(Buffer& b, double start, double hz, double dur, double amp, double ratio = 3.5, double index = 2.5,
          double tau = 0.25) {
    ensure(b, start + dur);
    int s0 = samplesFor(start), n = samplesFor(dur);
    // Carrier and modulator phases are counted in cycles and advanced after use, so both sines
    // start at zero.
    double pc = 0, pm = 0;
    for (int i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        double e = pluck(t, 0.002, tau) * endFade(t, dur);
        // The modulation index decays with half the level's time constant, so the overtones fade
        // before the note does. For the first bell of jewel the modulator runs at 1318.5 * 3.5 =
        // 4614.75 Hz, and its index falls from 1.6 to about 0.59 in 0.11 s.
        double m = std::sin(2 * M_PI * pm) * index * std::exp(-t / (tau * 0.5));
        double v = std::sin(2 * M_PI * pc + m) * e;
        pc += hz / kSampleRate;
        pm += hz * ratio / kSampleRate;
        b[static_cast<size_t>(s0 + i)] += static_cast<float>(v * amp);
    }
}

// Filtered noise: the filter's centre (or cutoff) and the level follow functions of time.
void noise(Buffer& b, double start, double dur, Biquad::Type type, const Fn& hz, double q, const Fn& env, double amp,
           uint64_t seed) {
    ensure(b, start + dur);
    Noise src(seed);
    Biquad f;
    int s0 = samplesFor(start), n = samplesFor(dur);
    for (int i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        // Coefficients are refreshed every 16 samples, about 0.36 ms, which is fine enough for
        // these sweeps and spares the work on the rest. The test holds at i = 0, so the filter is
        // set before its first sample.
        if (i % 16 == 0) f.set(type, hz(t), q);
        b[static_cast<size_t>(s0 + i)] += static_cast<float>(f.process(src.next()) * env(t) * amp * endFade(t, dur));
    }
}

Fn constant(double v) {
    return [v](double) { return v; };
}
// Both ends must be positive and time non-zero. The glide is even in pitch, not in Hz: sweep(1500,
// 820, 0.03) passes about 1109 Hz, the geometric mean, at 0.015 s. Values are captured by copy
// because the returned function outlives this call.
Fn sweep(double from, double to, double time) {
    // Exponential glide, then holds.
    return [=](double t) { return from * std::pow(to / from, std::min(1.0, t / time)); };
}
Fn plk(double attack, double tau) {
    return [=](double t) { return pluck(t, attack, tau); };
}

void saturate(Buffer& b, double drive) {
    for (float& s : b)
        s = static_cast<float>(std::tanh(s * drive) / std::tanh(drive));
}

// ---- the effects ---------------------------------------------------------------------------

Buffer click() {
    // Two falling sines about an octave apart give the body, and a 20 ms noise burst gives the
    // contact.
    Buffer b;
    tone(b, 0, 0.09, Oscillator::Wave::Sine, sweep(1500, 820, 0.03), plk(0.0008, 0.014), 0.8);
    tone(b, 0, 0.05, Oscillator::Wave::Sine, sweep(3000, 1700, 0.02), plk(0.0005, 0.006), 0.25);
    noise(b, 0, 0.02, Biquad::Type::BandPass, constant(4200), 1.2, plk(0.0003, 0.003), 0.5, 11);
    addReverb(b, 0.12, 0.2, 0.5, 0.12);
    return b;
}

// The triangle follows the sine an octave higher and dies sooner, so the shot starts bright and
// ends as a plain falling thump.
Buffer ballShot() {
    Buffer b;
    tone(b, 0, 0.14, Oscillator::Wave::Sine, sweep(620, 240, 0.08), plk(0.002, 0.035), 0.9);
    tone(b, 0, 0.10, Oscillator::Wave::Triangle, sweep(1240, 480, 0.08), plk(0.002, 0.02), 0.2);
    noise(b, 0, 0.06, Biquad::Type::BandPass, sweep(2600, 900, 0.05), 1.5, plk(0.001, 0.012), 0.35, 12);
    addReverb(b, 0.1, 0.2, 0.5, 0.1);
    return b;
}

Buffer blockTouch() {
    // A short wooden "tock": a falling sine with an inharmonic overtone and a tiny noise strike.
    Buffer b;
    tone(b, 0, 0.12, Oscillator::Wave::Sine, sweep(940, 720, 0.03), plk(0.0004, 0.028), 0.9);
    tone(b, 0, 0.06, Oscillator::Wave::Sine, sweep(2350, 1900, 0.02), plk(0.0003, 0.009), 0.3);
    noise(b, 0, 0.02, Biquad::Type::BandPass, constant(2800), 1.6, plk(0.0002, 0.004), 0.6, 13);
    addReverb(b, 0.1, 0.25, 0.5, 0.12);
    return b;
}

// A low thump, a falling noise crash and a bell 5 ms behind them, with small chips scattered on
// top.
Buffer breakBlock() {
    Buffer b;
    tone(b, 0, 0.25, Oscillator::Wave::Sine, sweep(190, 70, 0.09), plk(0.001, 0.06), 0.8);
    noise(b, 0, 0.35, Biquad::Type::BandPass, sweep(6000, 1400, 0.15), 0.9, plk(0.0008, 0.07), 0.9, 14);
    bell(b, 0.005, 1320, 0.35, 0.35, 2.76, 1.8, 0.09);
    Rng rng(15);
    for (int i = 0; i < 7; ++i) {
        // The start is drawn before the pitch; swapping them would change every chip. The latest
        // chip ends by 0.21 s, inside the 0.35 s crash, so chips do not lengthen the sound.
        double at = rng.range(0.01, 0.16), hz = rng.range(2200, 5200);
        tone(b, at, 0.05, Oscillator::Wave::Sine, constant(hz), plk(0.0003, 0.01), 0.18);
    }
    // Saturating before the reverb binds the layers together and leaves the tail itself
    // undistorted.
    saturate(b, 1.4);
    addReverb(b, 0.2, 0.35, 0.45, 0.3);
    return b;
}

// The second bell enters 70 ms later, a fifth above the first, together with a quieter one an
// octave above the first.
Buffer jewel() {
    Buffer b;
    bell(b, 0.0, 1318.5, 1.2, 0.6, 3.5, 1.6, 0.22);
    bell(b, 0.07, 1975.5, 1.3, 0.55, 3.5, 1.6, 0.26);
    bell(b, 0.07, 2637.0, 0.4, 0.15, 2.0, 0.8, 0.12);
    Rng rng(16);
    for (int i = 0; i < 9; ++i) {
        double at = rng.range(0.05, 0.4), hz = rng.range(5000, 8500);
        tone(b, at, 0.06, Oscillator::Wave::Sine, constant(hz), plk(0.0005, 0.012), 0.08);
    }
    // Echo comes before reverb so that the repeats are reverberated too.
    addEcho(b, 0.09, 0.28, 0.35);
    addReverb(b, 0.25, 0.5, 0.4, 0.4);
    return b;
}

// Three layers with different lengths: a 20 ms crack, a sine falling from 95 to 32 Hz, and
// low-passed noise that darkens over the first second.
Buffer bomb() {
    Buffer b;
    noise(b, 0, 0.02, Biquad::Type::HighPass, constant(1500), 0.7, plk(0.0002, 0.006), 0.8, 17);
    tone(b, 0, 1.1, Oscillator::Wave::Sine, sweep(95, 32, 0.55), plk(0.002, 0.32), 1.0);
    noise(b, 0, 1.8, Biquad::Type::LowPass, sweep(4000, 180, 1.0), 0.8, plk(0.003, 0.38), 2.4, 18);
    // Crackle: sparse decaying impulses, thinning out as the blast settles.
    Noise crackle(19);
    Rng when(20);
    // The crackle loop writes straight into the first 1.4 s by index, so the buffer has to be at
    // least that long.
    ensure(b, 1.6);
    Biquad lp;
    lp.set(Biquad::Type::LowPass, 2500, 0.7);
    for (int i = 0; i < samplesFor(1.4); ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        // This is a chance per sample: 0.004 * 44100 is about 176 impulses a second at the start,
        // falling to roughly 65 after 0.35 s, and some 60 in all.
        double density = 0.004 * std::exp(-t / 0.35);
        float v = when.uniform() < density ? crackle.next() * static_cast<float>(std::exp(-t / 0.5)) : 0.0f;
        // The filter is fed the zeros between impulses as well, so each one rings out instead of
        // being cut after a single sample.
        b[static_cast<size_t>(i)] += lp.process(v) * 2.5f;
    }
    saturate(b, 2.2);
    addReverb(b, 0.32, 0.75, 0.55, 0.9);
    return b;
}

// A rising noise sweep leads into two notes a fifth apart, about 784 and 1175 Hz; the third tone
// doubles the upper one an octave higher.
Buffer openMsgbox() {
    Buffer b;
    noise(
        b, 0, 0.16, Biquad::Type::BandPass, sweep(600, 3200, 0.14), 1.1,
        [](double t) { return adsr(t, 0.06, 0.04, 0.5, 0.06, 0.1); }, 0.25, 21);
    tone(b, 0.03, 0.25, Oscillator::Wave::Sine, constant(midiToHz(79)), plk(0.003, 0.07), 0.6);
    tone(b, 0.08, 0.35, Oscillator::Wave::Sine, constant(midiToHz(86)), plk(0.003, 0.1), 0.55);
    tone(b, 0.08, 0.25, Oscillator::Wave::Sine, constant(midiToHz(98)), plk(0.003, 0.04), 0.1);
    addReverb(b, 0.22, 0.4, 0.45, 0.3);
    return b;
}

// A rising major arpeggio, one note every 65 ms. Each bell has a triangle an octave below, and
// later bells ring longer, their time constant going from 0.22 to 0.38 s.
Buffer itemUpgrade() {
    Buffer b;
    const double notes[5] = {72, 76, 79, 84, 88};
    for (int i = 0; i < 5; ++i) {
        double at = i * 0.065;
        bell(b, at, midiToHz(notes[i]), 1.6, 0.45, 2.0, 1.2, 0.22 + i * 0.04);
        tone(b, at, 0.5, Oscillator::Wave::Triangle, constant(midiToHz(notes[i] - 12)), plk(0.004, 0.12), 0.18);
    }
    Rng rng(22);
    for (int i = 0; i < 12; ++i)
        tone(b, rng.range(0.25, 0.7), 0.06, Oscillator::Wave::Sine, constant(rng.range(4500, 9000)), plk(0.0005, 0.012),
             0.07);
    addEcho(b, 0.11, 0.3, 0.3);
    addReverb(b, 0.28, 0.55, 0.4, 0.5);
    return b;
}

// Two notes a fifth apart, 880 then about 1319 Hz. The quiet square layers fade faster than the
// triangles and so only sharpen the attack.
Buffer scoreUp() {
    Buffer b;
    auto env = [](double t) { return pluck(t, 0.002, 0.09); };
    tone(b, 0, 0.3, Oscillator::Wave::Triangle, constant(midiToHz(81)), env, 0.55);
    tone(
        b, 0, 0.3, Oscillator::Wave::Square, constant(midiToHz(81)), [](double t) { return pluck(t, 0.002, 0.03); },
        0.08);
    tone(b, 0.055, 0.4, Oscillator::Wave::Triangle, constant(midiToHz(88)), env, 0.6);
    tone(
        b, 0.055, 0.4, Oscillator::Wave::Square, constant(midiToHz(88)), [](double t) { return pluck(t, 0.002, 0.04); },
        0.08);
    addReverb(b, 0.18, 0.35, 0.45, 0.25);
    return b;
}

Buffer bombChance() {
    Buffer b;
    // Fuse: flickering bright hiss.
    Rng flick(23);
    // Holds random levels between 0.5 and 1. The hiss steps through them every 10 ms, so its 0.55
    // s reads the first 55 entries, and the modulo guards longer durations.
    std::vector<double> level(64);
    for (double& l : level)
        l = 0.5 + 0.5 * flick.uniform();
    noise(
        b, 0, 0.55, Biquad::Type::HighPass, constant(4500), 0.7,
        [&](double t) { return adsr(t, 0.02, 0.1, 0.8, 0.08, 0.45) * level[static_cast<size_t>(t * 100) % 64]; }, 0.35,
        24);
    // Rising whistle with a little vibrato, then a pop.
    tone(
        b, 0.05, 0.5, Oscillator::Wave::Sine,
        [](double t) { return 600 * std::pow(3.0, t / 0.5) * (1 + 0.01 * std::sin(2 * M_PI * 14 * t)); },
        [](double t) { return adsr(t, 0.05, 0.1, 0.8, 0.05, 0.42); }, 0.45);
    // The pop starts at 0.55 s, just where the whistle ends after climbing from 600 to 1800 Hz.
    tone(b, 0.55, 0.2, Oscillator::Wave::Sine, sweep(400, 120, 0.05), plk(0.001, 0.04), 0.8);
    noise(b, 0.55, 0.1, Biquad::Type::BandPass, constant(1800), 0.8, plk(0.0005, 0.02), 0.6, 25);
    addReverb(b, 0.22, 0.5, 0.5, 0.4);
    return b;
}

Buffer perfect() {
    Buffer b;
    const double chord[4] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        // Later notes get a shorter hold, so at + hold is 0.95 s for each note: the chord builds
        // up in steps but lets go together.
        double at = i * 0.07, hold = 0.95 - at;
        // Each note is built in a buffer of its own, so that the filter sweep below starts at that
        // note's onset and leaves the other notes and the bells alone.
        Buffer voice;
        tone(
            voice, 0, hold + 0.5, Oscillator::Wave::Saw, constant(midiToHz(chord[i])),
            [hold](double t) { return adsr(t, 0.01, 0.25, 0.45, 0.45, hold); }, 0.22);
        // A second saw 0.4 % sharp beats slowly against the first, about twice a second for the
        // lowest note.
        tone(
            voice, 0, hold + 0.5, Oscillator::Wave::Saw, constant(midiToHz(chord[i]) * 1.004),
            [hold](double t) { return adsr(t, 0.01, 0.25, 0.45, 0.45, hold); }, 0.22);
        Biquad lp;
        for (size_t k = 0; k < voice.size(); ++k) {
            double t = static_cast<double>(k) / kSampleRate;
            // The cutoff falls from 5200 Hz towards 1200 Hz, so each note opens bright and
            // mellows. It is also set at k = 0, before the first sample is filtered.
            if (k % 32 == 0) lp.set(Biquad::Type::LowPass, 1200 + 4000 * std::exp(-t / 0.25), 0.8);
            voice[k] = lp.process(voice[k]);
        }
        ensure(b, at + voice.size() / static_cast<double>(kSampleRate));
        for (size_t k = 0; k < voice.size(); ++k)
            b[static_cast<size_t>(samplesFor(at)) + k] += voice[k];
        bell(b, at, midiToHz(chord[i] + 12), 0.9, 0.3, 2.0, 1.0, 0.3);
    }
    Rng rng(26);
    for (int i = 0; i < 16; ++i)
        tone(b, rng.range(0.3, 1.1), 0.06, Oscillator::Wave::Sine, constant(rng.range(5000, 9500)), plk(0.0005, 0.012),
             0.06);
    addReverb(b, 0.3, 0.6, 0.4, 0.7);
    return b;
}

// A falling minor phrase whose notes start 0.28 s apart; the last one is held longest.
Buffer gameOver() {
    Buffer b;
    const double notes[4] = {67, 63, 60, 55};
    const double at[4] = {0.0, 0.28, 0.56, 0.84};
    const double len[4] = {0.3, 0.3, 0.3, 1.1};
    for (int i = 0; i < 4; ++i) {
        double hold = len[i] - 0.05;
        bool last = i == 3;
        // Only the last note bends: its vibrato grows in over 0.3 s, and the pitch sinks by 3 %,
        // about half a semitone, in each second. The note is captured by value, so the function
        // holds no reference to the array.
        Fn hz = [n = notes[i], last](double t) {
            double vib = last ? 0.006 * std::sin(2 * M_PI * 5.5 * t) * std::min(1.0, t / 0.3) : 0.0;
            return midiToHz(n) * (1 + vib) * (last ? std::pow(0.97, t) : 1.0);
        };
        Fn env = [hold](double t) { return adsr(t, 0.015, 0.12, 0.6, 0.25, hold); };
        Buffer voice;
        tone(voice, 0, len[i] + 0.3, Oscillator::Wave::Square, hz, env, 0.18);
        tone(voice, 0, len[i] + 0.3, Oscillator::Wave::Sine, hz, env, 0.5);
        // A fresh filter for each voice keeps one note's state out of the next. The cutoff is
        // fixed, so setting it once is enough.
        Biquad lp;
        lp.set(Biquad::Type::LowPass, 1800, 0.7);
        for (float& s : voice)
            s = lp.process(s);
        ensure(b, at[i] + voice.size() / static_cast<double>(kSampleRate));
        for (size_t k = 0; k < voice.size(); ++k)
            b[static_cast<size_t>(samplesFor(at[i])) + k] += voice[k];
    }
    // A low, soft pad under the phrase.
    for (double n : {48.0, 55.0, 51.0})
        tone(
            b, 0, 2.0, Oscillator::Wave::Triangle, constant(midiToHz(n)),
            [](double t) { return adsr(t, 0.3, 0.4, 0.6, 0.6, 1.4); }, 0.12);
    addReverb(b, 0.3, 0.65, 0.5, 0.8);
    return b;
}

Buffer bombTouch() {
    // A small metallic tick: inharmonic partials of a struck plate.
    Buffer b;
    const double ratios[3] = {1.0, 2.76, 5.40};
    const double amps[3] = {0.6, 0.3, 0.15};
    // Higher partials die sooner, as in a real plate: 1800, 4968 and 9720 Hz with time constants
    // of 20, 10 and about 6.7 ms.
    for (int i = 0; i < 3; ++i)
        tone(b, 0, 0.09, Oscillator::Wave::Sine, constant(1800 * ratios[i]), plk(0.0003, 0.02 / (1 + i)), amps[i]);
    noise(b, 0, 0.015, Biquad::Type::HighPass, constant(5000), 0.7, plk(0.0002, 0.003), 0.4, 27);
    addReverb(b, 0.1, 0.2, 0.5, 0.1);
    return b;
}

Buffer commonClick() {
    Buffer b;
    tone(b, 0, 0.06, Oscillator::Wave::Sine, sweep(1100, 900, 0.02), plk(0.0005, 0.012), 0.8);
    noise(b, 0, 0.015, Biquad::Type::BandPass, constant(3500), 1.0, plk(0.0002, 0.003), 0.5, 28);
    addReverb(b, 0.08, 0.15, 0.5, 0.08);
    return b;
}

// Two falling tones, the second lower and starting before the first has ended; a quiet triangle
// doubles the second an octave up.
Buffer commonDelete() {
    Buffer b;
    tone(b, 0, 0.14, Oscillator::Wave::Sine, sweep(700, 560, 0.1), plk(0.003, 0.05), 0.7);
    tone(b, 0.09, 0.22, Oscillator::Wave::Sine, sweep(470, 330, 0.15), plk(0.003, 0.07), 0.7);
    tone(b, 0.09, 0.22, Oscillator::Wave::Triangle, sweep(940, 660, 0.15), plk(0.003, 0.04), 0.12);
    addReverb(b, 0.15, 0.3, 0.5, 0.2);
    return b;
}

// Noise and a sine sweep upwards together, which makes the swish sound like something leaving.
Buffer commonSend() {
    Buffer b;
    noise(
        b, 0, 0.38, Biquad::Type::BandPass, sweep(400, 4500, 0.34), 1.3,
        [](double t) { return adsr(t, 0.16, 0.1, 0.4, 0.12, 0.24); }, 0.6, 29);
    tone(
        b, 0.02, 0.36, Oscillator::Wave::Sine, sweep(500, 1500, 0.3),
        [](double t) { return adsr(t, 0.1, 0.1, 0.6, 0.12, 0.22); }, 0.35);
    addReverb(b, 0.2, 0.4, 0.5, 0.25);
    return b;
}

// The path is relative to the resource root. The peak is in decibels: -3 is about 0.71 of full
// scale, -5 about 0.56.
struct Effect {
    const char* file;
    Buffer (*make)();
    double peakDb;
};

// Sounds that play many times a second sit a little lower than the rest.
const Effect kEffects[] = {
    {"sound/fx_click.wav", click, -3},
    {"sound/fx_bomb.wav", bomb, -3},
    {"sound/fx_jewel.wav", jewel, -3},
    {"sound/fx_block_touch.wav", blockTouch, -5},
    {"sound/fx_break_block.wav", breakBlock, -3},
    {"sound/fx_open_msgbox.wav", openMsgbox, -3},
    {"sound/fx_item_upgrade.wav", itemUpgrade, -3},
    {"sound/fx_score_up.wav", scoreUp, -3},
    {"sound/fx_bomb_chance.wav", bombChance, -3},
    {"sound/fx_perfect.wav", perfect, -3},
    {"sound/fx_ball_shot.wav", ballShot, -5},
    {"sound/fx_gameover.wav", gameOver, -3},
    {"sound/fx_bomb_touch.wav", bombTouch, -5},
    {"commonlib/sound/common_snd_click.wav", commonClick, -3},
    {"commonlib/sound/common_snd_delete.wav", commonDelete, -3},
    {"commonlib/sound/common_snd_send.wav", commonSend, -3},
};

} // namespace

// Reads the same table as writeSoundEffects, so the list and the written files cannot drift apart.
std::vector<std::string> soundEffectFiles() {
    std::vector<std::string> out;
    for (const Effect& e : kEffects)
        out.push_back(e.file);
    return out;
}

// A failed write makes the result false but does not stop the remaining effects.
bool writeSoundEffects(const std::string& root) {
    bool ok = true;
    for (const Effect& e : kEffects) {
        Buffer b = e.make();
        // Levels are settled here, after the mix, because summed layers may go beyond the -1 to 1
        // range while an effect is being built.
        finish(b, e.peakDb, 0.5, 6.0);
        ok &= writeWav(root + "/" + e.file, b);
    }
    return ok;
}

} // namespace assetgen
