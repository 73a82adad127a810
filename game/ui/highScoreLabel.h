#pragma once
// The in-game best line: "<TEXT_BEST>:12,345" and "(P:7)" for the best perfect count, each
// shown only when above 0. chkScore / chkPerfect store a new best (and set GameManager's
// best-changed flag) and blink the changed text. The widget is centred on its position,
// its size (total width, 0), scaled to at most 330 points wide.
#include "engine/scene/Node.h"
#include <cstdint>

namespace qx {
class Label;
}

class highScoreLabel : public qx::Node {
public:
    static highScoreLabel* create();
    // blink 1 blinks the best text, 2 the perfect text, 0 nothing.
    void refresh(int blink);
    void chkScore(std::uint64_t score);
    void chkPerfect(std::uint64_t perfect);
    void refreshLocalize();
    qx::Label* getBestText() const { return _best; }
    qx::Label* getPerfectText() const { return _perfect; }

protected:
    highScoreLabel() = default;
    bool init() override;

private:
    qx::Label* _best = nullptr;    // a child
    qx::Label* _perfect = nullptr; // a child
};
