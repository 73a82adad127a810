#pragma once
// A row of the skin list, 150 points high. Row 0 holds the free-jewels row; rows 1 to 27 hold
// three skins each, in order (row r shows skins 3(r-1) .. 3(r-1)+2; the last row ends with
// skin 80). The three skin cells sit in a line node of (width - 50) x 120 centred in the row.
#include "_common/widgets/ListViewEx.h"
#include <array>

class freeAdsCell;
class skinOneCell;

class skinLineCell : public ListViewExCell {
public:
    static constexpr float kHeight = 150;
    static constexpr int kCellsPerRow = 3;
    // Horizontal distance between the centres of neighbouring skin cells.
    static constexpr float kCellSpacing = 212;

    static skinLineCell* create(float width);
    // Shows row (0: the free-jewels row; 1..27: skins) as the catalogue has it now.
    void resetData(int row);
    void refresh() { resetData(_row); }
    // A tap at point (the row's coordinates) on one of the skins. True when it was the skin
    // already selected (the screen then closes); otherwise the skin is selected or bought
    // (the click plays when that worked) and the result is false. Row 0: false.
    bool clickTest(const qx::Vec2& point);

    int getRow() const { return _row; }
    qx::Node* getLineNode() const { return _line; }
    freeAdsCell* getFreeAdsRow() const { return _freeAds; }
    skinOneCell* getSkinCell(int k) const { return _cells[std::size_t(k)]; }

protected:
    skinLineCell() = default;
    using ListViewExCell::init;
    bool init(float width);

private:
    int _row = -1;
    freeAdsCell* _freeAds = nullptr; // a child while the row is row 0
    qx::Node* _line = nullptr;
    std::array<skinOneCell*, kCellsPerRow> _cells{};
};
