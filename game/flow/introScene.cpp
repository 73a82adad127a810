/*
 * Carries start-up forward as a chain of delayed actions: init shows the splash, firstProc sends
 * the run report, its answer leads to middleProc, and checkVersion decides between an update box
 * and the main scene. The actions run on the splash, or on the layer itself when the picture could
 * not be made. replaceMainScene ends the chain and is static, so a button can call it without
 * holding the layer.
 */
#include "game/flow/introScene.h"
#include "_common/AdsManager.h"
#include "_common/LocalizeManager.h"
#include "_common/PathManager.h"
#include "_common/PlatformManager.h"
#include "_common/SoundManager.h"
#include "_common/StrUtil.h"
#include "_common/_adsManager.h"
#include "_common/online/pelrikCommonSvrMgr.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Sequence.h"
#include "engine/core/Engine.h"
#include "engine/platform/AppSettings.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/SoundIds.h"
#include "game/flow/GameManager.h"
#include "game/flow/mainScene.h"
#include "game/gameSaveFile.h"
#include "game/ui/alertBox.h"
#include <algorithm>
#include <cstdlib>

using namespace qx;

namespace {
constexpr int kDimming = 160;

// A decimal field, or 0 when it is not a number.
long long versionField(const std::vector<std::string>& fields, std::size_t i) {
    // Eighteen digits always fit a long long, while nineteen may not, so a longer field reads as 0
    // instead of overflowing in atoll.
    if (i >= fields.size() || fields[i].empty() || fields[i].size() > 18) return 0;
    for (char c : fields[i])
        if (c < '0' || c > '9') return 0;
    return std::atoll(fields[i].c_str());
}
} // namespace

Scene* introScene::createScene() {
    Scene* scene = Scene::create();
    if (introScene* layer = introScene::create()) scene->addChild(layer, 0, "introScene");
    return scene;
}

introScene* introScene::create() { return createWith<introScene>(); }

bool introScene::init() {
    if (!_baseSceneLayer::init()) return false;
    // GameManager first: it loads the atlas and measures the window.
    GameManager* gm = GameManager::getInstance();
    PathManager::getInstance()->reportUnwritableFolders();
    // Creating the server client loads its records, and the user record the game's settings
    // file: once per run, before any screen reads a setting. The language follows with the
    // run report (ready).
    pelrikCommonSvrMgr::getInstance();
    gameSaveFile::checkSavePointFiles();
    const Size win = gm->getWinSize();
    ColorLayer* layout = ColorLayer::create(Color4B(255, 255, 255, 255), win.width, win.height);
    addChild(layout);
    // May be null; the later steps then run their delays on the layer, so start-up goes on without
    // a picture.
    _splash = Sprite::create("Default@2x.png");
    if (_splash) {
        const Size s = _splash->getContentSize();
        _splash->setPosition(win.width / 2, win.height / 2);
        // The smaller ratio keeps the whole picture inside the window: a 320 x 480 picture in a
        // 640 x 1136 window has ratios 2 and 2.37 and is scaled by 2. The size test avoids a
        // division by zero.
        if (s.width > 0 && s.height > 0) _splash->setScale(std::min(win.width / s.width, win.height / s.height));
        layout->addChild(_splash);
    }
    gm->setParentLayer(this);
    // Even this short delay lets init return before the chain begins.
    runAction(Sequence::create(DelayTime::create(0.01f), CallFunc::create([this] { firstProc(); })));
    return true;
}

void introScene::firstProc() {
    // Both results are ignored, so a failed report does not hold up the start; checkVersion asks
    // the server client itself whether it synced. The next delay begins only when this callback
    // runs.
    pelrikCommonSvrMgr::getInstance()->sendRunInfo([this](bool, int) {
        Node* target = _splash ? static_cast<Node*>(_splash) : this;
        target->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([this] { middleProc(); })));
    });
}

void introScene::middleProc() {
    Node* target = _splash ? static_cast<Node*>(_splash) : this;
    target->runAction(Sequence::create(DelayTime::create(0.8f), CallFunc::create([this] { checkVersion(); })));
}

void introScene::checkVersion() {
    pelrikCommonSvrMgr* server = pelrikCommonSvrMgr::getInstance();
    // Without an answer in this run there are no fresh versions to compare with, so the player
    // goes straight in.
    if (!server->isSyncedThisRun()) {
        replaceMainScene();
        return;
    }
    const std::string app = PlatformManager::getInstance()->getAppVersion();
    LocalizeManager* texts = LocalizeManager::getInstance();
    auto openStoreAndQuit = [] {
        PlatformManager::getInstance()->sendAppUpdate();
        Engine::getInstance()->end(); // the program exits with status 0
    };
    // The minimum is tested before the current version, because an app below both must get the box
    // without a way past it. With app 1.2, minimum 1.3 and current 1.5, the other order would
    // offer to continue. This box has one button, and nothing on this path opens the main scene.
    if (compareVersion(app, server->getAppMinimumVersion()) < 0) {
        alertBox* box = alertBox::create(texts->getString("alarm_msg_update_min_ver"), kDimming);
        box->addBtn(0, openStoreAndQuit);
        return;
    }
    // An optional update: button 2 goes on with the installed version, button 1 opens the store
    // and quits.
    if (compareVersion(app, server->getAppCurrentVersion()) < 0) {
        alertBox* box = alertBox::create(texts->getString("alarm_msg_update_cur_ver"), kDimming);
        box->addBtn(2, [] { replaceMainScene(); });
        box->addBtn(1, openStoreAndQuit);
        return;
    }
    replaceMainScene();
}

// The first differing field decides. "1.2.1" is newer than "1.2" because the third fields compare
// as 1 and 0, and "1.2b" is older than "1.2" because its second field is not a number and counts
// as 0.
int introScene::compareVersion(const std::string& a, const std::string& b) {
    const auto fa = StrUtil::componentsSeparatedByString(a, ".");
    const auto fb = StrUtil::componentsSeparatedByString(b, ".");
    const std::size_t n = std::max(fa.size(), fb.size());
    for (std::size_t i = 0; i < n; ++i) {
        long long x = versionField(fa, i), y = versionField(fb, i);
        if (x < y) return -1;
        if (x > y) return 1;
    }
    return 0;
}

void introScene::replaceMainScene() {
    AppSettings* settings = AppSettings::getInstance();
    AdsManager::getInstance()->init(settings->getString("ads.admob.bannerUnitId"),
                                    settings->getString("ads.admob.interstitialUnitId"));
    AdsManager::getInstance()->showBannerAd();
    _adsManager::getInstance()->connectVideoAds();
    // The scene changes only in this callback, whatever the connection's result, so a player who
    // is not signed in still reaches the game. If no scene can be made, the start-up scene stays.
    GameManager::getInstance()->connectGameCenter(false, [](bool) {
        if (Scene* scene = mainScene::createScene()) Engine::getInstance()->replaceScene(scene);
        SoundManager::getInstance()->playBgm(SoundIds::kGameBgm, true);
    });
}
