/*
 * Passes its own frame and tint to the shared round button and pushes the options scene when
 * tapped.
 */
#include "game/ui/btnClassSetting.h"
#include "game/flow/GameManager.h"

btnClassSetting* btnClassSetting::create(bool small) { return createWith<btnClassSetting>(small); }

bool btnClassSetting::init(bool small) { return btnClassRound::init("btn_setting", qx::Color3B(192, 255, 255), small); }

void btnClassSetting::onClick() { GameManager::getInstance()->pushScene(SCENE_OPTIONS); }
