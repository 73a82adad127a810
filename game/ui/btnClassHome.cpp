/*
 * A menu button that asks before it leaves the running game for the main scene.
 */
#include "game/ui/btnClassHome.h"
#include "_common/LocalizeManager.h"
#include "game/flow/GameManager.h"
#include "game/ui/alertBox.h"

btnClassHome* btnClassHome::create(bool small) { return createWith<btnClassHome>(small); }

bool btnClassHome::init(bool small) { return btnClassRound::init("btn_home", qx::Color3B(255, 192, 255), small); }

void btnClassHome::onClick() {
    alertBox* box = alertBox::create(LocalizeManager::getInstance()->getString("MSG_GOTO_HOME"), 160);
    if (!box) return;
    // Added first, so the back key just closes the box.
    box->addBtn(alertBox::kNo, nullptr);
    box->addBtn(alertBox::kYes, [] {
        GameManager* gm = GameManager::getInstance();
        // Cleared before saveAllData, so the save runs with the name already empty.
        gm->setCurGameDataFileName("");
        gm->saveAllData();
        gm->showFullAds(false);
        gm->changeScene(SCENE_MAIN, false);
    });
}
