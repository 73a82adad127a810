/*
 * Runs one play field turn by turn: aim, volley, score, new row, aim again. init builds the field
 * and then either restores a saved game or raises the first rows. Releasing a touch starts
 * shotBall; the turn's end arrives at touchReadyWithDelay, which books the score and queues the
 * steps that lead through resetScore, touchReady and moveBlocks to moveBlocksFinish, where aiming
 * opens again and the game is saved. The visible guide arrow is what "aiming" means throughout,
 * and _turnEndArmed lets a turn end only once. Bombs, rows and file contents are left to _bombs,
 * _rows and gameSaveFile.
 */
#include "game/gameLayer.h"
#include "_common/PointUtil.h"
#include "_common/SoundManager.h"
#include "_common/widgets/spriteButton.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/JumpBy.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Engine.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/Touch.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/platform/SaveGuard.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "game/SoundIds.h"
#include "game/fieldZOrder.h"
#include "game/flow/GameManager.h"
#include "game/flow/skinManager.h"
#include "game/physicsManager.h"
#include "game/spBall.h"
#include "game/spBlockBase.h"
#include "game/spDiamond.h"
#include "game/spGuideArrow.h"
#include "game/spHelpArrow.h"
#include "game/turnEndSave.h"
#include "game/ui/alertBox.h"
#include "game/ui/chanceLabel.h"
#include "game/ui/menuLabel.h"
#include "game/ui/speedLabel.h"
#include <algorithm>
#include <vector>

using namespace qx;

namespace {
const Color3B kPanelColour(45, 45, 45);
constexpr float kWallThickness = 300.f;
constexpr std::int64_t kMaxMultiplier = 100000;

float getDur(float seconds) { return speedLabel::getDur(seconds); }
} // namespace

// --- rules -------------------------------------------------------------------------------------

float gameLayer::guideAngle(const Vec2& from, const Vec2& to) {
    // The range is even on both sides of 180, the rotation the arrow starts with: 40 becomes 91,
    // 300 becomes 269, and 200 stays as it is.
    float angle = PointUtil::getInstance()->getAngle360Node(from, to);
    if (angle < 91) angle = 91;
    if (angle > 269) angle = 269;
    return angle;
}

// --- construction ------------------------------------------------------------------------------

gameLayer* gameLayer::create(const std::string& gameFilePath) { return createWith<gameLayer>(gameFilePath); }

gameLayer::~gameLayer() {
    // Before the children go: a ball destroyed with the field must not report to it.
    forgetBallsAndBlocks();
}

// The ball and block lists are shared by the whole program, so this field's entries leave them as
// soon as it is cleaned up, before the base class does its part. The destructor's second pass then
// finds nothing left to take out.
void gameLayer::cleanup() {
    forgetBallsAndBlocks();
    Node::cleanup();
}

void gameLayer::forgetBallsAndBlocks() {
    // Walks up the parents, so a block inside _blockContainer counts as this field's while those
    // of another field stay listed.
    auto mine = [this](const Node* node) {
        for (const Node* n = node; n; n = n->getParent())
            if (n == this) return true;
        return false;
    };
    const fieldEvents* self = this;
    // A ball that reports to this field goes too, even if it no longer hangs in the field's tree.
    std::erase_if(spBall::_ballList, [&](const spBall* ball) { return ball->getField() == self || mine(ball); });
    // The loop runs over a copy because removeFromBlockList changes the list itself.
    const std::vector<spBlockBase*> blocks(spBlockBase::_blockList.begin(), spBlockBase::_blockList.end());
    for (spBlockBase* block : blocks)
        if (mine(block)) block->removeFromBlockList();
}

Vec2 gameLayer::toFieldSpace(const Node* node) const {
    // A node without a parent has no other space to convert from. The rest go through world space,
    // so a block comes out right even while its container is being shaken.
    if (!node->getParent()) return node->getPosition();
    return convertToNodeSpace(node->getParent()->convertToWorldSpace(node->getPosition()));
}

bool gameLayer::init(const std::string& gameFilePath) {
    if (!Node::init()) return false;
    GameManager* gm = GameManager::getInstance();
    _gameFilePath = gameFilePath;
    _win = gm->getWinSize();
    const float W = _win.width, H = _win.height;
    setContentSize(_win);
    // The starting value for a new game; loading a saved one further down replaces it.
    _gameRecord.ballCnt = gm->getInitBallCnt();

    _blockContainer = Node::create();
    addChild(_blockContainer, kBlockZ);

    // A window 960 high gets a margin of 105; from 965 upwards it stays at 110.
    _bottomMargin = std::min(H - 855.f, 110.f);
    _gf_block_move_gap = rowGenerator::computeRowGap(H);
    _launchPoint = Vec2(W / 2, H - 120);

    buildFrame();

    _skinButton = spriteButton::createWithSize(Size(140, 140));
    _skinButton->setAnchorPoint(Vec2(0.5f, 1));
    _skinButton->setPosition(W / 2, H);
    _skinButton->setTouchEndedHandler([this](spriteButton*) {
        // The skin screen opens only between volleys, while the arrow shows.
        if (!isAiming()) return;
        SoundManager::getInstance()->playEffect(SoundManager::EFFECT_NORMAL, SoundIds::kClick);
        GameManager::getInstance()->pushScene(SCENE_SKIN);
    });
    addChild(_skinButton, fieldZOrder::kGuide);

    makeBallGuide(_launchPoint);
    _guideArrow = spGuideArrow::create();
    _guideArrow->setPosition(_launchPoint);
    _guideArrow->setRotation(180);
    addChild(_guideArrow, fieldZOrder::kGuide);

    _dangerBase = _launchPoint.y - _gf_block_move_gap - 50;
    // The row generator needs its container before makeBlocks below can place a row.
    _rows.setField(_blockContainer, W, getNewRowLine());

    EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    Engine::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

    // Comes before the load and the first rows, because showing the counts and the score uses the
    // labels made here.
    if (!_hud.build(this, _win, _launchPoint)) return false;
    if (chanceLabel* chance = _hud.getChanceButton())
        chance->setUseHandler([this](bool spend) { useBombChance(spend); });

    std::string problem;
    const bool loaded = loadSavedGameData(gameFilePath, &problem);
    // A failed load with an empty problem is no error: a new game starts without a message.
    if (!loaded && !problem.empty()) {
        // The game in progress must still be there, and still named, once the file is mended:
        // nothing of this run may replace it.
        if (gameFilePath == gm->getCurGameDataFullPath())
            SaveGuard::stopSaving(gameFilePath, "(the game in progress) " + problem);
        else
            QX_LOG_ERROR("game", "saved game '%s' %s; a new game starts", gameFilePath.c_str(), problem.c_str());
    }
    _resumed = loaded;
    showBallCnt();
    if (chanceLabel* chance = _hud.getChanceButton()) {
        chance->setChanceCnt(_bombs.getBombChances(), false);
        // Stays off until moveBlocksFinish opens the aiming phase and decides whether a bomb can
        // be placed.
        chance->setEnable(false);
    }
    _hud.showScore(_gameRecord.score, false);
    showPerfect();

    if (loaded) {
        // The restored rows already stand in their places, so the rise is skipped and aiming opens
        // at once.
        moveBlocksFinish();
    } else {
        // A new game starts with two rows. The first is moved up without animation to free the
        // line where the second is made; then both rise together.
        makeBlocks();
        _gameOver = spBlockBase::moveAllBlocks(0, getGameOverLine()); // the first row jumps one row up
        _hud.hideTurnScore();
        makeBlocks();
        // No aiming while the first rows rise in.
        _guideArrow->setVisible(false);
        moveBlocks(0.5f);
        // "FirstHelpClose" stays as it is until a tutorial has really been closed; until the
        // tutorial exists the help arrow stands in for it.
        showHelpArrow();
    }
    return true;
}

void gameLayer::buildFrame() {
    const float W = _win.width, H = _win.height;
    struct Wall {
        Size nodeSize;
        Vec2 position;
        Size box;
        Vec2 offset;
    };
    // Inner edges: top y = H, left x = 0, right x = W + 1. There is no floor.
    const Wall walls[3] = {
        {{W, kWallThickness}, {W / 2, H}, {W, kWallThickness}, {0, kWallThickness / 2}},
        {{kWallThickness, H}, {0, H / 2}, {kWallThickness, H}, {-kWallThickness / 2, 0}},
        {{kWallThickness, H}, {W, H / 2}, {kWallThickness, H}, {kWallThickness / 2 + 1, 0}},
    };
    // The offset moves each box outside the field. On the right the box centre lies at W + 150 +
    // 1, and half the thickness of 300 taken off leaves the inner edge at W + 1.
    for (const Wall& w : walls) {
        Node* node = Node::create();
        node->setAnchorPoint(Vec2(0.5f, 0.5f));
        node->setContentSize(w.nodeSize);
        node->setPosition(w.position);
        PhysicsBody* body = PhysicsBody::createBox(w.box, physicsManager::getPhysicsMaterialWithWall(), w.offset);
        if (body) {
            body->setDynamic(false);
            body->setCategoryBitmask(physicsManager::kCategoryWall);
            body->setCollisionBitmask(physicsManager::kMaskWall);
            body->setContactTestBitmask(physicsManager::kMaskWall);
            node->setPhysicsBody(body);
        }
        addChild(node, fieldZOrder::kWall);
    }

    ColorLayer* topBar = ColorLayer::create(Color4B(45, 45, 45, 255), W, 120);
    topBar->setAnchorPoint(Vec2(0, 1));
    topBar->setPosition(0, H);
    addChild(topBar, fieldZOrder::kTopBar);
    if (Sprite* halfDisc = Sprite::createWithSpriteFrameName("circle_100")) {
        halfDisc->setScale(0.69f);
        halfDisc->setColor(kPanelColour);
        // In the bar's own space y = 0 is its lower edge, at H - 120 in the field and so the
        // height of the launch point. The lower half of the disc shows below the bar, in the same
        // colour.
        halfDisc->setPosition(W / 2, 0);
        topBar->addChild(halfDisc, 10);
    }
    ColorLayer* bottomPanel = ColorLayer::create(Color4B(45, 45, 45, 255), W, 300);
    // Hung by its upper edge at the margin. As the margin is at most 110, a height of 300 reaches
    // beyond the lower edge of the window.
    bottomPanel->setAnchorPoint(Vec2(0, 1));
    bottomPanel->setPosition(0, _bottomMargin);
    addChild(bottomPanel, fieldZOrder::kBottomPanel);

    _launchMark = Sprite::createWithSpriteFrameName("circle_100");
    if (_launchMark) {
        _launchMark->setOpacity(64);
        _launchMark->setScale(0.46f);
        _launchMark->setPosition(_launchPoint);
        addChild(_launchMark, fieldZOrder::kLaunchMark);
    }
}

// --- screen flow -------------------------------------------------------------------------------

void gameLayer::selfPause() {
    _selfPaused = true;
    pause();
    if (_guideArrow) _guideArrow->pause();
}

void gameLayer::selfResume() {
    _selfPaused = false;
    resume();
    if (_guideArrow) _guideArrow->resume();
    // Builds the waiting ball anew where it stands, so that a skin chosen on another screen can
    // show, and brings the jewel count and the new mark up to date.
    makeBallGuide(Vec2::zero());
}

void gameLayer::onAndroidBackPress() {
    ++_backPresses;
    // The back key does the same as a press on the menu button.
    if (menuLabel* menu = _hud.getMenuButton()) menu->onClick();
}

void gameLayer::refreshLocalize() {
    _hud.refreshLocalize();
    // The perfect count contains a translated word, so its text is written and fitted again after
    // the font was refreshed.
    showPerfect();
}

void gameLayer::showHelpArrow() {
    // One arrow at a time; the first touch that is not blocked takes it away.
    if (_helpArrow) return;
    _helpArrow = spHelpArrow::create();
    if (_helpArrow) addChild(_helpArrow, fieldZOrder::kHelp);
}

// --- waiting ball ------------------------------------------------------------------------------

void gameLayer::makeBallGuide(const Vec2& position) {
    Vec2 at = position;
    // A zero position stands for "where the ball is now", or the launch point when there is no
    // ball.
    if (at == Vec2::zero()) {
        at = _waitingBall ? _waitingBall->getPosition() : _launchPoint;
        _hud.refreshJewels();
    }
    bool visible = true;
    if (_waitingBall) {
        // Carried over to the new ball, since a rebuild during a volley must not bring the hidden
        // ball back.
        visible = _waitingBall->isVisible();
        _waitingBall->removeFromParent();
        _waitingBall = nullptr;
        // The mark is a child of the old ball and goes with it. Left set, the pointer would make
        // resetSkinNewMark believe the new ball already has its mark.
        _newMark = nullptr;
    }
    _waitingBall = spBall::create(-1, false);
    if (!_waitingBall) return;
    _waitingBall->setPosition(at);
    _waitingBall->setVisible(visible);
    addChild(_waitingBall, fieldZOrder::kWaitingBall);
    resetSkinNewMark();
}

void gameLayer::resetSkinNewMark() {
    const bool isNew = skinManager::getInstance()->isNew();
    // Acts only on a change: a mark that is already there is left alone, so its hopping does not
    // start over with each jewel.
    if (isNew && !_newMark && _waitingBall) {
        _newMark = Sprite::createWithSpriteFrameName("new_mark");
        if (!_newMark) return;
        _newMark->setPosition(0, 94);
        _newMark->setScale(0.8f);
        _waitingBall->addChild(_newMark, 10);
        // Jumping by a zero distance means three hops on the spot within 0.7 seconds, followed by
        // a rest of 2 seconds, repeated until the mark is removed.
        _newMark->runAction(
            RepeatForever::create(Sequence::create(JumpBy::create(0.7f, Vec2::zero(), 5, 3), DelayTime::create(2.0f))));
    } else if (!isNew && _newMark) {
        _newMark->removeFromParent();
        _newMark = nullptr;
    }
}

// --- aiming ------------------------------------------------------------------------------------

bool gameLayer::isAiming() const { return _guideArrow && _guideArrow->isVisible(); }

bool gameLayer::touchesBlocked() const {
    return alertBox::_this != nullptr || GameManager::getInstance()->hasPopupScene();
}

bool gameLayer::onTouchBegan(Touch* touch, Event* event) {
    // Treated as a move, so a plain tap aims as well. Returning true claims the touch; without it
    // no moved or ended call would follow.
    onTouchMoved(touch, event);
    return true;
}

void gameLayer::onTouchMoved(Touch* touch, Event*) {
    if (touchesBlocked()) return;
    // Comes before the aiming test, so the help arrow goes even while the rows are still rising.
    if (_helpArrow) {
        _helpArrow->removeFromParent();
        _helpArrow = nullptr;
    }
    if (!isAiming()) return;
    const Vec2 p = touch->getLocation();
    // Only points below the launch point aim. Anything higher leaves the last aim point and the
    // arrow as they were.
    if (p.y < _guideArrow->getPositionY()) {
        _aimPoint = p;
        setGuideAngle(_aimPoint);
    }
}

void gameLayer::onTouchEnded(Touch* touch, Event* event) {
    if (touchesBlocked() || !isAiming()) return;
    // Takes over the release point as the last aim, since shotBall fires at _aimPoint.
    onTouchMoved(touch, event);
    if (touch->getLocation().y >= _guideArrow->getPositionY()) return; // above the launch point: keep aiming
    if (_waitingBall) _waitingBall->setVisible(false);
    // Hiding the arrow ends aiming: further touches no longer move _aimPoint, so the whole volley
    // goes to the same point, until moveBlocksFinish shows the arrow again.
    _guideArrow->setVisible(false);
    if (chanceLabel* chance = _hud.getChanceButton()) chance->setEnable(false);
    shotBall();
}

void gameLayer::setGuideAngle(const Vec2& point) {
    if (!isAiming()) return;
    _guideArrow->setRotation(guideAngle(_guideArrow->getPosition(), point));
}

// --- volley ------------------------------------------------------------------------------------

void gameLayer::shotBall() {
    if (spBall* ball = spBall::create(-1, true)) {
        ball->setPosition(_guideArrow->getPosition());
        addChild(ball, kBallZ);
        // The ball gets the aim point itself; the limits of guideAngle turn only the arrow.
        ball->setForce(_aimPoint, false);
    }
    // Counts down even when no ball could be made, so the chain always ends. With 3 balls the
    // shots come at 0, 0.3 and 0.6 seconds, before getDur adapts the times to the chosen speed.
    --_ballsLeft;
    if (_ballsLeft >= 1)
        runAction(Sequence::create(DelayTime::create(getDur(0.3f)), CallFunc::create([this] { shotBall(); })));
    showBallCnt();
}

void gameLayer::showBallCnt() { _hud.showBallCnt(_ballsLeft); }

void gameLayer::showPerfect() { _hud.showPerfect(_gameRecord.perfect); }

void gameLayer::addScore(int points) {
    // Plain points: the multiplier is applied once, when the turn ends.
    _turnScore += points;
    _hud.showTurnScore(_turnScore);
}

std::int64_t gameLayer::getScoreMultiValue() const {
    // No perfect gives 1, four give 5, and from 99999 on the result stays at 100000. The inner
    // limit is applied to the unsigned count first, so a huge count cannot turn negative in the
    // conversion.
    return std::min<std::int64_t>(std::int64_t(std::min<std::uint64_t>(_gameRecord.perfect, kMaxMultiplier)) + 1,
                                  kMaxMultiplier);
}

// --- end of turn -------------------------------------------------------------------------------

void gameLayer::touchReadyWithDelay(float delaySeconds) {
    // Further calls in the same turn do nothing; moveBlocksFinish arms the next one.
    if (!_turnEndArmed) return;
    if (_bombs.getPendingAnimations() >= 1) {
        // The turn stays armed here, so decWaitAnimation can call this method again when the
        // animations are done.
        _turnEndPending = true;
        // The safety clock runs from here too: a countdown that never reports must not hold
        // the turn for ever.
        _bombs.waitForBreaks();
        return;
    }
    _turnEndArmed = false;
    std::vector<FiniteTimeAction*> steps{DelayTime::create(getDur(delaySeconds))};
    GameManager* gm = GameManager::getInstance();

    const bool perfect = spBlockBase::getRemainBlockCnt() == 0;
    Node* banner = nullptr;
    if (!perfect) {
        _perfectStreak = 0;
    } else {
        ++_perfectStreak;
        // Raised before the banner is made, so the banner already shows the new multiplier: the
        // first perfect of a game reads 2.
        ++_gameRecord.perfect;
        showPerfect();
        banner = _hud.addPerfectBanner(getScoreMultiValue());
        if (banner) {
            const float grow = getDur(0.3f);
            // The banner runs its own action and the field's sequence does not wait for it, hence
            // the delay of the same length in the next step.
            steps.push_back(CallFunc::create([banner, grow] { banner->runAction(ScaleTo::create(grow, 1, 1)); }));
            steps.push_back(DelayTime::create(grow));
            steps.push_back(CallFunc::create([this] { soundPerfect(); }));
            steps.push_back(DelayTime::create(getDur(0.7f)));
            steps.push_back(CallFunc::create([banner] { banner->removeFromParent(); }));
        }
    }

    // The multiplier is read after the perfect count was raised.
    const std::int64_t multiplied = std::int64_t(_turnScore) * getScoreMultiValue();
    // From here on _turnScore holds the multiplied points: 30 points with two perfects become 90.
    // The product is formed in 64 bits and limited before it goes back into an int.
    _turnScore = int(std::min<std::int64_t>(multiplied, INT32_MAX));
    if (_turnScore < 1) {
        steps.push_back(CallFunc::create([this] { resetBackScore(); }));
    } else {
        _hud.addScoreFly(_turnScore);
        // Booked at once, so that the save point below already counts this turn. The score label
        // follows only in resetScore, when the points have landed.
        _gameRecord.score += std::uint64_t(_turnScore);
        const float fly = getDur(0.3f);
        steps.push_back(DelayTime::create(getDur(0.3f)));
        steps.push_back(CallFunc::create([this] { resetBackScore(); }));
        steps.push_back(CallFunc::create([this, fly] { _hud.flyScore(fly); }));
        steps.push_back(DelayTime::create(fly));
    }
    // Added with or without points, because this step is what leads on to the next row.
    steps.push_back(CallFunc::create([this] { resetScore(); }));

    // The flag is kept until moveBlocksFinish, which writes the save point only after the new row
    // has risen.
    _savePointMade = false;
    if (perfect) {
        _savePointMade = gm->updateSavePointData(_perfectStreak, _gameRecord, true);
        if (_savePointMade) gameHud::addSavePointIcon(banner);
    }
    runAction(Sequence::create(steps));
}

void gameLayer::resetBackScore() {
    _hud.hideTurnScore();
    // Tests the multiplied points; with none, addScoreFly was not called and there is nothing to
    // show or to sound.
    if (_turnScore >= 1) {
        _hud.showScoreFly();
        SoundManager::getInstance()->playEffect(SoundManager::EFFECT_NORMAL, SoundIds::kScoreUp);
    }
}

void gameLayer::resetScore() {
    _hud.showScore(_gameRecord.score, true);
    _hud.checkBest(_gameRecord.score, _gameRecord.perfect);
    _hud.removeScoreFly();
    touchReady();
}

void gameLayer::touchReady() {
    _hud.hideTurnScore();
    // The new row has to exist before moveBlocks, which lifts it together with the older ones.
    makeBlocks();
    moveBlocks(0.5f);
}

void gameLayer::soundPerfect() {
    SoundManager::getInstance()->playEffect(SoundManager::EFFECT_NORMAL, SoundIds::kPerfect);
}

void gameLayer::moveBlocks(float duration) {
    _gameOver = spBlockBase::moveAllBlocks(duration, getGameOverLine());
    if (_gameOver && !_lossSaved) {
        // Lost now, not once the game-over screen shows: a stop during the rise must not
        // continue the game at the next start.
        _lossSaved = true;
        GameManager::getInstance()->handOffLostGame();
    }
    // With a duration of 0 no finish is scheduled, and the caller would have to go on by itself.
    if (duration > 0)
        runAction(
            Sequence::create(DelayTime::create(getDur(duration)), CallFunc::create([this] { moveBlocksFinish(); })));
}

void gameLayer::moveBlocksFinish() {
    _turnEndArmed = true;
    GameManager* gm = GameManager::getInstance();
    if (gm->bestChangedFlag) {
        gm->bestChangedFlag = 0; // the leaderboard upload of the best values comes with the game service
    }
    // Returns before the saving below, so a lost game is not written as one that can be continued.
    if (_gameOver) {
        SoundManager::getInstance()->playEffect(SoundManager::EFFECT_NORMAL, SoundIds::kGameOver);
        gm->changeScene(SCENE_GAMEOVER, false);
        return;
    }
    const bool warn = spBlockBase::showAllLastBlockAnimation(_gameRecord.ballCnt);
    _turnScore = 0;
    _bombs.setPendingAnimations(0);
    _turnEndPending = false;
    // Balls collected during the last turn raised ballCnt only, so this is where they join the
    // volley.
    _ballsLeft = _gameRecord.ballCnt;
    showBallCnt();
    if (_waitingBall) _waitingBall->setVisible(true);
    _guideArrow->setVisible(true);
    ++_aimingPhases;
    if (chanceLabel* chance = _hud.getChanceButton()) {
        // A zero position counts as no place for a bomb.
        if (spBlockBase::getBombChancePos() == Vec2::zero()) {
            chance->setEnable(false);
        } else if (chance->setEnable(true) && warn) {
            chance->focusAnimation();
        }
    }
    {
        // Off the frame: the files, then the settings naming them, then what they replace.
        turnEndSave save;
        if (_gameRecord.step >= 3) save.addGameFile(saveFields());
        if (_savePointMade) {
            _savePointMade = false;
            const std::string name = save.addSavePoint(saveFields(), _perfectStreak, _gameRecord);
            // With an empty name the record keeps the one it had. The fields queued above were
            // copied before this line, so the new name first appears in those of the next turn.
            if (!name.empty()) _gameRecord.gameDataFileName = name;
        }
        save.submit();
    }
    if (gm->continuedGameFlag) {
        // The flag is cleared first so that the free bomb comes once. It is set off last, since
        // the turn's counters, the pending animations among them, are reset above and must not be
        // reset under a bomb already at work.
        gm->continuedGameFlag = 0;
        useBombChance(false);
    }
}

// --- blocks and items ----------------------------------------------------------------------------

void gameLayer::addNewBall(const Vec2& position, const Vec2& target) {
    if (spBall* ball = spBall::create(-1, true)) {
        ball->setPosition(position);
        addChild(ball, kBallZ);
        ball->setForce(target, true);
    }
    // Counts even when the ball could not be made. _ballsLeft is not touched, so the volley under
    // way gets no extra shot.
    ++_gameRecord.ballCnt;
    GameManager* gm = GameManager::getInstance();
    // The max keeps a negative count from becoming a huge unsigned one and passing as a record.
    if (std::uint64_t(std::max<std::int32_t>(_gameRecord.ballCnt, 0)) > gm->getHighBall()) {
        gm->setHighBall(std::uint64_t(_gameRecord.ballCnt));
        gm->bestChangedFlag = 1;
    }
}

void gameLayer::addJewel(const Vec2& position, const Vec2& velocity) {
    if (spDiamond* jewel = spDiamond::create()) {
        jewel->setPosition(position);
        addChild(jewel, kBallZ);
        jewel->setForce(velocity);
    }
    GameManager* gm = GameManager::getInstance();
    // The jewel is the player's at once, whatever becomes of the one drawn above.
    gm->setJewelCnt(gm->getJewelCnt() + 1);
    _hud.refreshJewels();
    SoundManager::getInstance()->playEffect(SoundManager::EFFECT_NORMAL, SoundIds::kJewel);
    // After the count was raised, because this jewel may be the one that reaches the cheapest
    // closed price.
    resetSkinNewMark();
}

void gameLayer::blockTouchAnimation(const Vec2& position) {
    if (ParticleSystem* particle = ParticleSystem::create("particle/break_block2.plist")) {
        particle->setScale(2.0f);
        particle->setPosition(position);
        addChild(particle, fieldZOrder::kParticles);
    }
}

void gameLayer::blockBreakAnimation(const Vec2& position, bool shake) {
    if (ParticleSystem* particle = ParticleSystem::create("particle/break_block.plist")) {
        particle->setScale(2.0f);
        particle->setPosition(position);
        addChild(particle, fieldZOrder::kParticles);
    }
    if (!shake) return;
    auto component = [] { return (random32() & 1) ? -14.f : 14.f; };
    // Drawn one after the other in separate statements, because the order in which function
    // arguments are evaluated is not fixed.
    const float ax = component(), ay = component(), bx = component(), by = component();
    const Vec2 a(ax, ay), b(bx, by);
    const float step = getDur(0.02f);
    // A shake still running is dropped, so two never pull at the container together. The moves go
    // to absolute points around zero and end at zero, so the blocks do not stay displaced after
    // repeated shakes.
    _blockContainer->stopAllActions();
    _blockContainer->runAction(Sequence::create(MoveTo::create(step, a), MoveTo::create(step, -a),
                                                MoveTo::create(step, b), MoveTo::create(step, -b),
                                                MoveTo::create(step, Vec2::zero())));
}

// --- bombs -----------------------------------------------------------------------------------------

void gameLayer::bombFire(const Vec2& position) { _bombs.bombFire(position); }

void gameLayer::bombFireFinish() { _bombs.bombFireFinish(); }

void gameLayer::decWaitAnimation() {
    // The bomb count is asked first, so it goes down even when no turn end is waiting.
    if (_bombs.decWaitAnimation() && _turnEndPending) touchReadyWithDelay(0.1f);
}

void gameLayer::addBombChance(spBlockBomb* bomb) { _bombs.addBombChance(bomb); }

void gameLayer::addBombChanceFinish() { _bombs.addBombChanceFinish(); }

void gameLayer::useBombChance(bool spend) { _bombs.useBombChance(spend); }

void gameLayer::useBombChanceFinish() { _bombs.useBombChanceFinish(); }

// --- the in-game save file -------------------------------------------------------------------------

gameSaveFile::Fields gameLayer::saveFields() const {
    // A copy by value: play can go on and change the record while a save of these fields is still
    // being written.
    gameSaveFile::Fields f;
    f.record = _gameRecord;
    f.bombChances = _bombs.getBombChances();
    f.rows = _rows.getCounters();
    f.perfectStreak = _perfectStreak;
    return f;
}

std::string gameLayer::makeSaveGameText() const { return gameSaveFile::makeSaveGameText(saveFields()); }

std::string gameLayer::saveGameData(const std::string& prefix) {
    return gameSaveFile::saveGameData(saveFields(), prefix);
}

bool gameLayer::loadSavedGameData(const std::string& path, std::string* problem) {
    gameSaveFile::Fields f;
    if (!gameSaveFile::loadSavedGameData(path, f, _blockContainer, problem)) return false;
    // Only these four members are taken over; others, such as gameDataFileName, keep their present
    // values.
    _gameRecord.score = f.record.score;
    _gameRecord.perfect = f.record.perfect;
    _gameRecord.step = f.record.step;
    _gameRecord.ballCnt = f.record.ballCnt;
    _bombs.setBombChances(f.bombChances);
    _rows.setCounters(f.rows);
    _perfectStreak = f.perfectStreak;
    // Works from the step and the row counters, so it has to come after both are restored.
    calcNewBallIdx();
    return true;
}

void gameLayer::resetCurGameSaveData() {
    // Saves the game as it stands now, without the test for step 3 that moveBlocksFinish makes.
    turnEndSave save;
    save.addGameFile(saveFields());
    save.submit();
}

// --- rows ----------------------------------------------------------------------------------------

void gameLayer::makeBlocks() { _gameRecord.step = _rows.makeBlocks(_gameRecord.step); }

void gameLayer::makeBlockInPos(int number, const Vec2& position) { _rows.makeBlockInPos(number, position); }

void gameLayer::calcNewBallIdx() { _rows.calcNewBallIdx(_gameRecord.step); }
