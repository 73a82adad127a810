/*
 * Builds the tutorial once, in init: a touch shield, a dark backdrop cut open through an inverted
 * stencil, then lines, notes and the OK button on top. One table row feeds a hole, its guide line
 * and its text, which keeps the three matched. The stencil has to exist before that table is
 * walked, because holeMask adds to it. Closing goes through GameManager to the settings and the
 * play field, then takes the node out of its parent.
 */
#include "game/spHelpDesc.h"
#include "_common/LocalizeManager.h"
#include "_common/PointUtil.h"
#include "_common/SoundManager.h"
#include "_common/widgets/spriteButton.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Sprite.h"
#include "game/SoundIds.h"
#include "game/flow/GameManager.h"
#include "game/gameLayer.h"
#include "game/ui/LabelFactory.h"

using namespace qx;

namespace {
// Above the shield and the darkness, both at z 0, so lines and notes are not dimmed.
constexpr int kLineZ = 100;
constexpr int kHoleZ = 20;
constexpr float kStrokeWidth = 2.f;
constexpr float kBoxSide = 11.f; // the "box_11" frame
const Color3B kOkColour(210, 255, 255);
const Color3B kNoteColour(250, 250, 250);
} // namespace

spHelpDesc* spHelpDesc::create() { return createWith<spHelpDesc>(); }

bool spHelpDesc::init() {
    if (!Node::init()) return false;
    GameManager* gm = GameManager::getInstance();
    _win = gm->getWinSize();
    const float W = _win.width, H = _win.height;
    setContentSize(_win);

    // Added before the darkness at the same z, so it lies beneath it and beneath the OK button at
    // z 100.
    _shield = spriteButton::createWithSize(_win);
    _shield->setAnchorPoint(Vec2::zero());
    _shield->setPosition(Vec2::zero());
    _shield->setPressFeedback(false);
    addChild(_shield, 0);

    ClippingNode* clip = ClippingNode::create();
    _stencil = Node::create();
    clip->setStencil(_stencil);
    // Inverted: the backdrop is drawn everywhere except where the stencil has a shape, so each
    // shape becomes a hole.
    clip->setInverted(true);
    clip->setAlphaThreshold(0);
    clip->setPosition(Vec2::zero());
    // Without the picture the tutorial still opens, only undarkened. Each axis is stretched on its
    // own to fill the window, and the size check avoids a division by zero.
    if (Sprite* backdrop = Sprite::create("Default@2x.png")) {
        backdrop->setColor(Color3B(0, 0, 0));
        backdrop->setPosition(W / 2, H / 2);
        const Size s = backdrop->getContentSize();
        if (s.width > 0 && s.height > 0) {
            backdrop->setScaleX(W / s.width);
            backdrop->setScaleY(H / s.height);
        }
        backdrop->setOpacity(200);
        clip->addChild(backdrop);
    }
    addChild(clip, 0);

    struct Note {
        Vec2 hole;
        float heightFactor;
        Vec2 from, to;
        const char* key;
    };
    // Heights count down from H, so the holes stay with the top controls in any window. A line
    // starts just outside its hole: the first is 100 x 1.8 x 0.7 = 126 high, reaches down to H -
    // 113, and its line begins at H - 124.
    const Note notes[] = {
        {{60, H - 50}, 0.7f, {60, H - 124}, {100, H - 590}, "MSG_HELP_05"},                   // menu, jewels
        {{W / 2, H - 50}, 1.0f, {W / 2, H - 150}, {W / 2 - 150, H - 500}, "MSG_HELP_02"},     // best, score, skins
        {{W - 60, H - 50}, 0.6f, {W - 154, H - 50}, {W / 2 - 10, H - 390}, "MSG_HELP_01"},    // bomb chance
        {{W - 60, H - 170}, 0.6f, {W - 154, H - 170}, {W / 2 + 110, H - 280}, "MSG_HELP_04"}, // play speed
    };
    LocalizeManager* texts = LocalizeManager::getInstance();
    for (const Note& n : notes) {
        holeMask(n.hole, n.heightFactor);
        drawGuideLine(n.from, n.to);
        makeLabel(n.to, texts->getString(n.key));
    }

    // The one picture that init cannot do without.
    NineSliceSprite* plate = NineSliceSprite::createWithSpriteFrameName("round_edge_16_44", Rect(21, 21, 2, 2));
    if (!plate) return false;
    plate->setColor(kOkColour);
    _okButton = spriteButton::createWithNineSlice(plate, Size(160, 80));
    if (Label* ok = LabelFactory::create(texts->getString("BTN_TEXT_OK"), gm->getFontSize(24), TextHAlignment::Center,
                                         LabelFactory::Weight::Bold)) {
        ok->setTextColor(Color4B(kOkColour.r, kOkColour.g, kOkColour.b, 255));
        ok->setPosition(80, 40);
        _okButton->addChild(ok, 100);
    }
    _okButton->setPosition(W / 2, 180);
    _okButton->setTouchEndedHandler([this](spriteButton*) {
        SoundManager::getInstance()->playEffect(SoundManager::EFFECT_NORMAL, SoundIds::kClick);
        close();
    });
    addChild(_okButton, 100);
    return true;
}

void spHelpDesc::close() {
    // Leaving the parent may drop the last reference while this method and the button's handler
    // are still running.
    RefPtr<Node> keep(this);
    GameManager* gm = GameManager::getInstance();
    // Saved only on the first close; the flag is set before the save so that it is included.
    if (!gm->isFirstHelpClose()) {
        gm->setFirstHelpClose(true);
        gm->saveAllData();
    }
    if (gameLayer* field = gm->getGameLayer()) field->showHelpArrow();
    removeFromParent();
}

void spHelpDesc::holeMask(const Vec2& position, float heightFactor) {
    Sprite* hole = Sprite::createWithSpriteFrameName("circle_100");
    if (!hole || !_stencil) return;
    hole->setScaleX(1.8f);
    hole->setScaleY(1.8f * heightFactor);
    hole->setPosition(position);
    hole->setOpacity(128);
    _stencil->addChild(hole, kHoleZ);
}

void spHelpDesc::drawGuideLine(const Vec2& from, const Vec2& to) {
    // For the first note, at x 100, the corner is at x 60, right below the hole: a vertical leg,
    // then one across to x 96.
    const Vec2 corner = to - Vec2(40, 0);
    drawLine(from, corner);
    drawLine(corner, to - Vec2(4, 0));
}

void spHelpDesc::drawLine(const Vec2& a, const Vec2& b) {
    Sprite* stroke = Sprite::createWithSpriteFrameName("box_11");
    if (!stroke) return;
    // Anchored at its bottom middle, the stroke turns about a and grows from there towards b.
    stroke->setAnchorPoint(Vec2(0.5f, 0));
    stroke->setPosition(a);
    stroke->setRotation(PointUtil::getInstance()->getAngle360Node(a, b));
    stroke->setScaleX(kStrokeWidth / kBoxSide);
    // A distance of 466 gives a scale of 466 / 11, about 42.4.
    stroke->setScaleY(a.distance(b) / kBoxSide);
    addChild(stroke, kLineZ);
}

void spHelpDesc::makeLabel(const Vec2& position, const std::string& text) {
    Label* note = LabelFactory::create("", GameManager::getInstance()->getFontSize(30), TextHAlignment::Left,
                                       LabelFactory::Weight::Bold);
    if (!note) return;
    note->setTextColor(Color4B(kNoteColour.r, kNoteColour.g, kNoteColour.b, 255));
    note->setAnchorPoint(Vec2(0, 0.5f));
    note->setPosition(position);
    // Needs position.x below the window width: at x 170 in a window 640 wide, 470 remain.
    note->setMaxLineWidth(_win.width - position.x);
    note->setAlignment(TextHAlignment::Left, TextVAlignment::Center);
    addChild(note, kLineZ);
    note->setString(text);
}
