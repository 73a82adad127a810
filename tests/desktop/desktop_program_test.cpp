// Runs the quillix program itself, headless: exit statuses and messages, the screenshot, and
// scripted input seen in the picture.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <stb_image.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Starts the built program through the shell and judges it by its exit status, its printed text
// and the files it leaves. run() gathers the first two, and shot() builds on it by adding a fixed
// step and a frame count and decoding the screenshot. Pictures are compared by pixel where a
// region or a colour matters and by file bytes where two runs must match exactly. The runs of one
// test share a folder, including the program's data and the two output files that each run
// overwrites, so they go one after another.
struct ProgramRun {
    int status = -1;
    std::string out, err;
};

// A missing file reads as an empty string, so two missing files would compare equal; for
// screenshots, shot() reports the missing PNG itself.
std::string readFile(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Makes one shell word of any text. Inside single quotes only the quote itself is special, so it
// closes the quoting, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Pixels are stored row by row from the top, four bytes each. The picture stays 0 x 0 with no
// pixels when loading failed, so tests check it before reading pixels.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    // Pixel at design point (x, y up); the design area fills the 640 x 1136 headless frame.
    std::uint32_t at(int x, int yUp) const {
        // Turns the upward y into a row counted from the top: with height 1136, yUp 0 is row 1135.
        // Nothing checks the range, so the point must lie inside the picture.
        int y = height - 1 - yUp;
        const unsigned char* p = &rgba[(std::size_t(y) * width + x) * 4];
        // Packs red, green and blue as 0xRRGGBB and leaves alpha out, so pixels that differ only
        // in alpha count as the same colour.
        return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
    }
    // Largest channel difference between two pictures over a square around a design point.
    int differenceAround(const Picture& o, int x, int yUp, int radius) const {
        // Takes the maximum rather than a mean, so a single changed pixel is enough to report a
        // difference, and a small result means the whole square is alike. The square must lie
        // inside both pictures: radius 6 around x = 540 reads 534 to 546.
        int most = 0;
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx) {
                std::uint32_t a = at(x + dx, yUp + dy), b = o.at(x + dx, yUp + dy);
                for (int shift : {0, 8, 16})
                    most = std::max(most, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
            }
        return most;
    }
};

class QuillixProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folder.
        dir = fs::path(::testing::TempDir()) / ("desktop_program_test_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // environment: more NAME=VALUE words, which win over the defaults.
    ProgramRun run(const std::string& args, const std::string& resources = QUILLIX_TEST_RESOURCES,
                   const std::string& environment = "") {
        fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
        // The shell starts in the test folder, so files written under relative names land there
        // and are removed with it. The extra environment stands after the defaults because the
        // later of two assignments to one name wins. The args and environment texts go in
        // unquoted, so that they split into words; callers quote the paths inside them.
        std::string cmd = "cd " + quoted(dir.string()) + " && QUILLIX_RESOURCES=" + quoted(resources) +
                          " SDL_AUDIODRIVER=dummy " + environment + " " + quoted(QUILLIX_EXE) + " --data-dir " +
                          quoted((dir / "data").string()) + " " + args + " >" + quoted(out.string()) + " 2>" +
                          quoted(err.string());
        int raw = std::system(cmd.c_str());
        ProgramRun r;
        // std::system returns a wait status, not the exit code. Here -1 means that the shell
        // itself did not exit normally; a program killed by a signal usually shows as the shell's
        // 128 plus the signal number.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = readFile(out);
        r.err = readFile(err);
        return r;
    }

    fs::path write(const std::string& name, const std::string& text) {
        fs::path p = dir / name;
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a program run reads it.
        std::ofstream(p) << text;
        return p;
    }

    // A headless run of `frames` frames at 60 per second writing a screenshot.
    Picture shot(const std::string& name, int frames, const std::string& extra = "") {
        fs::path png = dir / name;
        ProgramRun r = run("--headless --fixed-dt 0.016667 --frames " + std::to_string(frames) + " --screenshot " +
                           quoted(png.string()) + " " + extra);
        // Checks with EXPECT because ASSERT cannot be used in a function that returns a value;
        // after a failure the caller still gets a Picture, possibly empty.
        EXPECT_EQ(r.status, 0) << r.err;
        Picture pic;
        int n = 0;
        // The last argument asks for four channels whatever the file holds, which the pixel
        // arithmetic in Picture relies on; n receives the file's own channel count.
        unsigned char* data = stbi_load(png.string().c_str(), &pic.width, &pic.height, &n, 4);
        EXPECT_NE(data, nullptr) << "no PNG at " << png;
        if (data) {
            pic.rgba.assign(data, data + std::size_t(pic.width) * pic.height * 4);
            stbi_image_free(data);
        }
        return pic;
    }

    fs::path dir;
};

} // namespace

TEST_F(QuillixProgram, ScreenshotIsAVariedPictureAndTheSameEveryRun) {
    Picture a = shot("a.png", 60, "--demo");
    ASSERT_EQ(a.width, 640);
    ASSERT_EQ(a.height, 1136);
    std::map<std::uint32_t, std::size_t> colours;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            ++colours[a.at(x, y)];
    std::size_t mostCommon = 0;
    for (auto& [c, n] : colours)
        mostCommon = std::max(mostCommon, n);
    EXPECT_GT(colours.size(), 64u) << "too few colours for sprites, text and a panel";
    // Of 640 * 1136 = 727040 pixels, the commonest colour must cover fewer than 654336, so a blank
    // frame with a few details fails.
    EXPECT_LT(mostCommon, std::size_t(a.width) * a.height * 9 / 10) << "mostly one colour";

    shot("b.png", 60, "--demo");
    std::string bytesA = readFile(dir / "a.png"), bytesB = readFile(dir / "b.png");
    EXPECT_FALSE(bytesA.empty());
    // Compares inside EXPECT_TRUE so that a failure does not print two whole binary files.
    EXPECT_TRUE(bytesA == bytesB) << "two identical runs gave different PNG files";

    // The scene moves: another frame count gives another picture.
    shot("c.png", 20, "--demo");
    EXPECT_FALSE(readFile(dir / "c.png") == bytesA);
}

TEST_F(QuillixProgram, ScriptedDragIsSeenWhereTheScriptPutsIt) {
    // The demo leaves a marker where a touch ends; empty floor area near the bottom.
    Picture plain = shot("plain.png", 60, "--demo");
    fs::path script = write("drag.txt", "# drag along the floor\n0.2 drag 100 120 540 120 0.3\n");
    Picture dragged = shot("dragged.png", 60, "--demo --script " + quoted(script.string()));
    ASSERT_FALSE(plain.rgba.empty());
    ASSERT_FALSE(dragged.rgba.empty());
    // The two runs differ only in the script, so a difference at the drag's end comes from the
    // marker. The low limit at the start point shows that it appeared there and not where the
    // touch began.
    EXPECT_GT(plain.differenceAround(dragged, 540, 120, 6), 60) << "no marker at the end of the drag";
    EXPECT_LT(plain.differenceAround(dragged, 100, 120, 6), 8) << "the marker stayed at the start";
}

TEST_F(QuillixProgram, BackKeyEndsTheDemoAfterThatFrame) {
    // back at 0.1 s is read in the 7th frame (6 * 0.016667 >= 0.1); the program ends after it.
    fs::path script = write("back.txt", "0.1 back\n");
    // The run is allowed 60 frames but must stop by itself, and its screenshot then equals that of
    // a 7-frame run. The step is slightly over 1/60 s: after five steps the time is 0.083335,
    // after six 0.100002, just past the script's 0.1.
    shot("back.png", 60, "--demo --script " + quoted(script.string()));
    shot("seven.png", 7, "--demo");
    EXPECT_TRUE(readFile(dir / "back.png") == readFile(dir / "seven.png"));
}

TEST_F(QuillixProgram, BackgroundStopsTheEngineUntilForeground) {
    // Frames 6..29 fall between background (0.1 s) and foreground (0.5 s): 36 engine frames run.
    fs::path script = write("bg.txt", "0.1 background\n0.5 foreground\n");
    shot("bg.png", 60, "--demo --script " + quoted(script.string()));
    shot("36.png", 36, "--demo");
    shot("60.png", 60, "--demo");
    std::string bg = readFile(dir / "bg.png");
    // The absence covers 24 frames, and 60 - 24 = 36. Equal pictures show that the scene stood
    // still in the background and did not catch up on its return.
    EXPECT_TRUE(bg == readFile(dir / "36.png"));
    // Guards the check above: if 36 and 60 frames looked alike, that match would prove nothing.
    EXPECT_FALSE(bg == readFile(dir / "60.png"));
}

TEST_F(QuillixProgram, GameStartsOnTheSplashThenShowsTheMainScene) {
    // 0.5 s in: the splash picture fills the window as it is.
    Picture splash = shot("splash.png", 30);
    int w = 0, h = 0, n = 0;
    unsigned char* file = stbi_load((std::string(QUILLIX_TEST_RESOURCES) + "/Default@2x.png").c_str(), &w, &h, &n, 4);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(w, splash.width);
    ASSERT_EQ(h, splash.height);
    long long diff = 0;
    // Steps over whole pixels and sums red, green and blue only. The size checks above make the
    // same index valid in both buffers.
    for (std::size_t i = 0; i < splash.rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            diff += std::abs(int(splash.rgba[i + c]) - int(file[i + c]));
    stbi_image_free(file);
    // The mean difference per channel is a whole-number division, so values up to 2.99 count as 2
    // and pass; this leaves room for slight rounding in drawing.
    EXPECT_LT(diff / (w * h * 3), 3) << "the first frames show the splash picture";

    // 2 s in: the main scene's dark background, lit by its particles.
    Picture main = shot("main.png", 120);
    std::size_t dark = 0, lit = 0;
    for (int y = 0; y < main.height; ++y)
        for (int x = 0; x < main.width; ++x) {
            std::uint32_t p = main.at(x, y);
            int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            // A pixel is dark when no channel exceeds 40. A brighter one counts as lit only if
            // blue leads red by more than 8: (30, 20, 60) is lit, while (90, 90, 90) counts as
            // neither.
            if (std::max({r, g, b}) <= 40)
                ++dark;
            else if (b > r + 8)
                ++lit; // the particles are blue to violet
        }
    const std::size_t all = std::size_t(main.width) * main.height;
    EXPECT_GT(dark, all / 2) << "mostly the dark background";
    // One pixel in 200 is 3635 of the 727040, enough to rule out a few stray bright points.
    EXPECT_GT(lit, all / 200) << "particles shine through the tint";
    shot("main2.png", 120);
    EXPECT_TRUE(readFile(dir / "main.png") == readFile(dir / "main2.png")) << "a fixed step repeats exactly";
}

// SDL's disk audio driver records what the sound device is given: the music of the main menu,
// and with --mute no device at all (nor a recording).
TEST_F(QuillixProgram, TheGameIsHeardThroughTheSoundDeviceAndMuteOpensNone) {
    struct Case {
        const char* args;
        bool heard;
    } cases[] = {{"", true}, {"--mute", false}};
    for (const Case& c : cases) {
        const fs::path raw = dir / (std::string(c.heard ? "heard" : "muted") + ".raw");
        // Leaves out --headless, which would keep the game silent, and uses SDL's offscreen video
        // driver to run without a display. The disk driver named here overrides run()'s dummy one.
        // 150 frames make about 2.5 s of game time.
        ProgramRun r = run(std::string(c.args) + " --frames 150 --fixed-dt 0.016667", QUILLIX_TEST_RESOURCES,
                           "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + quoted(raw.string()));
        EXPECT_EQ(r.status, 0) << c.args << r.err;
        EXPECT_EQ(r.err.find("[audio]"), std::string::npos) << c.args << r.err;
        if (!c.heard) {
            // The disk driver creates its file when the device is opened, so a missing file shows
            // that no device was opened, not merely that silence was played.
            EXPECT_FALSE(fs::exists(raw)) << c.args;
            continue;
        }
        const std::string pcm = readFile(raw); // 16-bit stereo
        // One second at 44100 samples per second, two channels and two bytes each is 176400 bytes.
        ASSERT_GT(pcm.size(), 44100u * 4) << "about a second of sound at least";
        double sum = 0;
        const std::size_t samples = pcm.size() / 2;
        for (std::size_t i = 0; i < samples; ++i) {
            // Joins two bytes with the low one first: 0x34 0x12 gives 0x1234. Each passes through
            // an unsigned type because a signed char would spread its sign bit over the high byte;
            // the last cast restores the sample's sign.
            const double v = std::int16_t(std::uint16_t(std::uint8_t(pcm[2 * i])) |
                                          std::uint16_t(std::uint8_t(pcm[2 * i + 1])) << 8);
            sum += v * v;
        }
        // The root mean square over both channels: pure silence gives 0, full scale is about
        // 32767, so 100 asks only for clearly present sound.
        EXPECT_GT(std::sqrt(sum / double(samples)), 100.0) << "not silence";
    }
}

// Only a regular file is replaced by a screenshot: never what a link points at, a FIFO or a
// folder (as root, the file writer's rename once replaced /dev/full).
TEST_F(QuillixProgram, AScreenshotReplacesOnlyARegularFile) {
    const fs::path target = write("target.txt", "keep me");
    const fs::path link = dir / "link.png";
    fs::create_symlink(target, link);
    const fs::path dangling = dir / "dangling.png";
    // The link's target does not exist. A program that wrote through the link would create it,
    // which the check after the loop would notice.
    fs::create_symlink(dir / "nothing-here.png", dangling);
    const fs::path fifo = dir / "fifo.png";
    // Opening a FIFO for writing normally waits for a reader, and there is none here, so the
    // program has to refuse it before such an open or the run would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path folder = dir / "folder.png";
    fs::create_directory(folder);
    struct Case {
        fs::path path;
        const char* why;
    };
    const Case cases[] = {
        {link, "symbolic link"}, {dangling, "symbolic link"}, {fifo, "not a regular file"}, {folder, "folder"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        ProgramRun r = run("--headless --frames 2 --fixed-dt 0.1 --screenshot " + quoted(c.path.string()));
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
    }
    // The refusals must also leave each thing as it was: links still links, the target's text
    // unchanged, the FIFO and the folder in place.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_FALSE(fs::exists(dir / "nothing-here.png"));
    EXPECT_EQ(readFile(target), "keep me");
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_directory(folder));

    // A regular file is replaced, and a new one made.
    const fs::path old = write("old.png", "not a picture");
    for (const fs::path& p : {old, dir / "new.png"}) {
        ProgramRun r = run("--headless --frames 2 --fixed-dt 0.1 --screenshot " + quoted(p.string()));
        EXPECT_EQ(r.status, 0) << r.err;
        // A PNG file starts with one non-letter byte followed by the letters PNG, hence the offset
        // of 1. On an empty file substr throws, which also fails the test.
        EXPECT_EQ(readFile(p).substr(1, 3), "PNG");
    }
}

TEST_F(QuillixProgram, ExitStatusesAndMessages) {
    fs::path bad = write("bad.txt", "0 tap 1 2\n# fine\n1 tap 1\n");
    struct Case {
        std::string args;
        int status;
        std::string inStderr;
    };
    // Status 2 is for options and scripts refused before play, 1 for a run that cannot deliver its
    // result. In the last case ten frames of 0.1 s pass the script's 0.5 s, and the program never
    // returns from the background, so there is no drawn final frame to save.
    const std::vector<Case> cases = {
        {"--headless --no-render --frames 5", 0, ""},
        {"--bogus", 2, "unknown option '--bogus'"},
        {"--frames x", 2, "usage: quillix"},
        {"--headless --demo --autoplay --frames 1", 2, "--demo cannot be combined"},
        {"--headless --no-render --random-aim --turns 1", 2, "--random-aim needs --autoplay"},
        {"--headless --frames 1 --script " + quoted(bad.string()), 2, "line 3:"},
        {"--headless --frames 1 --script " + quoted((dir / "missing.txt").string()), 2, "cannot read"},
        // Inputs that would stall or exhaust the program are refused before the first frame.
        {"--headless --frames 1 --script /dev/zero", 2, "/dev/zero: is not a regular file"},
        {"--headless --frames 1 --script " + quoted(dir.string()), 2, "is a folder"},
        {"--headless --no-render --autoplay --turns 1 --fixed-dt 5e-324", 2, "--fixed-dt: '5e-324'"},
        {"--headless --frames 2 --fixed-dt 0.1 --screenshot " + quoted((dir / "no/such/dir/x.png").string()), 1,
         "screenshot"},
        {"--headless --frames 10 --fixed-dt 0.1 --screenshot " + quoted((dir / "hidden.png").string()) + " --script " +
             quoted(write("away.txt", "0.5 background\n").string()),
         1, "not drawn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        ProgramRun r = run(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.inStderr), std::string::npos) << "stderr: " << r.err;
    }
    // A refused screenshot must leave no file behind, not even an older frame's picture.
    EXPECT_FALSE(fs::exists(dir / "hidden.png"));

    // The built-in player must stop after exactly the turns asked for and report them in the
    // summary on standard output, not on the error stream.
    ProgramRun played = run("--headless --no-render --autoplay --turns 3 --seed 7 --fixed-dt 0.016667");
    EXPECT_EQ(played.status, 0) << played.err;
    EXPECT_NE(played.out.find("{\"turns\":3,"), std::string::npos) << "summary: " << played.out;

    ProgramRun help = run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--screenshot PATH"), std::string::npos);

    // Points the program at a folder that was never created: the options are valid, so the status
    // is 1 and not 2.
    ProgramRun lost = run("--headless --no-render --frames 1", (dir / "nowhere").string());
    EXPECT_EQ(lost.status, 1);
    EXPECT_NE(lost.err.find("cannot find the game's resources"), std::string::npos) << lost.err;
}
