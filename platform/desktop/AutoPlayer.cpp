#include "platform/desktop/AutoPlayer.h"
#include "_common/StrUtil.h"
#include "_common/widgets/spriteButton.h"
#include "engine/core/Engine.h"
#include "engine/core/Scheduler.h"
#include "engine/core/View.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsRayCastInfo.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/flow/GameManager.h"
#include "game/gameLayer.h"
#include "game/physicsManager.h"
#include "game/spBall.h"
#include "game/spBlockBase.h"
#include "game/spHelpDesc.h"
#include "game/ui/alertBox.h"
#include "game/ui/chanceLabel.h"
#include "game/ui/overlayMain.h"
#include "game/ui/speedLabel.h"
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qx::desktop {

namespace {
constexpr int kTouchId = 7;
constexpr float kAimDistance = 220.f;
// Flight prediction: steps of simulated time, the ball's radius, restitution off a wall.
constexpr float kPredictStep = 0.02f;
constexpr int kPredictSteps = 400;
constexpr float kWallBounce = 0.8f; // ball 0.8 x wall 1.0
constexpr int kPredictBounces = 8;
constexpr float kSurfaceGap = 1.5f;
// Frames between retries when a touch did not take, and between taps on other screens.
constexpr int kRetryFrames = 30;
// The dropped bomb flies 0.3 s before it lands on the field.
constexpr int kBombLandingFrames = 40;
// Rows between the top numbered row and the danger row that leave time for an item.
constexpr float kCalmRows = 2.f;
// Blocks of one row share a y.
constexpr float kSameRow = 5.f;

enum TouchKind { Began, Moved, Ended };

float radians(float degrees) { return degrees * 3.14159265358979f / 180.f; }

int kindRank(int kind) {
    switch (kind) {
    case spBlockBase::TYPE_MORE_BALL:
        return 3;
    case spBlockBase::TYPE_DIAMOND:
        return 2;
    case spBlockBase::TYPE_BOMB:
        return 1;
    default:
        return 0;
    }
}
} // namespace

AutoPlayer::AutoPlayer(Options options) : _options(options), _aimRandom(options.seed) {}

AutoPlayer::~AutoPlayer() {
    if (_started) Engine::getInstance()->getScheduler()->unscheduleUpdate(this);
}

void AutoPlayer::start() {
    _startTime = std::chrono::steady_clock::now();
    if (_started) return;
    _started = true;
    Engine::getInstance()->getScheduler()->scheduleUpdate(this, 0, false, [this](float) { update(); });
}

std::vector<float> AutoPlayer::candidateAngles() {
    std::vector<float> angles;
    for (float a = 96; a <= 264.5f; a += 4)
        angles.push_back(a);
    return angles;
}

Vec2 AutoPlayer::aimPointFor(const gameLayer& field, float angleDegrees) {
    const Vec2 from = field.getLaunchPoint();
    const float a = radians(angleDegrees);
    return from + Vec2(std::sin(a), std::cos(a)) * kAimDistance;
}

AutoPlayer::Prediction AutoPlayer::predict(const gameLayer& field, float angleDegrees) {
    Prediction result;
    result.angleDegrees = angleDegrees;
    PhysicsWorld* world = physicsManager::getInstance()->getWorld();
    if (!world) return result;
    // The top row of numbered blocks is the one that ends the game first.
    float topY = -1e9f;
    for (const spBlockBase* b : spBlockBase::_blockList)
        if (b->isNumbered()) topY = std::max(topY, b->getTargetPosition().y);

    const float a = radians(angleDegrees);
    Vec2 p = field.convertToWorldSpace(field.getLaunchPoint());
    Vec2 v = Vec2(std::sin(a), std::cos(a)) * spBall::kSpeed;
    const Vec2 g(0, physicsManager::kGravityY);
    const float radius = 50.f * spBall::kScale;
    const std::uint32_t mask = physicsManager::kCategoryWall | physicsManager::kCategoryBlock;
    int bounces = 0;
    for (int i = 0; i < kPredictSteps && p.y > 0 && bounces < kPredictBounces; ++i) {
        const Vec2 next = p + v * kPredictStep + g * (0.5f * kPredictStep * kPredictStep);
        PhysicsRayCastInfo hit;
        if (!world->rayCastFirst(p, next, &hit, radius, mask) || !hit.shape || !hit.shape->getBody()) {
            v = v + g * kPredictStep;
            p = next;
            continue;
        }
        PhysicsBody* body = hit.shape->getBody();
        if (body->getCategoryBitmask() & physicsManager::kCategoryBlock) {
            auto* block = dynamic_cast<spBlockBase*>(body->getNode());
            if (!block || !block->getParent()) return result;
            const Vec2 centre = field.convertToNodeSpace(block->getParent()->convertToWorldSpace(block->getPosition()));
            result.kind = block->getType();
            result.number = block->getNumber();
            result.hitPoint = field.convertToNodeSpace(hit.point);
            result.blockY = centre.y;
            result.hitOffset = std::fabs(result.hitPoint.x - centre.x);
            result.atTop = centre.y >= topY - kSameRow;
            result.calm = topY < field.getDangerBase() - kCalmRows * _gf_block_move_gap;
            return result;
        }
        // A wall: reflect the velocity about the normal, lose some speed, go on from the hit.
        ++bounces;
        Vec2 n = hit.normal.normalized();
        v = v + g * (kPredictStep * hit.fraction);
        if (v.dot(n) > 0) n = -n;
        v = v - n * ((1 + kWallBounce) * v.dot(n));
        p = hit.point + n * kSurfaceGap;
    }
    return result;
}

bool AutoPlayer::better(const Prediction& a, const Prediction& b) {
    const bool aNumbered = a.kind >= spBlockBase::TYPE_CIRCLE && a.kind <= spBlockBase::TYPE_TRIANGLE;
    const bool bNumbered = b.kind >= spBlockBase::TYPE_CIRCLE && b.kind <= spBlockBase::TYPE_TRIANGLE;
    // A bomb at the top of the field (a dropped one) clears the most dangerous rows at once.
    const bool aBomb = a.kind == spBlockBase::TYPE_BOMB && a.atTop;
    const bool bBomb = b.kind == spBlockBase::TYPE_BOMB && b.atTop;
    if (aBomb != bBomb) return aBomb;
    // With the top row still far from the danger row, one more ball for every later turn.
    const bool aBall = a.kind == spBlockBase::TYPE_MORE_BALL && a.calm;
    const bool bBall = b.kind == spBlockBase::TYPE_MORE_BALL && b.calm;
    if (aBall != bBall) return aBall;
    if (aNumbered != bNumbered) return aNumbered;
    if (aNumbered) {
        // Blocks of one row share a y; a row gap apart is a clear difference.
        if (std::fabs(a.blockY - b.blockY) > kSameRow) return a.blockY > b.blockY;
        if (a.number != b.number) return a.number > b.number;
        // The same block: a hit on its top comes back onto it.
        if (std::fabs(a.hitOffset - b.hitOffset) > 2) return a.hitOffset < b.hitOffset;
    } else if (kindRank(a.kind) != kindRank(b.kind)) {
        return kindRank(a.kind) > kindRank(b.kind);
    }
    return std::fabs(a.angleDegrees - 180) < std::fabs(b.angleDegrees - 180);
}

float AutoPlayer::chooseAngle(const gameLayer& field) {
    Prediction best;
    bool first = true;
    for (float angle : candidateAngles()) {
        const Prediction p = predict(field, angle);
        if (first || better(p, best)) best = p;
        first = false;
    }
    return best.angleDegrees;
}

bool AutoPlayer::shouldDropBomb(const gameLayer& field) {
    const chanceLabel* button = field.getHud().getChanceButton();
    if (!button || !button->isChanceEnabled() || button->getChanceCnt() == 0) return false;
    for (const spBlockBase* b : spBlockBase::_blockList)
        if (b->isNumbered() && b->isInDangerRow()) return true;
    return false;
}

float AutoPlayer::randomAngle() {
    std::uniform_real_distribution<float> spread(91.f, 269.f);
    return spread(_aimRandom);
}

void AutoPlayer::queueTouch(int kind, const Vec2& design) {
    Engine* engine = Engine::getInstance();
    const Vec2 window = engine->getView()->designToWindow(design);
    if (kind == Began)
        engine->queueTouchBegan(kTouchId, window);
    else if (kind == Moved)
        engine->queueTouchMoved(kTouchId, window);
    else
        engine->queueTouchEnded(kTouchId, window);
}

void AutoPlayer::update() {
    if (_finished) return;
    GameManager* gm = GameManager::getInstance();
    gameLayer* field = gm->getGameLayer();
    const double now = Engine::getInstance()->getTotalTime();
    if (field != _field) {
        // A new play field (or none): nothing of the old one is counted further.
        _field = field;
        _turnInFlight = false;
        _wasAiming = false;
        _phase = Phase::Watching;
        _watch.turnDropped();
        if (field) ++_games;
    }
    _watch.look(field, now);
    // A turn ends with the next aiming phase or with the game.
    if (field && _turnInFlight && (field->getAimingPhases() > _phasesAtShot || field->isGameOver())) {
        _turnInFlight = false;
        _watch.turnEnded(now);
        ++_turns;
        if (_options.turns && _turns >= *_options.turns) {
            finish();
            return;
        }
    }
    // A turn starts when the guide goes away: a volley was launched, by this player or a person.
    const bool aiming = field && field->isAiming();
    if (field && _wasAiming && !aiming && !_turnInFlight && !field->isGameOver()) {
        _turnInFlight = true;
        _phasesAtShot = field->getAimingPhases();
        _watch.turnBegan(now);
    }
    _wasAiming = aiming;
    if (field && field->isGameOver() && gm->getCurScene() == SCENE_GAMEOVER && _options.turns) {
        finish();
        return;
    }
    if (field && _options.turns && *_options.turns == 0 && field->isAiming()) {
        finish();
        return;
    }
    if (_options.stopAtGameOver && gm->getCurScene() == SCENE_GAMEOVER) _stopped = true;
    if (!_options.play || _stopped) return;
    if (_waitFrames > 0) {
        --_waitFrames;
        return;
    }
    if (alertBox::_this) return;

    switch (_phase) {
    case Phase::Watching:
        if (gm->getCurScene() == SCENE_MAIN && !field) {
            if (auto* menu = dynamic_cast<overlayMain*>(gm->getCurOverlay())) {
                const Vec2 at = menu->getPlayButtonPosition();
                queueTouch(Began, at);
                queueTouch(Ended, at);
            }
            _waitFrames = kRetryFrames;
            return;
        }
        if (gm->getCurScene() == SCENE_GAMEOVER) {
            // Below the retry button and the hint: a tap there goes back to the menu.
            const Size win = gm->getWinSize();
            const Vec2 beside(win.width / 2, win.height / 2 - 330);
            queueTouch(Began, beside);
            queueTouch(Ended, beside);
            _waitFrames = kRetryFrames;
            return;
        }
        if (field && !field->isSelfPaused() && !gm->hasPopupScene()) {
            if (spHelpDesc* tutorial = field->getHelpDesc(); tutorial && tutorial->getOkButton()) {
                // The first-play tutorial: read, then OK, as a new player does.
                spriteButton* ok = tutorial->getOkButton();
                const Vec2 at = ok->getParent()->convertToWorldSpace(ok->getPosition());
                queueTouch(Began, at);
                queueTouch(Ended, at);
                _waitFrames = kRetryFrames;
                return;
            }
        }
        if (!field || !field->isAiming() || field->isSelfPaused() || gm->hasPopupScene()) return;
        if (shouldDropBomb(*field) && _bombPhase != field->getAimingPhases()) {
            // A block in the danger row: drop a bomb over the top rows first (the button's tap),
            // and aim once it has landed.
            _bombPhase = field->getAimingPhases();
            const Vec2 at = field->getHud().getChanceButton()->getPosition();
            queueTouch(Began, at);
            queueTouch(Ended, at);
            _waitFrames = kBombLandingFrames;
            return;
        }
        _aim = aimPointFor(*field, _options.randomAim ? randomAngle() : chooseAngle(*field));
        // Down straight below the launch point, where no button is, then drag to the aim: a
        // touch that begins on a HUD button (the speed switch) would press it instead.
        queueTouch(Began, field->getLaunchPoint() + Vec2(0, -kAimDistance));
        _phase = Phase::Pressed;
        return;
    case Phase::Pressed:
        queueTouch(Moved, _aim);
        _phase = Phase::Dragged;
        return;
    case Phase::Dragged:
        queueTouch(Ended, _aim);
        _phase = Phase::Released;
        return;
    case Phase::Released:
        // The release has been dispatched by now: a launched volley hides the guide.
        if (aiming) _waitFrames = kRetryFrames; // the touch did not take (a popup, a tutorial): try again
        _phase = Phase::Watching;
        return;
    }
}

void AutoPlayer::finish() {
    _finished = true;
    printSummary();
    Engine::getInstance()->end();
}

std::string AutoPlayer::summaryLine() const {
    GameManager* gm = GameManager::getInstance();
    const gameLayer* field = gm->getGameLayer();
    savePointData record;
    bool gameOver = false;
    if (field) {
        record = field->getGameRecord();
        gameOver = field->isGameOver();
    }
    const double now = Engine::getInstance()->getTotalTime();
    const double seconds =
        _started ? std::chrono::duration<double>(std::chrono::steady_clock::now() - _startTime).count() : 0.0;
    return StrUtil::format(
        "{\"turns\":%llu,\"step\":%llu,\"score\":%llu,\"best\":%llu,\"balls\":%d,\"perfect\":%llu,\"jewels\":%llu,"
        "\"gameover\":%s,\"resumed\":%s,\"frames\":%llu,\"seconds\":%.3f,\"speed\":%.1f,\"games\":%llu,"
        "\"longest\":%.3f,\"slow\":%llu,\"escaped\":%llu,\"inside\":%llu,\"offrow\":%.1f,\"dropped\":%llu}",
        (unsigned long long)_turns, (unsigned long long)record.step, (unsigned long long)record.score,
        (unsigned long long)gm->getHighScore(), int(record.ballCnt), (unsigned long long)record.perfect,
        (unsigned long long)gm->getJewelCnt(), gameOver ? "true" : "false",
        field && field->isResumed() ? "true" : "false", (unsigned long long)Engine::getInstance()->getFrameCount(),
        seconds, gm->getPlaySpeed(), (unsigned long long)_games, _watch.longestTurnSeconds(now),
        (unsigned long long)_watch.slowTurns(now), (unsigned long long)_watch.escapedBalls(),
        (unsigned long long)_watch.insideFrames(), double(_watch.largestOffRow()),
        (unsigned long long)_watch.droppedBalls());
}

void AutoPlayer::printSummary() {
    if (_printed) return;
    _printed = true;
    std::printf("%s\n", summaryLine().c_str());
    std::fflush(stdout);
}

} // namespace qx::desktop
