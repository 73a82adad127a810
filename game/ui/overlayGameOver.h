#pragma once
// The game-over screen over the lost play field: the final score (blinking when it is a new
// best), the perfect count, the best result, the retry button and, once per game, the offer
// to continue the lost game after a rewarded video, with a five-second radial countdown.
// From 0.6 s on, a tap anywhere but on the buttons returns to the main menu.
//
// Building it hands the lost game over to the continue offer: its save file becomes the
// continue file and no game is in progress any more (the next start shows the menu). The
// offer is made only with network, a video ready now, and a game that was not itself
// continued; no video, no offer (the retry button shows at once).
#include "game/ui/baseOverlay.h"

namespace qx {
class EventListenerTouchOneByOne;
class Label;
class NineSliceSprite;
class RadialProgress;
} // namespace qx
class bestScore;
class spriteButton;
class uiFontLabel;

class overlayGameOver : public baseOverlay {
public:
    static constexpr float kOfferSeconds = 5.0f;
    // Taps are taken from this long after the screen was built (seconds, not play-speed scaled).
    static constexpr float kReadySeconds = 0.6f;

    static overlayGameOver* create() { return createWith<overlayGameOver>(); }

    // Starts the countdown (when the offer is made) and, after 0.6 s, ready.
    void startAnimation();
    // The countdown number: each whole second pops in and shrinks away.
    void update(float dt) override;
    // Ends the offer: the continue button goes, the retry button shows.
    void timerFinish();
    // From now on a tap anywhere returns to the menu; shows the "Tap_to_continue" hint.
    void ready();
    // The continue button's action: a video when one can be shown now; a video watched to
    // the end continues the lost game.
    void onContinue();
    // The retry button's action: click, a new game.
    void onRetry();

    bool isReady() const { return _ready; }
    bool hasOffer() const { return _continueBtn != nullptr; }
    float getRemainingSeconds() const { return _remaining; }
    int getShownSecond() const { return _lastShown; }
    spriteButton* getRetryButton() const { return _retryBtn; }
    spriteButton* getContinueButton() const { return _continueBtn; }
    qx::RadialProgress* getGauge() const { return _gauge; }
    uiFontLabel* getCountLabel() const { return _countLabel; }
    uiFontLabel* getScoreLabel() const { return _scoreLabel; }
    qx::Label* getPerfectLabel() const { return _perfectLabel; }
    qx::NineSliceSprite* getPanel() const { return _panel; }
    bestScore* getBest() const { return _best; }
    qx::Node* getHint() const { return _hint; }

protected:
    overlayGameOver() = default;
    bool init() override;

private:
    void buildPanel(std::uint64_t score, std::uint64_t perfect);
    bool buildRetry();
    bool buildContinue();
    void backToMenu();

    spriteButton* _retryBtn = nullptr;
    spriteButton* _continueBtn = nullptr;
    qx::RadialProgress* _gauge = nullptr;
    uiFontLabel* _countLabel = nullptr;
    qx::Node* _countHolder = nullptr; // scale actions run here, not on the label
    float _remaining = kOfferSeconds;
    int _lastShown = -1;

    qx::NineSliceSprite* _panel = nullptr;
    uiFontLabel* _scoreLabel = nullptr;
    qx::Label* _perfectLabel = nullptr;
    bestScore* _best = nullptr;
    qx::Node* _hint = nullptr;
    qx::EventListenerTouchOneByOne* _listener = nullptr;
    bool _ready = false;
    bool _videoPending = false;
};
