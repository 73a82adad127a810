/*
 * Synthesises a looping piece of music as samples and writes it to a stereo WAV. writeMusicWav
 * walks the bars and has the render functions add notes to three stereo buses: dry for bass and
 * percussion, wetSend for pads and keys, lead for the melody. The lead gets an echo, then the
 * buses are mixed through a reverb, folded to the loop length, levelled and saved. The render
 * functions add to what is already there and stop at the end of the buffer, so notes may overlap
 * and come in any order. Accompaniment and melody look up their chords by bar number in the same
 * tables.
 */
#include "MusicTrack.h"

#include "Synth.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <initializer_list>

namespace assetgen {
namespace {

constexpr double kBpm = 80;
// At 80 beats per minute a beat lasts 0.75 s, a bar 3 s and the 24 bars 72 s.
constexpr double kBeat = 60.0 / kBpm;
constexpr double kBar = 4 * kBeat;
constexpr int kBars = 24;
// Seconds rendered past the loop end for releases and echoes to ring out. It must not exceed the
// loop length, because the fold writes each tail sample at its index minus the loop length.
constexpr double kTail = 6.0;

// Notes are MIDI numbers. The pad notes run from low to high, which the panning and the arpeggio
// pattern rely on.
struct Chord {
    int bass;
    std::array<int, 4> pad;
};

// F major, one chord per bar. Section A, section B, then A again (with a new melody ending).
const Chord kFmaj7{41, {53, 57, 60, 64}}, kCE{40, {52, 55, 60, 64}}, kDm7{38, {53, 57, 60, 62}},
    kBbmaj7{46, {50, 53, 57, 62}}, kAm7{45, {52, 55, 57, 60}}, kCsus{36, {53, 55, 60, 65}}, kGm7{43, {50, 53, 55, 58}};
const Chord* const kSectionA[8] = {&kFmaj7, &kCE, &kDm7, &kBbmaj7, &kFmaj7, &kAm7, &kBbmaj7, &kCsus};
const Chord* const kSectionB[8] = {&kDm7, &kAm7, &kBbmaj7, &kFmaj7, &kGm7, &kAm7, &kBbmaj7, &kCsus};

// Bars 0 to 7 use section A, 8 to 15 section B and later ones A again: bar 18 is section 2, i = 2,
// hence kDm7.
const Chord& chordOfBar(int bar) {
    int section = bar / 8, i = bar % 8;
    return *(section == 1 ? kSectionB : kSectionA)[i];
}

struct Stereo {
    Buffer l, r;
    explicit Stereo(size_t n) : l(n, 0.0f), r(n, 0.0f) {}
    void add(size_t i, float v, double pan) { // pan -1 left … +1 right, equal power
        // Pan -1 to +1 becomes an angle from 0 to 90 degrees, and the squares of its cosine and
        // sine add up to 1. The centre gives 0.707 on each side. Beyond that range one gain would
        // turn negative.
        double a = (pan + 1) * M_PI / 4;
        l[i] += static_cast<float>(v * std::cos(a));
        r[i] += static_cast<float>(v * std::sin(a));
    }
};

// Two saws, detuned 0.3 % down and up, go to opposite sides for width, over a shared triangle an
// octave below. The release runs on after the hold, so one bar's chord fades under the next.
void renderPad(Stereo& out, double start, double hold, int midi, double amp, double pan) {
    const double release = 1.6;
    int s0 = samplesFor(start), n = samplesFor(hold + release);
    double hz = midiToHz(midi);
    Oscillator a(Oscillator::Wave::Saw, 0.1), b(Oscillator::Wave::Saw, 0.6), c(Oscillator::Wave::Triangle, 0.3);
    Biquad lpL, lpR;
    for (int i = 0; i < n && s0 + i < static_cast<int>(out.l.size()); ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        // Filter settings are renewed every 64 samples, which is enough for so slow a sweep. The
        // test also passes at i = 0, so both filters are set before their first sample.
        if (i % 64 == 0) {
            // The filter breathes slowly, opening in the middle of the chord.
            double cut = 700 + 500 * std::sin(M_PI * std::min(1.0, t / (hold + release)));
            lpL.set(Biquad::Type::LowPass, cut, 0.7);
            lpR.set(Biquad::Type::LowPass, cut * 1.05, 0.7);
        }
        double e = adsr(t, 0.9, 0.8, 0.8, release, hold) * amp;
        float va = a.next(hz * 0.997), vb = b.next(hz * 1.003), vc = c.next(hz * 0.5);
        out.add(static_cast<size_t>(s0 + i), lpL.process(va + 0.6f * vc) * static_cast<float>(e), pan - 0.5);
        out.add(static_cast<size_t>(s0 + i), lpR.process(vb + 0.6f * vc) * static_cast<float>(e), pan + 0.5);
    }
}

void renderBass(Stereo& out, double start, double dur, int midi, double amp) {
    // The extra 0.3 s leaves room for the 0.25 s release.
    int s0 = samplesFor(start), n = samplesFor(dur + 0.3);
    double hz = midiToHz(midi);
    Oscillator s(Oscillator::Wave::Sine), h(Oscillator::Wave::Triangle);
    for (int i = 0; i < n && s0 + i < static_cast<int>(out.l.size()); ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        double e = adsr(t, 0.01, 0.4, 0.55, 0.25, dur) * amp;
        float v = s.next(hz) + 0.25f * h.next(hz * 2);
        out.add(static_cast<size_t>(s0 + i), v * static_cast<float>(e), 0);
    }
}

// Electric-piano tone: FM with a 1:1 modulator whose brightness fades after the strike.
void renderKeys(Stereo& out, double start, double dur, int midi, double amp, double pan) {
    int s0 = samplesFor(start), n = samplesFor(dur + 0.8);
    double hz = midiToHz(midi), pc = 0, pm = 0;
    for (int i = 0; i < n && s0 + i < static_cast<int>(out.l.size()); ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        // After dur a straight fade multiplies the pluck decay and reaches zero 0.8 s later, just
        // where the note's samples end, so it stops without a click.
        double e = pluck(t, 0.003, 0.55) * (t < dur ? 1.0 : std::max(0.0, 1 - (t - dur) / 0.8)) * amp;
        // The modulation depth falls from 1.7 at the strike towards 0.3; after 0.12 s it is about
        // 0.8.
        double m = std::sin(2 * M_PI * pm) * (0.3 + 1.4 * std::exp(-t / 0.12));
        double v = std::sin(2 * M_PI * pc + m) * e;
        pc += hz / kSampleRate;
        pm += hz * 1.0 / kSampleRate;
        out.add(static_cast<size_t>(s0 + i), static_cast<float>(v), pan);
    }
}

void renderLead(Stereo& out, double start, double dur, int midi, double amp) {
    int s0 = samplesFor(start), n = samplesFor(dur + 0.5);
    double hz = midiToHz(midi);
    Oscillator tri(Oscillator::Wave::Triangle), sine(Oscillator::Wave::Sine);
    for (int i = 0; i < n && s0 + i < static_cast<int>(out.l.size()); ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        // Vibrato of 0.4 % at 5 Hz, faded in over the first 0.4 s so that the note starts in tune.
        double vib = 1 + 0.004 * std::sin(2 * M_PI * 5.0 * t) * std::min(1.0, t / 0.4);
        double e = adsr(t, 0.04, 0.3, 0.7, 0.45, dur) * amp;
        float v = 0.7f * tri.next(hz * vib) + 0.5f * sine.next(hz * 2 * vib) * 0.3f;
        out.add(static_cast<size_t>(s0 + i), v * static_cast<float>(e), 0.1);
    }
}

void renderKick(Stereo& out, double start, double amp) {
    int s0 = samplesFor(start), n = samplesFor(0.35);
    Oscillator s(Oscillator::Wave::Sine);
    for (int i = 0; i < n && s0 + i < static_cast<int>(out.l.size()); ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        // The pitch drops from 115 Hz towards 45 Hz within a few hundredths of a second, which
        // makes the thump.
        double hz = 45 + 70 * std::exp(-t / 0.03);
        out.add(static_cast<size_t>(s0 + i), s.next(hz) * static_cast<float>(pluck(t, 0.002, 0.12) * amp), 0);
    }
}

// The caller passes a different seed for each hit, so the hits differ while the whole render stays
// repeatable.
void renderShaker(Stereo& out, double start, double amp, double pan, uint64_t seed) {
    int s0 = samplesFor(start), n = samplesFor(0.08);
    Noise src(seed);
    Biquad hp;
    hp.set(Biquad::Type::HighPass, 6500, 0.8);
    for (int i = 0; i < n && s0 + i < static_cast<int>(out.l.size()); ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        out.add(static_cast<size_t>(s0 + i),
                hp.process(src.next()) * static_cast<float>(adsr(t, 0.006, 0.03, 0.0, 0.02, 0.03) * amp), pan);
    }
}

// The melody: a seeded walk over the F major pentatonic scale, landing on chord tones on
// strong beats. Rhythms come from a small set of one-bar figures (in beats).
struct Figure {
    // Number of entries of beats in use; those add up to 4, a full bar.
    int count;
    double beats[4];
};
// The order matters: renderMelody draws from the first four and takes entry 4, the whole note, for
// phrase ends.
const Figure kFigures[] = {{3, {1, 1, 2}}, {2, {3, 1}}, {3, {2, 1, 1}}, {3, {1.5, 0.5, 2}}, {1, {4}}, {2, {2, 2}}};
const int kScale[] = {65, 67, 69, 72, 74, 77, 79, 81}; // F G A C D F G A

// Compares pitch classes, so a pad note counts in any octave, but returns only notes of kScale. On
// a tie the lower note wins: around 67 with kDm7, both 65 and 69 are 2 away and 65 is kept.
int nearestChordTone(const Chord& c, int around) {
    int best = kScale[0], bestD = 99;
    for (int s : kScale)
        for (int p : c.pad)
            if (s % 12 == p % 12 && std::abs(s - around) < bestD) {
                bestD = std::abs(s - around);
                best = s;
            }
    return best;
}

// Each random draw moves the generator on, so adding or dropping one changes the rest of the tune.
// Phrase ends draw no figure but still draw their step.
void renderMelody(Stereo& out, Rng& rng, int firstBar, int bars, double amp) {
    int idx = 3; // start on C
    for (int b = 0; b < bars; ++b) {
        int bar = firstBar + b;
        const Chord& chord = chordOfBar(bar);
        bool phraseEnd = (b % 4) == 3;
        const Figure& f = phraseEnd ? kFigures[4] : kFigures[rng.next() % 4];
        double t = bar * kBar;
        for (int k = 0; k < f.count; ++k) {
            // A step of -2 to +2 scale places; the clamp below keeps the walk inside the eight
            // notes of kScale.
            int step = static_cast<int>(rng.next() % 5) - 2;
            idx = std::clamp(idx + step, 0, 7);
            int note = kScale[idx];
            if (k == 0) note = nearestChordTone(chord, note);
            // Moves the walk to the chord tone just chosen, so the next step starts from the note
            // that is heard.
            for (int i = 0; i < 8; ++i)
                if (kScale[i] == note) idx = i;
            double d = f.beats[k] * kBeat;
            // Leave a breath at the end of every other phrase.
            if (!(phraseEnd && (b % 8) == 7)) renderLead(out, t, d * 0.92, note, amp);
            t += d;
        }
    }
}

} // namespace

double musicLoopSeconds() { return kBars * kBar; }

bool writeMusicWav(const std::string& path) {
    const size_t loop = static_cast<size_t>(samplesFor(musicLoopSeconds()));
    const size_t total = loop + static_cast<size_t>(samplesFor(kTail));
    Stereo dry(total), lead(total), wetSend(total);

    for (int bar = 0; bar < kBars; ++bar) {
        const Chord& c = chordOfBar(bar);
        double t = bar * kBar;
        // Voices spread from pan -0.375 to +0.375. With the 0.5 that renderPad adds either way
        // they reach 0.875 at most, within the range of Stereo::add.
        for (int v = 0; v < 4; ++v)
            renderPad(wetSend, t, kBar - 0.2, c.pad[v], 0.05, (v - 1.5) * 0.25);
        // Bass: root on beat 1, fifth-ish pickup on beat 3 and a passing octave on the last eighth.
        renderBass(dry, t, kBeat * 1.8, c.bass, 0.32);
        renderBass(dry, t + 2 * kBeat, kBeat * 1.3, c.bass + 7, 0.24);
        renderBass(dry, t + 3.5 * kBeat, kBeat * 0.45, c.bass + 12, 0.16);
        // Arpeggio in eighths through the chord, an octave up, panned side to side.
        static const int pattern[8] = {0, 1, 2, 3, 2, 1, 2, 3};
        for (int e = 0; e < 8; ++e) {
            double at = t + e * kBeat / 2;
            int note = c.pad[pattern[e]] + 12;
            renderKeys(wetSend, at, kBeat / 2, note, (e % 2 ? 0.045 : 0.06), e % 2 ? 0.45 : -0.45);
        }
        // Percussion joins after four bars, at 12 s, and drops out again whenever the loop
        // restarts.
        if (bar >= 4) {
            renderKick(dry, t, 0.45);
            renderKick(dry, t + 2 * kBeat, 0.32);
            for (int e = 0; e < 8; ++e)
                renderShaker(dry, t + e * kBeat / 2, e % 2 ? 0.05 : 0.028, e % 2 ? 0.3 : -0.3,
                             static_cast<uint64_t>(bar * 8 + e + 100));
        }
    }
    // The melody also rests for bars 0 to 3. Bars 16 to 23 repeat the chords of section A, but a
    // second seed gives them a different tune.
    Rng melodyRng(0x6d656c6fu);
    renderMelody(lead, melodyRng, 4, 12, 0.11);
    Rng melodyRng2(0x6d656c70u);
    renderMelody(lead, melodyRng2, 16, 8, 0.11);

    // Ping-pong echo on the lead (dotted eighth), then everything but the bass and drums
    // into the room.
    const size_t d = static_cast<size_t>(samplesFor(kBeat * 0.75));
    // Each side repeats the other side's lead and echo from 0.5625 s earlier, so echoes bounce
    // across. The gains of 0.38 and 0.342 are below 1, so they die away. Only samples at i - d are
    // read, all of them finished.
    Buffer el(total, 0.0f), er(total, 0.0f);
    for (size_t i = d; i < total; ++i) {
        el[i] = 0.38f * (lead.r[i - d] + er[i - d]);
        er[i] = 0.38f * (lead.l[i - d] + el[i - d]) * 0.9f;
    }
    Reverb room(0.82, 0.45);
    Buffer outL(total), outR(total);
    for (size_t i = 0; i < total; ++i) {
        float sl = wetSend.l[i] + lead.l[i] + 0.5f * el[i];
        float sr = wetSend.r[i] + lead.r[i] + 0.5f * er[i];
        float wl, wr;
        // Bass and percussion reach the reverb at just 15 %, which keeps the low end clear.
        room.process(sl + 0.15f * dry.l[i], sr + 0.15f * dry.r[i], wl, wr);
        outL[i] = dry.l[i] + sl + 0.55f * wl;
        outR[i] = dry.r[i] + sr + 0.55f * wr;
    }
    // Fold the tail past the loop end onto the start: the loop then continues the tails of its
    // own last bar, exactly as it will when it repeats.
    for (size_t i = loop; i < total; ++i) {
        outL[i - loop] += outL[i];
        outR[i - loop] += outR[i];
    }
    // Cut only after the fold, since this discards the tail.
    outL.resize(loop);
    outR.resize(loop);

    // DC removal and a gentle peak normalisation to -3 dBFS; no fades, the loop must stay whole.
    for (Buffer* ch : {&outL, &outR}) {
        // A double sum keeps its precision over millions of samples. Each channel has its own
        // mean.
        double mean = 0;
        for (float s : *ch)
            mean += s;
        mean /= static_cast<double>(ch->size());
        for (float& s : *ch)
            s -= static_cast<float>(mean);
    }
    // One peak for both channels, so the shared gain keeps the stereo balance. It is measured
    // after the mean is removed, as that shifts the samples.
    float peak = 0;
    for (size_t i = 0; i < loop; ++i)
        peak = std::max({peak, std::fabs(outL[i]), std::fabs(outR[i])});
    // Silence would make the gain below divide by zero.
    if (peak <= 0) {
        std::fprintf(stderr, "[assetgen] music rendered silent\n");
        return false;
    }
    // -3 dB is a factor of about 0.708, which becomes the new peak.
    float gain = static_cast<float>(std::pow(10.0, -3.0 / 20.0) / peak);
    for (size_t i = 0; i < loop; ++i) {
        outL[i] *= gain;
        outR[i] *= gain;
    }
    return writeWav(path, outL, &outR);
}

} // namespace assetgen
