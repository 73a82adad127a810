#pragma once
// Stereo room reverberation for the synthesised sounds.
#include <cstddef>
#include <vector>

namespace assetgen {

// A small stereo room: parallel damped combs into series all-passes (after Schroeder and
// Moorer). `size` 0..1 scales the room, `damp` 0..1 darkens the tail.
class Reverb {
public:
    Reverb(double size, double damp);
    // Processes a mono or stereo input sample into a stereo wet output.
    void process(float inL, float inR, float& outL, float& outR);

private:
    struct Comb {
        std::vector<float> buf;
        size_t pos = 0;
        float store = 0;
    };
    struct AllPass {
        std::vector<float> buf;
        size_t pos = 0;
    };
    std::vector<Comb> combL_, combR_;
    std::vector<AllPass> apL_, apR_;
    float feedback_, damp_;
};

} // namespace assetgen
