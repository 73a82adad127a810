/*
 * Collects uniquely named images, arranges them on shelves in one power-of-two texture, and writes
 * that texture as a PNG with a plist describing where each frame lies. Images are added first;
 * write then runs the packing for several widths, keeps the best layout, draws each image and
 * stretches its edges into the padding. The chosen layout stays in placed_, which is what
 * placements() returns, so it is meaningful only after a successful packing.
 */
#include "AtlasPacker.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>

namespace assetgen {

// Names have to be unique because write looks images up by name. A rejected image is not moved
// from, so the caller still holds it.
bool AtlasPacker::add(const std::string& name, Canvas&& image) {
    if (has(name)) {
        std::fprintf(stderr, "[assetgen] atlas frame %s added twice\n", name.c_str());
        return false;
    }
    entries_.push_back(Entry{name, std::move(image)});
    return true;
}

bool AtlasPacker::has(const std::string& name) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; });
}

// Tries one texture width without changing the packer. On failure out may hold part of a layout
// and usedHeight is not set, so the caller has to discard both.
bool AtlasPacker::pack(int width, int maxHeight, std::vector<Placement>& out, int& usedHeight) const {
    // Shelf packing, tallest first: the atlas is mostly many equal ball cells plus a few large
    // pieces, which shelves handle with little waste. Ties sort by name to stay deterministic.
    std::vector<size_t> order(entries_.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const Canvas& ia = entries_[a].image;
        const Canvas& ib = entries_[b].image;
        if (ia.height() != ib.height()) return ia.height() > ib.height();
        if (ia.width() != ib.width()) return ia.width() > ib.width();
        return entries_[a].name < entries_[b].name;
    });
    out.clear();
    int x = 0, y = 0, shelf = 0;
    for (size_t i : order) {
        // Cells include the padding on both sides, while the recorded placement is the bare frame
        // inside its cell.
        int w = entries_[i].image.width() + 2 * kPadding;
        int h = entries_[i].image.height() + 2 * kPadding;
        if (w > width) return false;
        // Starts a new shelf below the current one. At width 256, 100-pixel frames take cells of
        // 104: two fit at x = 0 and 104, the third would end at 312 and goes to y = 104.
        if (x + w > width) {
            y += shelf;
            x = 0;
            shelf = 0;
        }
        if (y + h > maxHeight) return false;
        out.push_back({entries_[i].name, x + kPadding, y + kPadding, w - 2 * kPadding, h - 2 * kPadding});
        x += w;
        shelf = std::max(shelf, h);
    }
    // The last shelf has not been added to y yet, so its height is added here.
    usedHeight = y + shelf;
    return true;
}

// Copies the frame's outermost pixels outwards. The frame has to lie at least pad pixels inside
// the atlas on every side, as nothing is checked here; pack ensures it by offsetting each frame by
// kPadding.
void AtlasPacker::extrude(Canvas& atlas, int x, int y, int w, int h, int pad) {
    uint32_t* px = atlas.pixels();
    int stride = atlas.stridePixels();
    auto at = [&](int xx, int yy) -> uint32_t& { return px[yy * stride + xx]; };
    for (int yy = y; yy < y + h; ++yy)
        for (int k = 1; k <= pad; ++k) {
            at(x - k, yy) = at(x, yy);
            at(x + w - 1 + k, yy) = at(x + w - 1, yy);
        }
    // Runs after the side columns are filled and spans them too, so the padding corners receive
    // the frame's corner pixels.
    for (int xx = x - pad; xx < x + w + pad; ++xx)
        for (int k = 1; k <= pad; ++k) {
            at(xx, y - k) = at(xx, y);
            at(xx, y + h - 1 + k) = at(xx, y + h - 1);
        }
    atlas.markDirty();
}

bool AtlasPacker::write(const std::string& pngPath, const std::string& plistPath, const std::string& textureName,
                        int maxSize) {
    int width = 0, height = 0;
    bool ok = false;
    // Smallest area first: try every power-of-two width, keep the one whose height is least area.
    long bestArea = -1;
    for (int w = 64; w <= maxSize; w *= 2) {
        std::vector<Placement> trial;
        int used = 0;
        if (!pack(w, maxSize, trial, used)) continue;
        // Rounds the used height up to a power of two, at least 64: 530 becomes 1024.
        int h = 64;
        while (h < used)
            h *= 2;
        long area = static_cast<long>(w) * h;
        // On equal area the shape closer to a square wins: 1024 by 1024 replaces 512 by 2048.
        if (bestArea < 0 || area < bestArea || (area == bestArea && std::abs(w - h) < std::abs(width - height))) {
            bestArea = area;
            width = w;
            height = h;
            placed_ = trial;
            ok = true;
        }
    }
    if (!ok) {
        std::fprintf(stderr, "[assetgen] atlas frames do not fit in %dx%d\n", maxSize, maxSize);
        return false;
    }
    Canvas atlas(width, height);
    // Each image has to be drawn before extrude runs, since extrude reads the edge pixels back
    // from the atlas.
    for (const Placement& p : placed_) {
        auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == p.name; });
        atlas.blit(it->image, p.x, p.y);
        extrude(atlas, p.x, p.y, p.w, p.h, kPadding);
    }
    if (!atlas.writePng(pngPath)) return false;

    // Sorts a copy by name, so the order in the plist does not depend on the packing and placed_
    // keeps its own order.
    std::vector<Placement> sorted = placed_;
    std::sort(sorted.begin(), sorted.end(), [](const Placement& a, const Placement& b) { return a.name < b.name; });
    FILE* f = std::fopen(plistPath.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "[assetgen] cannot write %s\n", plistPath.c_str());
        return false;
    }
    std::fprintf(f, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                    "<plist version=\"1.0\">\n<dict>\n\t<key>frames</key>\n\t<dict>\n");
    for (const Placement& p : sorted) {
        std::fprintf(f,
                     "\t\t<key>%s</key>\n\t\t<dict>\n"
                     "\t\t\t<key>frame</key>\n\t\t\t<string>{{%d,%d},{%d,%d}}</string>\n"
                     "\t\t\t<key>offset</key>\n\t\t\t<string>{0,0}</string>\n"
                     "\t\t\t<key>rotated</key>\n\t\t\t<false/>\n"
                     "\t\t\t<key>sourceColorRect</key>\n\t\t\t<string>{{0,0},{%d,%d}}</string>\n"
                     "\t\t\t<key>sourceSize</key>\n\t\t\t<string>{%d,%d}</string>\n"
                     "\t\t</dict>\n",
                     p.name.c_str(), p.x, p.y, p.w, p.h, p.w, p.h, p.w, p.h);
    }
    std::fprintf(f,
                 "\t</dict>\n\t<key>metadata</key>\n\t<dict>\n"
                 "\t\t<key>format</key>\n\t\t<integer>2</integer>\n"
                 "\t\t<key>size</key>\n\t\t<string>{%d,%d}</string>\n"
                 "\t\t<key>textureFileName</key>\n\t\t<string>%s</string>\n"
                 "\t</dict>\n</dict>\n</plist>\n",
                 width, height, textureName.c_str());
    // Buffered data may reach the disk only in fclose, so its result counts as well. It is called
    // first in the expression so that the file is closed even after an earlier write error.
    bool good = std::ferror(f) == 0;
    good = (std::fclose(f) == 0) && good;
    if (!good) std::fprintf(stderr, "[assetgen] cannot write %s\n", plistPath.c_str());
    return good;
}

} // namespace assetgen
