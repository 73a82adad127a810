#pragma once
// The head-up display of a play field: the ball count at the launch point, the turn's points in
// the middle, and along the top the menu button, the bomb-chance button, the best line, the
// score, the perfect count, the jewels and the speed switch; also the perfect banner and the
// turn's points flying into the score. Part of gameLayer: its widgets are children of the
// field (at the z of fieldZOrder), and it holds them without owning them. Main thread only.
#include "engine/base/Types.h"
#include <cstdint>
#include <string>

namespace qx {
class Label;
class Node;
} // namespace qx
class chanceLabel;
class highScoreLabel;
class jewelShopBtn;
class menuLabel;
class speedLabel;
class uiFontLabel;

class gameHud {
public:
    // The localised pattern with its first integer conversion (%d, %ld, %lld, %u, %llu, %i)
    // replaced by value; "%%" becomes "%". Texts are data: never used as a printf format.
    static std::string formatCount(const std::string& pattern, long long value);

    // Builds every widget into field, a window of win, the ball count beside launchPoint.
    // False when a number label cannot be made (the field cannot show its turn without it).
    bool build(qx::Node* field, const qx::Size& win, const qx::Vec2& launchPoint);

    // "x<n>", shown while n is 1 or more.
    void showBallCnt(int ballsLeft);
    // "<TEXT_PERFECT>: <n>", fitted to 330, shown unless n is 0.
    void showPerfect(std::uint64_t perfect);
    // The turn's points on the label in the middle, shown.
    void showTurnScore(int points);
    void hideTurnScore();
    void showScore(std::uint64_t score, bool animate);
    // The best line takes score and perfect when they beat the best.
    void checkBest(std::uint64_t score, std::uint64_t perfect);
    void refreshJewels();
    // Texts and fonts of the widgets after a language change (the perfect count: showPerfect).
    void refreshLocalize();

    // The perfect banner for the new multiplier, W x 140 in the middle at scale (1, 0), added
    // to the field; null when its picture is missing.
    qx::Node* addPerfectBanner(std::int64_t multiplier);
    // The save-point mark on a banner.
    static void addSavePointIcon(qx::Node* banner);
    // The turn's points, hidden in the middle, to fly into the score (one at a time).
    void addScoreFly(int points);
    void showScoreFly();
    // Moves the points to the score label in seconds, shrinking to 0.3.
    void flyScore(float seconds);
    void removeScoreFly();
    qx::Node* getScoreFly() const { return _scoreFly; }

    uiFontLabel* getBallCntLabel() const { return _ballCntLabel; }
    uiFontLabel* getTurnScoreLabel() const { return _turnScoreLabel; }
    uiFontLabel* getScoreLabel() const { return _scoreLabel; }
    qx::Label* getPerfectLabel() const { return _perfectLabel; }
    menuLabel* getMenuButton() const { return _menuBtn; }
    chanceLabel* getChanceButton() const { return _chanceBtn; }
    highScoreLabel* getBestLabel() const { return _bestLabel; }
    jewelShopBtn* getJewelDisplay() const { return _jewelDisplay; }
    speedLabel* getSpeedLabel() const { return _speedLabel; }

private:
    qx::Node* _field = nullptr; // the play field the widgets stand in
    qx::Size _win;
    uiFontLabel* _ballCntLabel = nullptr; // children of the field (not owned beyond the scene graph)
    uiFontLabel* _turnScoreLabel = nullptr;
    menuLabel* _menuBtn = nullptr;
    chanceLabel* _chanceBtn = nullptr;
    highScoreLabel* _bestLabel = nullptr;
    uiFontLabel* _scoreLabel = nullptr;
    qx::Label* _perfectLabel = nullptr;
    jewelShopBtn* _jewelDisplay = nullptr;
    speedLabel* _speedLabel = nullptr;
    qx::Node* _scoreFly = nullptr;
};
