/*
 * Envelopes here are pure functions of time, while the effects rewrite a mono buffer in place. The
 * echo and reverb steps lengthen the buffer before mixing in their tails, so finish belongs after
 * them: it trims, fades and sets the level of whatever they leave.
 */
#include "Synth.h"

#include <algorithm>

namespace assetgen {

double adsr(double t, double attack, double decay, double sustain, double release, double hold) {
    if (t < 0) return 0;
    auto held = [&](double u) {
        if (u < attack) return u / attack;
        u -= attack;
        if (u < decay) return 1.0 - (1.0 - sustain) * (u / decay);
        return sustain;
    };
    if (t < hold) return held(t);
    double r = t - hold;
    if (r >= release) return 0;
    // Release starts from the level reached at hold, so a note let go early does not jump. With
    // attack 0.1 and hold 0.05 it starts at 0.5, and halfway through release it is 0.5 * 0.25 =
    // 0.125.
    return held(hold) * (1.0 - r / release) * (1.0 - r / release);
}

double pluck(double t, double attack, double tau) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / tau);
}

void addReverb(Buffer& dry, double wet, double size, double damp, double tail) {
    size_t n = dry.size();
    dry.resize(n + static_cast<size_t>(samplesFor(tail)), 0.0f);
    Reverb rv(size, damp);
    Buffer out(dry.size());
    for (size_t i = 0; i < dry.size(); ++i) {
        float l, r;
        rv.process(dry[i], dry[i], l, r);
        out[i] = dry[i] + static_cast<float>(wet) * 0.5f * (l + r);
    }
    dry.swap(out);
}

void addEcho(Buffer& dry, double delaySeconds, double feedback, double wet) {
    size_t d = static_cast<size_t>(samplesFor(delaySeconds));
    if (d == 0) return;
    // Counts repeats until the feedback power falls to 1%: 0.5 gives 6.64, rounded up to 7. The
    // 0.05 floor keeps the logarithm finite at zero feedback; feedback must stay below 1.
    int repeats = static_cast<int>(std::ceil(std::log(0.01) / std::log(std::max(0.05, feedback))));
    size_t n = dry.size();
    dry.resize(n + d * static_cast<size_t>(repeats), 0.0f);
    Buffer echo(dry.size(), 0.0f);
    // Must run forwards, since each echo sample feeds on one written d samples earlier.
    for (size_t i = d; i < dry.size(); ++i)
        echo[i] = static_cast<float>((dry[i - d] + echo[i - d]) * feedback);
    for (size_t i = 0; i < dry.size(); ++i)
        dry[i] += static_cast<float>(wet) * echo[i];
}

void finish(Buffer& b, double peakDb, double fadeInMs, double fadeOutMs) {
    if (b.empty()) return;
    Biquad hp;
    hp.set(Biquad::Type::HighPass, 20.0, 0.707);
    for (float& s : b)
        s = hp.process(s);
    // Trim a silent tail so files end where the sound does.
    size_t end = b.size();
    float peak = 0;
    for (float s : b)
        peak = std::max(peak, std::fabs(s));
    // Silence leaves here, before the division by peak below.
    if (peak <= 0) return;
    while (end > 1 && std::fabs(b[end - 1]) < peak * 0.0005f)
        --end;
    b.resize(end);
    size_t fi = std::min(b.size(), static_cast<size_t>(samplesFor(fadeInMs / 1000.0)));
    for (size_t i = 0; i < fi; ++i)
        b[i] *= static_cast<float>(i) / fi;
    size_t fo = std::min(b.size(), static_cast<size_t>(samplesFor(fadeOutMs / 1000.0)));
    for (size_t i = 0; i < fo; ++i)
        b[b.size() - 1 - i] *= static_cast<float>(i) / fo;
    // Measured again because the fades may have lowered the peak.
    peak = 0;
    for (float s : b)
        peak = std::max(peak, std::fabs(s));
    float gain = static_cast<float>(std::pow(10.0, peakDb / 20.0) / peak);
    for (float& s : b)
        s *= gain;
}

} // namespace assetgen
