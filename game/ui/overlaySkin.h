#pragma once
// The ball skin list (SCENE_SKIN): the secondary screen's frame (title, jewel counter, back
// button) over a list of 28 rows: the free-jewels row, then the 81 skins three to a row. It
// opens with the row of the selected skin centred. A tap on an open skin selects it, on a
// closed one buys it with jewels; a tap on the skin already selected closes the screen 0.1 s
// later.
#include "_common/widgets/ListViewEx.h"
#include "game/ui/overlayEtcBase.h"

class overlaySkin : public overlayEtcBase, public ListViewExDataSource, public ListViewExDelegate {
public:
    static constexpr int kRowCount = 28;
    static constexpr float kCloseDelaySeconds = 0.1f;

    static overlaySkin* create() { return createWith<overlaySkin>(); }

    int numberOfCellsInTableView(ListViewEx* view) override { return kRowCount; }
    qx::Size cellSizeForTable(ListViewEx* view) override;
    qx::Size tableCellSizeForIndex(ListViewEx* view, int idx) override { return cellSizeForTable(view); }
    ListViewExCell* tableCellAtIndex(ListViewEx* view, int idx) override;
    // Taps reach the rows through tableCellTouchedAt, which knows where the touch ended.
    void tableCellTouched(ListViewEx* view, ListViewExCell* cell) override {}
    void tableCellTouchedAt(ListViewEx* view, ListViewExCell* cell, const qx::Vec2& pointInCell) override;
    // Lets go of the list's source and delegate, then closes as every secondary screen does.
    void onClose() override;

    ListViewEx* getListView() const { return _list; }

protected:
    overlaySkin() = default;
    ~overlaySkin() override;
    bool init() override;

private:
    ListViewEx* _list = nullptr; // a child
};
