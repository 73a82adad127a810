/*
 * Lays out a titled box with one button for each usable save point, taken in order from the front
 * of the entries. The box only creates and places the buttons; paying and starting are left to
 * them.
 */
#include "game/ui/savePoint.h"
#include "_common/LocalizeManager.h"
#include "engine/scene/Label.h"
#include "game/flow/GameManager.h"
#include "game/ui/LabelFactory.h"
#include "game/ui/savePointBtn.h"
#include <algorithm>

using namespace qx;

namespace {
constexpr float kButtonGap = 198;
constexpr float kRowY = 95;
} // namespace

savePoint* savePoint::create(int count, const Entries& entries) { return createWith<savePoint>(count, entries); }

bool savePoint::init(int count, const Entries& entries) {
    if (!edgeRoundBox::init(Size(kWidth, kHeight))) return false;
    setColorWithNum(24, false);
    setAnchorPoint(Vec2(0.5f, 1));
    setOpacity(128);
    GameManager* gm = GameManager::getInstance();
    if (Label* title = LabelFactory::create(LocalizeManager::getInstance()->getString("TEXT_PLAY_AT_PP"),
                                            gm->getFontSize(30), TextHAlignment::Center)) {
        title->setAnchorPoint(Vec2(0.5f, 0.5f));
        title->setPosition(300, 210);
        const float width = title->getContentSize().width;
        // Shrinks a long translation to 560 points, 20 short of each edge; a short one keeps its
        // size.
        if (width > kWidth - 40) title->setScale((kWidth - 40) / width);
        addChild(title, 100);
    }
    // Keeps the index below within the entries array, and makes a negative count an empty picker.
    count = std::clamp(count, 0, GameSettings::kSavePointCount);
    const Size buttonSize((kWidth - 40) / 3, kHeight - 70);
    // Button i stands at the row centre + (i - 1) x 198: centred for any count.
    const float rowCentre = 300 + float(3 - count) * 99;
    for (int i = 0; i < count; ++i) {
        savePointBtn* button = savePointBtn::create(i, buttonSize, 9, entries[std::size_t(i)]);
        // A button that can't be made leaves its place empty; the others don't move up.
        if (!button) continue;
        button->setPosition(rowCentre + float(i - 1) * kButtonGap, kRowY);
        addChild(button, 100);
        _buttons.push_back(button);
    }
    return true;
}
