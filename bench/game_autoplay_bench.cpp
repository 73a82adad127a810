// Whole games played by the built-in player of the quillix program, headless, with rendering
// on (offscreen GL) and off: simulated seconds (frames x the fixed step) per wall second.
//
// Each mode runs the program `runs` times (default 3) with the same seed and turn limit and
// reports the median; "game" uses the player's own clock (from the first frame of the game
// to the summary), "process" the whole program run including start-up.
//   game_autoplay_bench [turns] [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

constexpr double kFixedDt = 0.016667;

struct Run {
    bool ok = false;
    double frames = 0, gameSeconds = 0, processSeconds = 0;
    std::string line;
};

Run runProgram(bool render, int turns, const std::string& dataDir) {
    std::string cmd = std::string(QUILLIX_EXE) + " --headless" + (render ? "" : " --no-render") +
                      " --autoplay --turns " + std::to_string(turns) + " --seed 7 --fixed-dt 0.016667 --data-dir '" +
                      dataDir + "' 2>/dev/null";
    Run run;
    const auto start = std::chrono::steady_clock::now();
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    std::string out;
    while (std::fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    const int status = pclose(pipe);
    run.processSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::size_t begin = out.find("{\"turns\"");
    const std::size_t end = begin == std::string::npos ? begin : out.find('}', begin);
    if (status != 0 || end == std::string::npos) return run;
    run.line = out.substr(begin, end - begin + 1);
    auto number = [&](const char* key) {
        const std::size_t at = run.line.find(key);
        return at == std::string::npos ? -1.0 : std::atof(run.line.c_str() + at + std::strlen(key));
    };
    run.frames = number("\"frames\":");
    run.gameSeconds = number("\"seconds\":");
    run.ok = run.frames > 0 && run.gameSeconds >= 0;
    return run;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const int turns = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    setenv("QUILLIX_RESOURCES", QUILLIX_BENCH_RESOURCES, 0);
    const std::string data = (std::filesystem::temp_directory_path() / "quillix-autoplay-bench").string();
    int failures = 0;
    for (bool render : {false, true}) {
        std::vector<double> game, process;
        Run last;
        for (int i = 0; i < runs; ++i) {
            std::filesystem::remove_all(data);
            std::filesystem::create_directories(data);
            const Run r = runProgram(render, turns, data);
            if (!r.ok) {
                ++failures;
                std::fprintf(stderr, "the %s run failed\n", render ? "rendering" : "no-render");
                continue;
            }
            const double simulated = r.frames * kFixedDt;
            game.push_back(r.gameSeconds > 0 ? simulated / r.gameSeconds : 0);
            process.push_back(r.processSeconds > 0 ? simulated / r.processSeconds : 0);
            last = r;
        }
        std::printf("%-12s simulated s per wall s: game %7.1f  process %7.1f  (aim >= %d; %s)\n",
                    render ? "rendering" : "no-render", median(game), median(process), render ? 50 : 500,
                    last.line.c_str());
    }
    std::filesystem::remove_all(data);
    return failures ? 1 : 0;
}
