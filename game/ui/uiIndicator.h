#pragma once
// The busy indicator: a dark rounded box with a turning spinner at the window centre, above
// every screen and dialog. While it blocks, touches anywhere are swallowed. At most one
// exists; _this is the shown one.
#include "engine/scene/Node.h"

class spriteButton;

class uiIndicator : public qx::Node {
public:
    static inline uiIndicator* _this = nullptr;

    // Shows the indicator on GameManager's parent layer when none is shown (nothing without a
    // parent layer); then the shown one blocks touches exactly when block is true.
    static void start(bool block);
    // Removes the shown indicator, if any.
    static void stop();
    static bool HasIndicator() { return _this != nullptr; }
    void setBlock(bool block);
    bool isBlocking() const;

protected:
    uiIndicator() { _this = this; }
    ~uiIndicator() override {
        if (_this == this) _this = nullptr;
    }
    bool init() override;

private:
    spriteButton* _blocker = nullptr; // a child
};
