#pragma once
// One save point of the main menu's picker: its score, perfect count and balls, and the
// price of a start from it (getRewardAdsCnt jewels) on a translucent rounded box.
//
// A tap pays the price and starts a new game from the saved moment. A player with too few
// jewels is offered a rewarded video instead, when one can be shown now (a video watched
// to the end pays for the start; no jewels are taken); otherwise nothing starts and the
// price shakes. One button starts at most one game: taps after a start (or while the
// video question or a video is open) do nothing.
#include "_common/widgets/spriteButton.h"
#include "game/flow/savePointData.h"
#include <string>

class ballMulti;
class edgeRoundBox;
class jewelLabel;

class savePointBtn : public spriteButton {
public:
    // index: the slot (0..2); colourNumber: GameManager::getNumberColor of the frame.
    // Null when the box's frames or the number font are missing.
    static savePointBtn* create(int index, const qx::Size& size, int colourNumber, const savePointData& entry);

    // (Re)creates the ball counter for count balls.
    void makeBallMulti(std::uint64_t count);
    // The faint block shapes behind the texts.
    void makeBackBlock();
    // Pay and start, or offer a video.
    void onClick();
    // Click, then GameManager::startGame(slot, the slot's file).
    void startGame();

    int getSlotIndex() const { return _index; }
    const std::string& getGameFilePath() const { return _gameFilePath; }
    ballMulti* getBallMulti() const { return _ballMulti; }
    jewelLabel* getPriceLabel() const { return _price; }
    bool hasStarted() const { return _started; }

protected:
    savePointBtn() = default;
    using spriteButton::init;
    bool init(int index, const qx::Size& size, int colourNumber, const savePointData& entry);

private:
    void offerVideo();
    void refuse();

    int _index = -1;
    ballMulti* _ballMulti = nullptr; // a child of the box
    qx::Vec2 _ballMultiPosition;
    std::string _gameFilePath;
    edgeRoundBox* _box = nullptr;      // the picture
    edgeRoundBox* _priceBox = nullptr; // a child of the box
    jewelLabel* _price = nullptr;      // a child of the price box
    bool _started = false;             // a game was started (or paid for) from here
    bool _offerOpen = false;           // the video question or its video is open
};
