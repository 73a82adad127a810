/*
 * Shows either the free-jewels row or three skins, and switches between them as the list recycles
 * it. The three skin cells are made once and refilled by resetData, while the free-jewels child
 * exists only as long as the row needs it. clickTest finds the skin under a tap and leaves
 * selecting and buying to skinOneCell.
 */
#include "game/ui/skinLineCell.h"
#include "_common/SoundManager.h"
#include "game/SoundIds.h"
#include "game/flow/skinManager.h"
#include "game/ui/freeAdsCell.h"
#include "game/ui/skinOneCell.h"

using namespace qx;

skinLineCell* skinLineCell::create(float width) { return createWith<skinLineCell>(width); }

bool skinLineCell::init(float width) {
    if (!ListViewExCell::init()) return false;
    setContentSize(Size(width, kHeight));
    _line = Node::create();
    if (!_line) return false;
    _line->setAnchorPoint(Vec2(0.5f, 0.5f));
    _line->setContentSize(Size(width - 50, 120));
    _line->setPosition(width / 2, kHeight / 2);
    addChild(_line, 100);
    const float middle = (width - 50) / 2;
    for (int k = 0; k < kCellsPerRow; ++k) {
        skinOneCell* cell = skinOneCell::create();
        if (!cell) return false;
        // In a row 640 wide the line is 590 wide, so the centres fall at 83, 295 and 507.
        cell->setPosition(middle + kCellSpacing * float(k - 1), 60);
        _line->addChild(cell, 100);
        _cells[std::size_t(k)] = cell;
    }
    return true;
}

void skinLineCell::resetData(int row) {
    _row = row;
    // For row 0 the skin cells are hidden, not removed, ready for the next reuse.
    _line->setVisible(row > 0);
    if (row <= 0) {
        if (!_freeAds) {
            _freeAds = freeAdsCell::create(_line->getContentSize());
            if (_freeAds) {
                _freeAds->setAnchorPoint(Vec2(0.5f, 0.5f));
                _freeAds->setPosition(_line->getPosition());
                addChild(_freeAds, 100);
            }
        }
        return;
    }
    if (_freeAds) {
        _freeAds->removeFromParent();
        _freeAds = nullptr;
    }
    for (int k = 0; k < kCellsPerRow; ++k) {
        const int number = (row - 1) * kCellsPerRow + k;
        // Row 27 gives 78, 79 and 80; a number past the last skin becomes -1, which hides the
        // cell.
        _cells[std::size_t(k)]->reset(number < skinManager::kSkinCount ? number : -1);
    }
}

bool skinLineCell::clickTest(const Vec2& point) {
    if (!_line->isVisible()) return false;
    // The cells' rectangles are in the line node's space, which is offset inside the row.
    const Vec2 inLine = _line->convertToNodeSpace(convertToWorldSpace(point));
    skinOneCell* hit = nullptr;
    for (skinOneCell* cell : _cells) {
        // Numbers rise along the row, so nothing after an empty cell can be a skin.
        if (cell->getSkinNumber() < 0) break;
        if (cell->getCellRect().containsPoint(inLine)) {
            hit = cell;
            break;
        }
    }
    if (!hit) return false;
    // Compared before check is called, because check would make the tapped cell the selected one.
    if (hit == skinOneCell::_checkedSkinCell) return true;
    if (hit->check(true)) SoundManager::getInstance()->playEffect(SoundManager::EFFECT_NORMAL, SoundIds::kClick);
    return false;
}
