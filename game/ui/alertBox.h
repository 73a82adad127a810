#pragma once
// The modal message box: a text and up to four kinds of button (0 OK, 1 Yes, 2 No, 3 the
// fourth kind). It adds itself above everything on GameManager's parent layer. Its look (box,
// labels, button pictures) comes with the dialogs; this is its behaviour: buttons with actions,
// clicks, the back key.
#include "engine/scene/Node.h"
#include <functional>
#include <string>
#include <vector>

class alertBox : public qx::Node {
public:
    static inline alertBox* _this = nullptr;
    using Action = std::function<void()>;

    // The new box becomes _this; dimming is the backdrop opacity (0..255).
    static alertBox* create(const std::string& text, int dimming);
    // Adds (or replaces) the button of that kind; kinds above 3 add nothing.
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

protected:
    alertBox() { _this = this; }
    ~alertBox() override;
    using qx::Node::init;
    bool init(const std::string& text, int dimming);

private:
    struct Button {
        int kind;
        Action action;
    };
    std::string _text;
    int _dimming = 0;
    std::vector<Button> _buttons;
};
