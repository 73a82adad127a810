#pragma once
// The main menu: the animated title, the best result, the play button, the save-point
// picker (when a save point exists), the jewel counter at the top right, and the round
// buttons (options, skins, leaderboards; the rating star beside the best result when the
// picker shows). Laid out on a 640-wide design window; on a window lower than 960 points
// everything but the jewel counter is scaled by H / 960. Rebuilt every time it shows, so it
// always reflects the stored save points and best values.
#include "game/ui/baseOverlay.h"

class bestScore;
class edgeRoundBox;
class jewelShopBtn;
class savePoint;
class spriteButton;
class titleFrameNode;

class overlayMain : public baseOverlay {
public:
    static overlayMain* create() { return createWith<overlayMain>(); }
    // The play button's action: the click, then a new game (game-continue mode off).
    void onPlay();
    // The play button's centre in window design points (the built-in player taps there).
    qx::Vec2 getPlayButtonPosition() const;

    qx::Node* getContent() const { return _content; }
    titleFrameNode* getTitle() const { return _title; }
    bestScore* getBest() const { return _best; }
    spriteButton* getPlayButton() const { return _play; }
    savePoint* getSavePoint() const { return _savePoint; }
    jewelShopBtn* getJewelCounter() const { return _jewels; }
    spriteButton* getRateButton() const { return _rate; }
    int getSavePointCount() const { return _savePointCount; }

protected:
    overlayMain() = default;
    bool init() override;

private:
    qx::Node* _content = nullptr; // children, all of them
    titleFrameNode* _title = nullptr;
    bestScore* _best = nullptr;
    spriteButton* _play = nullptr;
    savePoint* _savePoint = nullptr;
    jewelShopBtn* _jewels = nullptr;
    spriteButton* _rate = nullptr;
    int _savePointCount = 0;
};
