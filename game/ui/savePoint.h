#pragma once
// The save-point picker of the main menu: a 600 x 240 translucent box, anchored at the
// middle of its top edge, with the title "<TEXT_PLAY_AT_PP>" and one savePointBtn per
// usable save point, side by side and centred (x 300 for one, 201 and 399 for two, 102,
// 300 and 498 for three, in the box's space).
#include "game/flow/GameSettings.h"
#include "game/ui/edgeRoundBox.h"
#include <array>
#include <vector>

class savePointBtn;

class savePoint : public edgeRoundBox {
public:
    using Entries = std::array<savePointData, GameSettings::kSavePointCount>;
    static constexpr float kWidth = 600;
    static constexpr float kHeight = 240;

    // The picker for entries[0 .. count - 1] (getSavePointDataCnt's output and result; count
    // is clamped to 0..3). Null when the frames are missing.
    static savePoint* create(int count, const Entries& entries);
    const std::vector<savePointBtn*>& getButtons() const { return _buttons; }

protected:
    savePoint() = default;
    using edgeRoundBox::init;
    bool init(int count, const Entries& entries);

private:
    std::vector<savePointBtn*> _buttons; // children
};
