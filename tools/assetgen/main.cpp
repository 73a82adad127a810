// quillix_assetgen: builds every picture, font and sound of the game from code.
//
//   quillix_assetgen --out DIR --fonts DIR --music-wav FILE
//
// --out    resource root to fill (image/, fonts/, sound/, commonlib/sound/, Default@2x*.png)
// --fonts  folder holding the PT Sans Caption Bold file PTC75F.ttf
// --music-wav  where to write the background music as WAV (the build encodes it to MP3)
// --ball-sheet FILE  writes only the contact sheet of the ball skins (BallArt.h) and exits
//
// Output is byte-identical on every run. Exit status 0 on success, 1 on any failure (with one
// line per failure on stderr).
#include "AtlasPacker.h"
#include "BallArt.h"
#include "FontBaker.h"
#include "FontFace.h"
#include "IconArt.h"
#include "LogoArt.h"
#include "MusicTrack.h"
#include "ShapeArt.h"
#include "SoundEffects.h"
#include "SplashArt.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

bool makeDirs(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) std::fprintf(stderr, "[assetgen] cannot create %s: %s\n", path.c_str(), ec.message().c_str());
    return !ec;
}

int run(const std::string& out, const std::string& fonts, const std::string& musicWav) {
    using namespace assetgen;
    for (const char* sub : {"image", "fonts", "sound", "commonlib/sound"})
        if (!makeDirs(out + "/" + sub)) return 1;
    if (!makeDirs(std::filesystem::path(musicWav).parent_path().string())) return 1;

    bool ok = true;
    {
        FontFace bold(fonts + "/PTC75F.ttf");
        if (!bold.valid()) return 1;
        AtlasPacker atlas;
        ok &= addShapeFrames(atlas);
        ok &= addIconFrames(atlas, fonts);
        ok &= addBallFrames(atlas);
        ok &= addLogoFrames(atlas, bold);
        ok = ok && atlas.write(out + "/image/game_img.png", out + "/image/game_img.plist", "game_img.png");
        ok &= writeSplash(out + "/Default@2x.png", 640, 1136, bold);
        ok &= writeSplash(out + "/Default@2x~ipad.png", 1536, 2048, bold);
    }
    FontBakeOptions font;
    font.ttfPath = fonts + "/PTC75F.ttf";
    font.faceName = "PT Sans Caption";
    font.pixelSize = 64;
    font.bold = true;
    font.fntPath = out + "/fonts/PT_Caption.fnt";
    font.pngPath = out + "/fonts/PT_Caption.png";
    font.pageFileName = "PT_Caption.png";
    ok &= bakeBitmapFont(font);
    ok &= writeSoundEffects(out);
    ok &= writeMusicWav(musicWav);
    FontFace::shutdown();
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    std::string out, fonts, music, ballSheet;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--out"))
            out = argv[i + 1];
        else if (!std::strcmp(argv[i], "--fonts"))
            fonts = argv[i + 1];
        else if (!std::strcmp(argv[i], "--music-wav"))
            music = argv[i + 1];
        else if (!std::strcmp(argv[i], "--ball-sheet"))
            ballSheet = argv[i + 1];
        else {
            std::fprintf(stderr, "[assetgen] unknown option %s\n", argv[i]);
            return 1;
        }
    }
    if (!ballSheet.empty()) return assetgen::writeBallSheet(ballSheet) ? 0 : 1;
    if (out.empty() || fonts.empty() || music.empty()) {
        std::fprintf(stderr, "usage: %s --out DIR --fonts DIR --music-wav FILE | --ball-sheet FILE\n", argv[0]);
        return 1;
    }
    return run(out, fonts, music);
}
