#pragma once
// The options screen (SCENE_OPTIONS): the title and the app's version above three rows —
// music on/off, sound effects on/off and the language, which opens the language popup.
#include "_common/widgets/ListViewEx.h"
#include "game/ui/overlayEtcBase.h"

class overlayOptions : public overlayEtcBase, public ListViewExDataSource, public ListViewExDelegate {
public:
    static overlayOptions* create() { return createWith<overlayOptions>(); }

    int numberOfCellsInTableView(ListViewEx* view) override { return 3; }
    qx::Size cellSizeForTable(ListViewEx* view) override;
    qx::Size tableCellSizeForIndex(ListViewEx* view, int idx) override { return cellSizeForTable(view); }
    ListViewExCell* tableCellAtIndex(ListViewEx* view, int idx) override;
    void tableCellTouched(ListViewEx* view, ListViewExCell* cell) override;
    void jewelChanged() override;

    ListViewEx* getListView() const { return _list; }

protected:
    overlayOptions() = default;
    bool init() override;

private:
    ListViewEx* _list = nullptr; // a child
};
