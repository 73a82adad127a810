#pragma once
// Packs named images into one texture and writes it with an Apple-style plist of frames
// (format 2: frame, offset, rotated, sourceColorRect, sourceSize per frame).
// Each frame gets `kPadding` pixels on every side, filled by extruding its edge pixels, so that
// linear filtering never samples a neighbour. Frames are never rotated or trimmed.
#include "Canvas.h"

#include <string>
#include <vector>

namespace assetgen {

class AtlasPacker {
public:
    static constexpr int kPadding = 2;

    // Takes ownership of the image. Returns false (and prints one line) for a repeated name.
    bool add(const std::string& name, Canvas&& image);
    bool has(const std::string& name) const;

    // Packs into the smallest power-of-two texture up to maxSize × maxSize and writes both files.
    // textureName is the file name recorded in the plist metadata. Returns false on failure.
    bool write(const std::string& pngPath, const std::string& plistPath, const std::string& textureName,
               int maxSize = 2048);

    struct Placement {
        std::string name;
        int x = 0, y = 0, w = 0, h = 0;
    };
    const std::vector<Placement>& placements() const { return placed_; }

private:
    struct Entry {
        std::string name;
        Canvas image;
    };
    bool pack(int width, int maxHeight, std::vector<Placement>& out, int& usedHeight) const;
    static void extrude(Canvas& atlas, int x, int y, int w, int h, int pad);

    std::vector<Entry> entries_;
    std::vector<Placement> placed_;
};

} // namespace assetgen
