#pragma once
// The busy indicator: a dark rounded box with a turning wheel at the window centre, above
// every screen, optionally swallowing the touches under it. One at a time. Main thread.
#include "engine/scene/Node.h"

class spriteButton;

class uiIndicator : public qx::Node {
public:
    // Shows the indicator on GameManager's parent layer unless one is shown; then touches
    // under it are swallowed exactly when block is true. Nothing without a parent layer.
    static void start(bool block);
    // Removes the shown indicator, if any.
    static void stop();
    static bool HasIndicator() { return _this != nullptr; }
    static uiIndicator* getShown() { return _this; }

    void setBlock(bool block);
    bool isBlocking() const;

protected:
    uiIndicator() = default;
    ~uiIndicator() override;
    bool init() override;

private:
    static inline uiIndicator* _this = nullptr;
    spriteButton* _blocker = nullptr; // a child
};
