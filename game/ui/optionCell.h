#pragma once
// A row of the options list, 150 points high: a rounded box in the row's colour with the
// row's title on the left and, on the right, the on/off switch (music, sound effects) or the
// selected language (the language row, which the list itself makes touchable).
#include "_common/widgets/ListViewEx.h"

class cellButton;
class edgeRoundBox;
namespace qx {
class Label;
}

class optionCell : public ListViewExCell {
public:
    enum Row { kMusic = 0, kSound = 1, kLanguage = 2 };
    static constexpr float kHeight = 150;

    static optionCell* create(float width);
    // Shows row (0 music, 1 sound effects, 2 language) as the settings are now.
    void resetData(int row);
    void refresh() { resetData(_row); }
    // The switch's touch: turns the row's switch over (pausing or resuming the music for
    // the music row), clicks and shows the new state.
    void onClickOnOff();

    int getRow() const { return _row; }
    cellButton* getSwitch() const { return _switch; }
    qx::Label* getTitleLabel() const { return _title; }
    qx::Label* getValueLabel() const { return _value; }
    edgeRoundBox* getBox() const { return _box; }

protected:
    optionCell() = default;
    using ListViewExCell::init;
    bool init(float width);

private:
    int _row = 0;
    qx::Vec2 _leftPos, _centerPos;
    edgeRoundBox* _box = nullptr;
    qx::Label* _title = nullptr;
    qx::Label* _value = nullptr;
    cellButton* _switch = nullptr;
};
