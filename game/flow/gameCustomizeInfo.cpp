#include "game/flow/gameCustomizeInfo.h"
#include "_common/online/_appInfoData.h"
#include "game/flow/GameManager.h"
#include "game/flow/privateInfo.h"
#include "game/flow/publicInfo.h"

void gameCustomizeInfo::ready() {
    GameManager* gm = GameManager::getInstance();
    gm->selectUserLanguage(gm->getLoadedLanguage());
}

void gameCustomizeInfo::install() { appCustomizeInfo::setCurrent(std::make_shared<gameCustomizeInfo>()); }

void gameCustomizeInfo::setDefaultAppInfo(_appInfoData& info) {
    info.currentVersion = "0.0.0";
    info.minimumVersion = "0.0.0";
    info.secondsPerCharge = 600;
    info.maxChargedItems = 10;
    info.firstRunItems = 10;
    info.videoAdOrder = "1234";
    info.adPacingCount = 5;
    info.adPacingMinutes = 5;
    info.adPacingStartCount = 4;
    info.offersEnabled = true;
    info.clockCheckEnabled = false;
    info.noticeOrder = 0;
    info.info.clear();
}

std::unique_ptr<gameInfoRecord> gameCustomizeInfo::makePrivateInfo() { return std::make_unique<privateInfo>(); }

std::unique_ptr<gameInfoRecord> gameCustomizeInfo::makePublicInfo() { return std::make_unique<publicInfo>(); }
