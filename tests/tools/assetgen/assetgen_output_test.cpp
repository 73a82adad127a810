// Checks the content that tools/assetgen generates into QUILLIX_RESOURCES: the sprite atlas and
// its plist, the bitmap font, the splash pictures, the sound effects and the music.
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// An unset variable becomes an empty string, since a std::string must not be built from a null
// pointer.
std::string resourceRoot() {
    const char* env = std::getenv("QUILLIX_RESOURCES");
    return env ? env : "";
}

// A file that cannot be opened gives an empty vector rather than an error. loadPng and parseWav
// both treat that as failure. The extra parentheses stop the line from being read as a function
// declaration.
std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Image {
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    // Pixels are stored row by row, four bytes each: with w = 100, at(2, 1) starts at byte (100 +
    // 2) * 4 = 408. There is no bounds check, so tests check the decoded size or the frame first.
    const unsigned char* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; }
};

// Failure is reported as an image with w = 0, which is what the tests assert on before they touch
// pixels.
Image loadPng(const std::string& path) {
    Image img;
    std::vector<unsigned char> bytes = readFile(path);
    if (bytes.empty()) return img;
    int comp = 0;
    // The final 4 makes the decoder expand every picture to RGBA, whatever the file holds, so the
    // buffer is exactly w * h * 4 bytes.
    unsigned char* px = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &img.w, &img.h, &comp, 4);
    // Returns a fresh Image instead of img, so a failed decode cannot leave a size without pixels.
    if (!px) return Image{};
    img.rgba.assign(px, px + static_cast<size_t>(img.w) * img.h * 4);
    stbi_image_free(px);
    return img;
}

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// Parses "{{x,y},{w,h}}" or "{w,h}" (then x = y = 0). Returns false on anything else.
bool parseRect(const std::string& s, Rect& r) {
    // sscanf returns the number of values converted. For "{640,480}" this format stops at the
    // second brace with none, and the shorter format below then converts 2.
    if (std::sscanf(s.c_str(), "{{%d,%d},{%d,%d}}", &r.x, &r.y, &r.w, &r.h) == 4) return true;
    // Clears whatever a partly matching first attempt may have stored.
    r.x = r.y = 0;
    return std::sscanf(s.c_str(), "{%d,%d}", &r.w, &r.h) == 2;
}

// A plist <dict> as key → value node.
std::map<std::string, pugi::xml_node> dictEntries(pugi::xml_node dict) {
    std::map<std::string, pugi::xml_node> out;
    // A plist dict alternates key and value elements, so the sibling after a key is its value. If
    // a key is repeated, the later value wins.
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key"))
        out[k.text().get()] = k.next_sibling();
    return out;
}

// The text fields stay unparsed, because the tests compare them with the exact strings the packer
// has to write.
struct Frame {
    Rect rect;
    std::string offset, sourceColorRect, sourceSize;
    std::string rotated;
};

// Loads the plist and the texture once for the whole suite, as decoding them per test would be
// slow. The nodes in meta_ are handles into doc_, so doc_ has to stay loaded as long as they are
// used.
class AtlasTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string root = resourceRoot();
        ASSERT_FALSE(root.empty()) << "QUILLIX_RESOURCES is not set";
        pugi::xml_parse_result res = doc_.load_file((root + "/image/game_img.plist").c_str());
        ASSERT_TRUE(res) << res.description();
        auto top = dictEntries(doc_.child("plist").child("dict"));
        ASSERT_TRUE(top.count("frames"));
        ASSERT_TRUE(top.count("metadata"));
        // A malformed rectangle is reported with the frame's name and the loop goes on. A missing
        // key yields a null node whose text is empty, so it shows up later as a mismatch instead
        // of a crash.
        for (auto& [name, node] : dictEntries(top["frames"])) {
            auto f = dictEntries(node);
            Frame fr;
            EXPECT_TRUE(parseRect(f["frame"].text().get(), fr.rect)) << name;
            fr.offset = f["offset"].text().get();
            fr.sourceColorRect = f["sourceColorRect"].text().get();
            fr.sourceSize = f["sourceSize"].text().get();
            // A plist boolean is an empty element, <true/> or <false/>, so its value is the
            // element's name and not its text.
            fr.rotated = f["rotated"].name();
            frames_[name] = fr;
        }
        meta_ = dictEntries(top["metadata"]);
        atlas_ = loadPng(root + "/image/game_img.png");
    }
    static void TearDownTestSuite() {
        frames_.clear();
        meta_.clear();
        atlas_ = Image{};
    }

    // Returns null for an unknown name, without inserting it as operator[] would. The pointer
    // refers into frames_ and stays valid until the suite is torn down.
    static const Frame* frame(const std::string& name) {
        auto it = frames_.find(name);
        return it == frames_.end() ? nullptr : &it->second;
    }

    static pugi::xml_document doc_;
    static std::map<std::string, Frame> frames_;
    static std::map<std::string, pugi::xml_node> meta_;
    static Image atlas_;
};

pugi::xml_document AtlasTest::doc_;
std::map<std::string, Frame> AtlasTest::frames_;
std::map<std::string, pugi::xml_node> AtlasTest::meta_;
Image AtlasTest::atlas_;

TEST_F(AtlasTest, MetadataDescribesTheTexture) {
    ASSERT_GT(atlas_.w, 0) << "game_img.png does not decode";
    EXPECT_EQ(std::string(meta_["format"].text().get()), "2");
    EXPECT_EQ(std::string(meta_["textureFileName"].text().get()), "game_img.png");
    Rect size;
    ASSERT_TRUE(parseRect(meta_["size"].text().get(), size));
    EXPECT_EQ(size.w, atlas_.w);
    EXPECT_EQ(size.h, atlas_.h);
    // 2048 is also the default maxSize of AtlasPacker::write.
    EXPECT_LE(atlas_.w, 2048);
    EXPECT_LE(atlas_.h, 2048);
}

// Frame sizes in pixels (one pixel per design point) as the game uses them.
struct ExpectedFrame {
    // The ranges include both ends, so equal minimum and maximum demand one exact size. The name
    // is a borrowed pointer whose string has to outlive the entry.
    const char* name;
    int minW, maxW, minH, maxH;
};

// circle_100 has to be exactly 100 by 100, while circle_gg may be anything from 32 to 128 on each
// side. The ball frames are added by the test itself.
const ExpectedFrame kFrames[] = {
    {"circle_100", 100, 100, 100, 100},   {"circle_e_100", 100, 100, 100, 100},  {"circle_e4_108", 108, 108, 108, 108},
    {"circle_gg", 32, 128, 32, 128},      {"white_circle", 128, 512, 128, 512},  {"box_11", 11, 11, 11, 11},
    {"box_e_11", 11, 11, 11, 11},         {"triangle_118", 116, 130, 136, 150},  {"triangle_e_118", 116, 130, 136, 150},
    {"round_box_16_40", 40, 40, 40, 40},  {"round_box_16_40_h", 40, 40, 30, 40}, {"round_edge_16_44", 44, 44, 44, 44},
    {"more_ball", 110, 130, 110, 130},    {"item_jewel", 48, 128, 48, 128},      {"item_bomb", 48, 128, 48, 128},
    {"new_mark", 40, 160, 20, 100},       {"help_arrow", 60, 320, 60, 320},      {"speed_arrow", 16, 33, 16, 60},
    {"result_guage", 150, 220, 150, 220}, {"retry_icon", 60, 200, 60, 200},      {"video_clip", 40, 160, 30, 160},
    {"indicator", 40, 160, 40, 160},      {"icon_star", 40, 160, 40, 160},       {"icon_save", 40, 160, 40, 160},
    {"best_mark", 40, 160, 30, 160},      {"btn_menu", 60, 140, 60, 140},        {"btn_home", 100, 200, 100, 200},
    {"btn_rank", 100, 200, 100, 200},     {"btn_setting", 100, 200, 100, 200},   {"btn_empty", 100, 200, 100, 200},
    {"btn_back", 60, 160, 60, 160},       {"quillix", 300, 600, 80, 300},        {"quillix_over1", 300, 600, 4, 300},
    {"quillix_park", 20, 300, 80, 300},
};

TEST_F(AtlasTest, EveryNamedFrameHasItsSizeAndLiesInsideTheTexture) {
    std::vector<ExpectedFrame> expected(std::begin(kFrames), std::end(kFrames));
    // All 81 strings are created and filled before c_str() is taken from them below. Growing the
    // vector afterwards could move short strings and leave the name pointers dangling.
    std::vector<std::string> ballNames(81);
    for (int i = 0; i <= 80; ++i) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "ball%03d", i);
        ballNames[static_cast<size_t>(i)] = buf;
    }
    for (const std::string& n : ballNames)
        expected.push_back({n.c_str(), 100, 100, 100, 100});
    for (const ExpectedFrame& s : expected) {
        SCOPED_TRACE(s.name);
        const Frame* f = frame(s.name);
        ASSERT_NE(f, nullptr) << "missing frame";
        EXPECT_GE(f->rect.w, s.minW);
        EXPECT_LE(f->rect.w, s.maxW);
        EXPECT_GE(f->rect.h, s.minH);
        EXPECT_LE(f->rect.h, s.maxH);
        EXPECT_GE(f->rect.x, 0);
        EXPECT_GE(f->rect.y, 0);
        // The right and bottom edges are exclusive, so a frame may end exactly at the texture
        // size.
        EXPECT_LE(f->rect.x + f->rect.w, atlas_.w);
        EXPECT_LE(f->rect.y + f->rect.h, atlas_.h);
        // Frames are stored whole and upright: zero offset, no rotation, and a source rectangle
        // and size equal to the frame's own. A 100 by 100 frame therefore has to read
        // "{{0,0},{100,100}}" and "{100,100}".
        EXPECT_EQ(f->offset, "{0,0}");
        EXPECT_EQ(f->rotated, "false");
        char expect[64];
        std::snprintf(expect, sizeof expect, "{{0,0},{%d,%d}}", f->rect.w, f->rect.h);
        EXPECT_EQ(f->sourceColorRect, expect);
        std::snprintf(expect, sizeof expect, "{%d,%d}", f->rect.w, f->rect.h);
        EXPECT_EQ(f->sourceSize, expect);
    }
}

TEST_F(AtlasTest, FramesKeepTwoPixelsApart) {
    // Each frame owns a 2-pixel border (its extruded edge): borders may touch, frames may not.
    std::vector<std::pair<std::string, Rect>> all(frames_.size());
    // std::transform assigns to existing elements, which is why the vector is sized to the map
    // beforehand.
    std::transform(frames_.begin(), frames_.end(), all.begin(),
                   [](auto& p) { return std::make_pair(p.first, p.second.rect); });
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j) {
            const Rect& a = all[i].second;
            const Rect& b = all[j].second;
            // The gap of 4 is two borders of 2. A frame at x = 2 with width 100 ends at 102, so
            // its neighbour may start at 106 or later. Being clear on one axis is enough.
            bool apart = a.x + a.w + 4 <= b.x || b.x + b.w + 4 <= a.x || a.y + a.h + 4 <= b.y || b.y + b.h + 4 <= a.y;
            EXPECT_TRUE(apart) << all[i].first << " and " << all[j].first << " are closer than 4 px";
        }
}

// A tint multiplies the stored colour, so only white takes on the tint exactly. With straight
// alpha a half-transparent white pixel stays near 255, while premultiplied storage would hold
// about 128 and fail the limit of 250.
TEST_F(AtlasTest, TintedFramesAreWhiteWithStraightAlpha) {
    ASSERT_GT(atlas_.w, 0);
    for (const char* name : {"circle_100", "circle_e_100", "box_11", "box_e_11", "triangle_118", "round_box_16_40",
                             "round_edge_16_44", "result_guage", "btn_empty", "speed_arrow"}) {
        SCOPED_TRACE(name);
        const Frame* f = frame(name);
        ASSERT_NE(f, nullptr);
        int partial = 0, opaque = 0;
        for (int y = 0; y < f->rect.h; ++y)
            for (int x = 0; x < f->rect.w; ++x) {
                const unsigned char* p = atlas_.at(f->rect.x + x, f->rect.y + y);
                // The colour of a fully transparent pixel is never seen, so it is not checked.
                if (p[3] == 0) continue;
                // Premultiplied storage would darken the antialiased rim when tinted.
                ASSERT_GE(std::min({p[0], p[1], p[2]}), 250) << "pixel " << x << "," << y << " alpha " << int(p[3]);
                (p[3] == 255 ? opaque : partial)++;
            }
        EXPECT_GT(opaque, 0);
        // box_11 is exempt from the need for partly transparent pixels: a box whose edges fall on
        // whole pixels has none.
        if (std::string(name) != "box_11") {
            EXPECT_GT(partial, 0) << "edges should be antialiased";
        }
    }
}

TEST_F(AtlasTest, ShapesHaveTheExpectedCoverage) {
    const Frame* disc = frame("circle_100");
    const Frame* ring = frame("circle_e_100");
    const Frame* box = frame("box_11");
    ASSERT_TRUE(disc && ring && box);
    // Takes coordinates relative to the frame and adds the frame's position in the atlas.
    auto alpha = [](const Frame* f, int x, int y) { return int(atlas_.at(f->rect.x + x, f->rect.y + y)[3]); };
    EXPECT_EQ(alpha(disc, 50, 50), 255);
    // Pixel (1, 1) lies about 69 pixels from the centre at (50, 50), well outside a radius of 50.
    EXPECT_EQ(alpha(disc, 1, 1), 0);
    EXPECT_EQ(alpha(ring, 50, 50), 0);  // hollow
    EXPECT_EQ(alpha(ring, 50, 2), 255); // rim
    // Covers the inner 7 by 7 pixels of the 11 by 11 box and leaves the outer two on each side
    // free, so corners may be shaped.
    for (int y = 2; y < 9; ++y)
        for (int x = 2; x < 9; ++x)
            EXPECT_EQ(alpha(box, x, y), 255) << x << "," << y;
}

TEST_F(AtlasTest, EdgesAreExtrudedIntoThePadding) {
    // box_11 is nine-sliced: its solid edge must continue past the frame so filtering at the
    // frame border does not fade into a neighbour or into transparency.
    const Frame* box = frame("box_11");
    ASSERT_NE(box, nullptr);
    // k walks outwards through both padding pixels. Each has to equal the nearest frame pixel in
    // all four channels.
    for (int k = 1; k <= 2; ++k) {
        // Offset 5 is the middle of the 11-pixel edge, away from the corners.
        const unsigned char* inner = atlas_.at(box->rect.x, box->rect.y + 5);
        const unsigned char* outer = atlas_.at(box->rect.x - k, box->rect.y + 5);
        EXPECT_TRUE(std::equal(inner, inner + 4, outer)) << "left padding " << k;
        inner = atlas_.at(box->rect.x + 5, box->rect.y + box->rect.h - 1);
        outer = atlas_.at(box->rect.x + 5, box->rect.y + box->rect.h - 1 + k);
        EXPECT_TRUE(std::equal(inner, inner + 4, outer)) << "bottom padding " << k;
    }
}

TEST_F(AtlasTest, BallSkinsAreDistinctDiscs) {
    // Holds the full pixel data of each skin seen so far. Inserting an identical buffer fails,
    // which exposes two skins that look the same.
    std::set<std::vector<unsigned char>> seen;
    for (int i = 0; i <= 80; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "ball%03d", i);
        SCOPED_TRACE(name);
        const Frame* f = frame(name);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(atlas_.at(f->rect.x + 50, f->rect.y + 50)[3], 255);
        // (2, 2) is about 68 pixels from the centre, beyond the 50-pixel half width of the frame.
        EXPECT_EQ(atlas_.at(f->rect.x + 2, f->rect.y + 2)[3], 0) << "corner outside the ball must be clear";
        std::vector<unsigned char> pixels;
        // Copied row by row, because neighbouring rows of a frame are a whole atlas width apart in
        // memory.
        for (int y = 0; y < f->rect.h; ++y) {
            const unsigned char* row = atlas_.at(f->rect.x, f->rect.y + y);
            pixels.insert(pixels.end(), row, row + f->rect.w * 4);
        }
        EXPECT_TRUE(seen.insert(pixels).second) << "same picture as an earlier skin";
    }
}

// ---- bitmap font --------------------------------------------------------------------------

std::map<std::string, int> fields(const std::string& line) {
    // Collects the numeric key=value pairs of one font line: "char id=65 x=10" gives id = 65 and x
    // = 10, and the bare word "char" is dropped.
    std::map<std::string, int> out;
    std::istringstream in(line);
    std::string tok;
    while (in >> tok) {
        size_t eq = tok.find('=');
        // Quoted values are text and are skipped. An equals sign at the end of a token is fine,
        // since the next character is then the string's terminating null.
        if (eq == std::string::npos || tok[eq + 1] == '"') continue;
        // atoi stops at the first character that is not part of a number, so a list such as
        // 1,2,3,4 keeps only its first value.
        out[tok.substr(0, eq)] = std::atoi(tok.c_str() + eq + 1);
    }
    return out;
}

TEST(BitmapFont, HasEveryPrintableAsciiGlyphInsideItsPage) {
    std::string root = resourceRoot();
    std::ifstream in(root + "/fonts/PT_Caption.fnt");
    ASSERT_TRUE(in.good());
    std::map<std::string, int> common;
    std::string pageFile;
    std::map<int, std::map<std::string, int>> chars;
    std::string line;
    // The trailing space in each prefix matters: it keeps a "chars count=" line from being taken
    // for a glyph.
    while (std::getline(in, line)) {
        if (line.rfind("common ", 0) == 0) common = fields(line);
        if (line.rfind("page ", 0) == 0) {
            size_t a = line.find("file=\"");
            ASSERT_NE(a, std::string::npos);
            // file=" is six characters long. If it starts at 10, the name starts at 16, and a
            // closing quote at 30 gives a length of 30 - 10 - 6 = 14.
            pageFile = line.substr(a + 6, line.find('"', a + 6) - a - 6);
        }
        if (line.rfind("char ", 0) == 0) {
            auto f = fields(line);
            chars[f["id"]] = f;
        }
    }
    // operator[] yields 0 for a field the file did not have, so a missing lineHeight fails here
    // too.
    ASSERT_GT(common["lineHeight"], 0);
    EXPECT_GT(common["base"], 0);
    EXPECT_LE(common["base"], common["lineHeight"]);
    EXPECT_EQ(common["pages"], 1);
    ASSERT_EQ(pageFile, "PT_Caption.png");
    Image page = loadPng(root + "/fonts/" + pageFile);
    ASSERT_GT(page.w, 0);
    EXPECT_EQ(common["scaleW"], page.w);
    EXPECT_EQ(common["scaleH"], page.h);
    // 32 to 126 is the printable ASCII range, 95 characters from space to tilde.
    for (int id = 32; id <= 126; ++id) {
        SCOPED_TRACE(id);
        // count() has to come before operator[], which would otherwise insert an empty glyph and
        // hide that it is missing.
        ASSERT_TRUE(chars.count(id)) << "missing glyph";
        auto& c = chars[id];
        EXPECT_GT(c["xadvance"], 0);
        EXPECT_EQ(c["page"], 0);
        EXPECT_GE(c["x"], 0);
        EXPECT_GE(c["y"], 0);
        EXPECT_LE(c["x"] + c["width"], page.w);
        EXPECT_LE(c["y"] + c["height"], page.h);
        // A space has nothing to draw and may have an empty rectangle. Its advance and position
        // have been checked by now.
        if (id == ' ') continue;
        ASSERT_GT(c["width"], 0);
        ASSERT_GT(c["height"], 0);
        // Allows two pixels below the line: with a lineHeight of 40, a yoffset of 10 and a height
        // of 32 just pass.
        EXPECT_LE(c["yoffset"] + c["height"], common["lineHeight"] + 2);
        // Counts the visible pixels, so a rectangle that points at a blank part of the page is
        // caught even when its numbers are valid.
        int ink = 0;
        for (int y = 0; y < c["height"]; ++y)
            for (int x = 0; x < c["width"]; ++x) {
                const unsigned char* p = page.at(c["x"] + x, c["y"] + y);
                if (p[3] > 0) {
                    ++ink;
                    EXPECT_GE(std::min({p[0], p[1], p[2]}), 250) << "glyphs must be white to take a tint";
                }
            }
        EXPECT_GT(ink, 0) << "glyph rectangle is empty";
    }
    // The number labels show digits, separators and the ball count "x12": they must be legible
    // at the scales the game uses (0.3 to 3): digits at least 30 px high in the page.
    for (int id : {'0', '5', '8'})
        EXPECT_GE(chars[id]["height"], 30) << char(id);
}

// ---- splash pictures ----------------------------------------------------------------------

TEST(SplashPictures, HaveTheirSizesAndAreOpaque) {
    const struct {
        const char* file;
        int w, h;
    } cases[] = {{"Default@2x.png", 640, 1136}, {"Default@2x~ipad.png", 1536, 2048}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.file);
        Image img = loadPng(resourceRoot() + "/" + c.file);
        // A picture that failed to decode has w = 0 and stops here, before any pixel is read.
        ASSERT_EQ(img.w, c.w);
        ASSERT_EQ(img.h, c.h);
        // Samples a coarse grid to stay fast: 31 rows of 16 points, 496 in all, for the 640 by
        // 1136 picture.
        for (int y = 0; y < img.h; y += 37)
            for (int x = 0; x < img.w; x += 41)
                ASSERT_EQ(img.at(x, y)[3], 255) << x << "," << y;
        // Not a flat fill: the title is there (many bright, saturated pixels).
        int bright = 0;
        for (int y = 0; y < img.h; y += 3)
            for (int x = 0; x < img.w; x += 3) {
                // A pixel counts when its strongest channel is above 200 and exceeds the weakest
                // by more than 100. (255, 200, 40) counts with a spread of 215, while white has a
                // spread of 0 and does not.
                const unsigned char* p = img.at(x, y);
                if (std::max({p[0], p[1], p[2]}) > 200 &&
                    std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 100)
                    ++bright;
            }
        EXPECT_GT(bright, 500);
    }
}

// ---- sounds -------------------------------------------------------------------------------

struct Wav {
    // Samples of all channels are interleaved in one list, so its length has to be divided by
    // channels to get a duration.
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::vector<int16_t> samples;
};

// Builds the value byte by byte, so it depends neither on the host's byte order nor on alignment:
// 44 AC 00 00 in hex gives 44100. The top byte is widened first to keep its shift out of the sign
// bit of an int.
uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Walks the RIFF chunks; false when the file is not a well-formed WAVE.
bool parseWav(const std::vector<unsigned char>& d, Wav& w) {
    if (d.size() < 12 || std::string(d.begin(), d.begin() + 4) != "RIFF" ||
        std::string(d.begin() + 8, d.begin() + 12) != "WAVE")
        return false;
    // The RIFF length leaves out its own 8-byte header, so a file of 1044 bytes has to record
    // 1036. This catches truncated files and trailing bytes.
    if (le32(&d[4]) + 8 != d.size()) return false;
    size_t at = 12;
    bool fmt = false, data = false;
    while (at + 8 <= d.size()) {
        std::string id(d.begin() + static_cast<long>(at), d.begin() + static_cast<long>(at) + 4);
        uint32_t len = le32(&d[at + 4]);
        // The declared length has to fit in the file before any of the payload is read.
        if (at + 8 + len > d.size()) return false;
        const unsigned char* p = &d[at + 8];
        // The fields used here end at byte 16, hence the minimum length. Chunks with other names
        // are stepped over.
        if (id == "fmt " && len >= 16) {
            w.format = le16(p);
            w.channels = le16(p + 2);
            w.rate = static_cast<int>(le32(p + 4));
            w.bits = le16(p + 14);
            fmt = true;
        } else if (id == "data") {
            // Decodes as 16-bit samples whatever the header says, so the samples mean something
            // only if bits is 16, which the test checks.
            w.samples.resize(len / 2);
            for (size_t i = 0; i < w.samples.size(); ++i)
                w.samples[i] = static_cast<int16_t>(le16(p + 2 * i));
            data = true;
        }
        // RIFF chunks are padded to an even length without counting the pad byte: a length of 5
        // advances by 8 + 5 + 1 = 14.
        at += 8 + len + (len & 1);
    }
    return fmt && data;
}

TEST(SoundEffects, EveryFileIsCleanPcmAtAGoodLevel) {
    const char* files[] = {
        "sound/fx_click.wav",
        "sound/fx_bomb.wav",
        "sound/fx_jewel.wav",
        "sound/fx_block_touch.wav",
        "sound/fx_break_block.wav",
        "sound/fx_open_msgbox.wav",
        "sound/fx_item_upgrade.wav",
        "sound/fx_score_up.wav",
        "sound/fx_bomb_chance.wav",
        "sound/fx_perfect.wav",
        "sound/fx_ball_shot.wav",
        "sound/fx_gameover.wav",
        "sound/fx_bomb_touch.wav",
        "commonlib/sound/common_snd_click.wav",
        "commonlib/sound/common_snd_delete.wav",
        "commonlib/sound/common_snd_send.wav",
    };
    std::set<std::vector<int16_t>> distinct;
    for (const char* file : files) {
        SCOPED_TRACE(file);
        Wav w;
        ASSERT_TRUE(parseWav(readFile(resourceRoot() + "/" + file), w)) << "not a readable WAVE file";
        // Format 1 is uncompressed PCM.
        EXPECT_EQ(w.format, 1);
        EXPECT_EQ(w.bits, 16);
        EXPECT_EQ(w.rate, 44100);
        // This has to stop the test on failure, because the duration below divides by channels.
        ASSERT_TRUE(w.channels == 1 || w.channels == 2);
        // 88200 samples in stereo at 44100 Hz are 88200 / 2 / 44100 = 1 second.
        double seconds = static_cast<double>(w.samples.size()) / w.channels / w.rate;
        EXPECT_GT(seconds, 0.04);
        EXPECT_LT(seconds, 4.0);
        int peak = 0;
        double sum = 0;
        for (int16_t s : w.samples) {
            peak = std::max(peak, std::abs(static_cast<int>(s)));
            sum += s;
        }
        // Level relative to full scale: a peak of 16384 is half of it, about -6 dB, and passes.
        // The limits of -7 and -1 dB correspond to peaks of roughly 14637 and 29204. Silence gives
        // minus infinity and fails the lower limit.
        double peakDb = 20 * std::log10(peak / 32768.0);
        EXPECT_GT(peakDb, -7.0);
        EXPECT_LT(peakDb, -1.0) << "no headroom: clipping risk";
        // The mean of a balanced waveform is near zero. The limit of 0.005 of full scale is about
        // 164 sample steps.
        EXPECT_LT(std::fabs(sum / w.samples.size()) / 32768.0, 0.005) << "DC offset";
        // Starts and ends at rest: no click when the effect starts or stops.
        EXPECT_LT(std::abs(static_cast<int>(w.samples.front())), 400);
        EXPECT_LT(std::abs(static_cast<int>(w.samples.back())), 400);
        // Compares decoded samples rather than file bytes, so differing headers do not hide a
        // copied sound.
        EXPECT_TRUE(distinct.insert(w.samples).second) << "same sound as another effect";
    }
}

// Counts MPEG audio frames (skipping an ID3v2 tag) and returns the playing time in seconds,
// or a negative value when the stream is not MPEG-1 Layer III at 44.1 kHz.
double mp3Seconds(const std::vector<unsigned char>& d) {
    // Bitrates in kbit/s for MPEG-1 Layer III, indexed by the upper four bits of the third header
    // byte. The first and last entries stand for free format and an invalid value. Both are 0 and
    // rejected, as no frame length can be computed from them.
    static const int kBitrates[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    size_t at = 0;
    // The tag length is stored in four bytes of 7 bits each and leaves out the 10-byte tag header.
    // Bytes 0, 0, 2, 1 mean 2 * 128 + 1 = 257, so the audio starts at 267.
    if (d.size() > 10 && d[0] == 'I' && d[1] == 'D' && d[2] == '3')
        at = 10 + ((d[6] & 127) << 21 | (d[7] & 127) << 14 | (d[8] & 127) << 7 | (d[9] & 127));
    long frames = 0;
    while (at + 4 <= d.size()) {
        const unsigned char* h = &d[at];
        // The mask ignores the lowest bit, which only tells whether a checksum is present.
        // Anything that is not a frame header ends the count, so data after the last frame does no
        // harm.
        if (h[0] != 0xFF || (h[1] & 0xFE) != 0xFA) break; // sync, MPEG-1, Layer III
        int bitrate = kBitrates[h[2] >> 4];
        if (bitrate == 0 || ((h[2] >> 2) & 3) != 0) return -1; // 44.1 kHz only
        int padding = (h[2] >> 1) & 1;
        // Frame length in bytes, header included: 128 kbit/s gives 417 after integer division, or
        // 418 with padding. The lowest bitrate still gives 104, so the loop always moves on.
        at += static_cast<size_t>(144 * bitrate * 1000 / 44100 + padding);
        ++frames;
    }
    if (frames == 0) return -1;
    // Each frame carries 1152 samples per channel, so a full minute takes at least 2297 frames.
    return frames * 1152.0 / 44100.0;
}

TEST(BackgroundMusic, IsAnMp3OfAtLeastAMinute) {
    std::vector<unsigned char> d = readFile(resourceRoot() + "/sound/game_bgm.mp3");
    // A missing file reads as empty and stops here. A stream that mp3Seconds rejects returns -1
    // and fails the lower limit below.
    ASSERT_GT(d.size(), 100000u);
    double seconds = mp3Seconds(d);
    EXPECT_GE(seconds, 60.0);
    EXPECT_LT(seconds, 240.0);
}

} // namespace
