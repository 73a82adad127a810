#include "game/ui/alertBox.h"
#include "_common/SoundManager.h"
#include "engine/base/RefPtr.h"
#include "game/SoundIds.h"
#include "game/flow/GameManager.h"
#include <algorithm>

namespace {
constexpr int kAlertZ = 10000000;
}

alertBox* alertBox::create(const std::string& text, int dimming) { return createWith<alertBox>(text, dimming); }

alertBox::~alertBox() {
    if (_this == this) _this = nullptr;
}

bool alertBox::init(const std::string& text, int dimming) {
    _text = text;
    _dimming = std::clamp(dimming, 0, 255);
    if (qx::Node* parent = GameManager::getInstance()->getParentLayer()) parent->addChild(this, kAlertZ);
    SoundManager::getInstance()->playEffect(SoundManager::EFFECT_NORMAL, SoundIds::kOpenMsgBox);
    return true;
}

void alertBox::addBtn(int kind, Action action) {
    if (kind < 0 || kind > 3) return;
    removeBtn(kind);
    _buttons.push_back(Button{kind, std::move(action)});
}

void alertBox::removeBtn(int kind) {
    std::erase_if(_buttons, [kind](const Button& b) { return b.kind == kind; });
}

std::vector<int> alertBox::buttonKinds() const {
    std::vector<int> kinds;
    for (const Button& b : _buttons)
        kinds.push_back(b.kind);
    return kinds;
}

void alertBox::onClick(int kind) {
    qx::RefPtr<alertBox> keep(this); // the action may close other boxes or end the game
    for (const Button& b : _buttons)
        if (b.kind == kind) {
            Action action = b.action;
            if (action) action();
            break;
        }
    onClose();
}

void alertBox::onClose() {
    SoundManager::getInstance()->playEffect(SoundManager::EFFECT_NORMAL, SoundIds::kClick);
    if (_this == this) _this = nullptr;
    removeFromParent();
}

void alertBox::onAndroidBackPress() {
    qx::RefPtr<alertBox> keep(this);
    if (!_buttons.empty()) {
        Action action = _buttons.front().action;
        if (action) action();
    }
    onClose();
}
