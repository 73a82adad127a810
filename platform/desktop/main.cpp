// quillix: the desktop program. Parses the command line, sets up files, randomness and
// the SDL host, shows the first scene and runs frames until the engine ends.
//
// Exit status: 0 when the engine ended (window closed, frame limit, Engine::end); 1 when
// start-up failed (no display, another instance on the data folder, essential content missing
// or damaged, ...) or the screenshot could not be written; 2 for a bad command line or script;
// 3 when the run ended but did not save everything it played (a stored file present but
// unreadable stopped saving, or the data folder could not be written; the messages say which
// file and why, and a last line repeats the first cause).
#include "_common/online/pelrikCommonSvrMgr.h"
#include "_common/saveQueue.h"
#include "engine/base/Random.h"
#include "engine/core/Engine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/SaveGuard.h"
#include "game/flow/AppDelegate.h"
#include "platform/desktop/AutoPlayer.h"
#include "platform/desktop/CommandLine.h"
#include "platform/desktop/DataFolderLock.h"
#include "platform/desktop/DemoScene.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/desktop/DesktopPlatformBridge.h"
#include "platform/desktop/EssentialContent.h"
#include "platform/desktop/InputScript.h"
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

using namespace qx::desktop;

namespace {

constexpr const char* kProgram = "quillix";

int fail(int status, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
    return status;
}

} // namespace

int main(int argc, char** argv) {
    CommandLine::Result cmd = CommandLine::parse(argc, argv);
    if (cmd.status == CommandLine::Status::Help) {
        std::fputs(CommandLine::usage(kProgram).c_str(), stdout);
        return 0;
    }
    if (cmd.status == CommandLine::Status::Error) {
        std::fprintf(stderr, "%s: %s\n\n%s", kProgram, cmd.error.c_str(), CommandLine::usage(kProgram).c_str());
        return 2;
    }
    const DesktopOptions& options = cmd.options;
    // Before any frame runs: a screenshot that could never be written fails the run at once.
    if (!options.screenshotPath.empty()) {
        if (const std::string problem = DesktopHost::screenshotTargetProblem(options.screenshotPath); !problem.empty())
            return fail(1, "cannot write the screenshot '" + options.screenshotPath + "': " + problem);
    }
    InputScript script;
    if (!options.scriptPath.empty()) {
        std::string error;
        if (!script.load(options.scriptPath, error)) return fail(2, options.scriptPath + ": " + error);
    }

    // A fixed step promises a repeatable run: without --seed the random source starts at 0.
    if (options.seed)
        qx::seedRandom(*options.seed);
    else if (options.fixedDtSeconds)
        qx::seedRandom(0);

    qx::FileUtils* files = qx::FileUtils::getInstance();
    if (!options.dataDir.empty()) {
        if (!files->createDirectory(options.dataDir))
            return fail(1, "cannot create the data folder '" + options.dataDir + "'");
        files->setWritablePath(options.dataDir);
    }
    // No folder at all; a folder that lacks a file is the content check's to report.
    if (std::error_code ec; !std::filesystem::is_directory(files->getResourceRoot(), ec))
        return fail(1, "cannot find the game's resources (no folder '" + files->getResourceRoot() +
                           "'); set QUILLIX_RESOURCES to the resources folder");

    // One program per data folder, from before anything reads or writes player data until
    // the process ends. Never destroyed: static destructors may still write settings.
    static DataFolderLock* const dataLock = new DataFolderLock();
    {
        std::string message;
        switch (dataLock->acquire(files->getWritablePath(), message)) {
        case DataFolderLock::Result::Locked:
            break;
        case DataFolderLock::Result::Unlockable:
            std::fprintf(stderr, "%s: warning: %s\n", kProgram, message.c_str());
            break;
        case DataFolderLock::Result::Busy:
        case DataFolderLock::Result::Failed:
            return fail(1, message);
        }
    }

    DesktopHost host(options);
    host.setScript(std::move(script));
    std::string error;
    if (!host.init(error)) return fail(1, error);

    // Loaded with the renderer as the run has it, before the first scene: without this content
    // every screen stays empty.
    if (!checkEssentialContent(error))
        return fail(1, error + "; reinstall the game, or set QUILLIX_RESOURCES to a complete resources folder");

    // The library's calls into the host get the desktop's answers from here on.
    auto bridge = std::make_shared<DesktopPlatformBridge>();
    // Offline unless a server is named; a named one is reached whatever the interfaces look
    // like (a local server needs none but loopback). An unreachable one fails its requests,
    // which never hold up the game.
    if (!options.serverUrl.empty()) {
        pelrikCommonSvrMgr::setBaseUrl(options.serverUrl);
        bridge->setNetworkProbe([] { return true; });
    }
    HostBridge::setCurrent(bridge);
    AppDelegate app;
    if (options.demo) {
        if (options.autoplay || options.turns) return fail(2, "--demo cannot be combined with --autoplay or --turns");
        DemoScene* scene = DemoScene::create();
        if (!scene) return fail(1, "cannot build the first scene");
        qx::Engine::getInstance()->runWithScene(scene);
    } else {
        if (!app.applicationDidFinishLaunching()) return fail(1, "cannot start the game");
        host.setLifecycleHooks([&app] { app.applicationDidEnterBackground(); },
                               [&app] { app.applicationWillEnterForeground(); });
    }
    const bool game = !options.demo;
    AutoPlayer player(AutoPlayer::Options{options.autoplay, options.turns, options.randomAim,
                                          options.seed ? *options.seed : 0, options.stopAtGameOver});
    if (game) player.start();

    int status = host.run();
    // What the last frames queued is on disk (and its failures counted) before the exit status.
    saveQueue::drain();
    // Ended another way (window closed, --frames): the summary still goes out.
    if (options.turns) player.printSummary();
    host.shutdown();
    if (status == 0 && qx::SaveGuard::hadProblems()) {
        std::fprintf(stderr, "%s: not everything this run played was saved: %s\n", kProgram,
                     qx::SaveGuard::firstProblem().c_str());
        status = 3;
    }
    return status;
}
