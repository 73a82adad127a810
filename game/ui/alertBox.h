#pragma once
// The modal message box: a text in a rounded box over a dimmed window, and up to four kinds
// of button (kOk, kYes, kNo, kLater) side by side below the text. It adds itself above
// everything on GameManager's parent layer and swallows every touch outside its buttons.
// The back key runs the action of the first button added, so callers add the cancelling
// button first (No before Yes).
#include "engine/scene/Node.h"
#include <functional>
#include <string>
#include <vector>

class edgeRoundBox;
class spriteButton;
namespace qx {
class Label;
}

class alertBox : public qx::Node {
public:
    static inline alertBox* _this = nullptr;
    using Action = std::function<void()>;
    enum Kind { kOk = 0, kYes = 1, kNo = 2, kLater = 3 };
    static constexpr float kBoxWidth = 540;

    // The new box becomes _this; dimming is the backdrop opacity (0..255).
    static alertBox* create(const std::string& text, int dimming);
    // A box with the text, dimming 160 and one OK button without action.
    static alertBox* showMessage(const std::string& text);
    // Adds (or replaces) the button of that kind; kinds outside 0..3 add nothing. Buttons
    // show in the order they were added.
    void addBtn(int kind, Action action);
    void removeBtn(int kind);
    // Runs the kind's action (when it has one), then closes.
    void onClick(int kind);
    // Click sound, removes the box.
    void onClose();
    // Runs the action of the first button added, then closes.
    void onAndroidBackPress();

    const std::string& getText() const { return _text; }
    int getDimming() const { return _dimming; }
    // Kinds in display order.
    std::vector<int> buttonKinds() const;
    // The button of a kind (in the box's space), or null.
    spriteButton* getButton(int kind) const;
    edgeRoundBox* getBox() const { return _box; }
    qx::Label* getMessageLabel() const { return _message; }

protected:
    alertBox() { _this = this; }
    ~alertBox() override;
    using qx::Node::init;
    bool init(const std::string& text, int dimming);

private:
    // Lays the box out round the text and the buttons (after every button change).
    void rePositionBtn();

    struct Button {
        int kind;
        spriteButton* widget; // a child of the box
        Action action;
    };
    edgeRoundBox* _box = nullptr; // a child
    qx::Label* _message = nullptr;
    std::string _text;
    int _dimming = 0;
    std::vector<Button> _buttons;
};
