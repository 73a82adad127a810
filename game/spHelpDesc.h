#pragma once
// The first-play tutorial over a new game's field: the screen darkened but for four lit holes
// over the top controls (menu and jewels; best, score and skins; the bomb chance; the play
// speed), each joined by a guide line to a short note ("MSG_HELP_05", "MSG_HELP_02",
// "MSG_HELP_01", "MSG_HELP_04"), and an OK button ("BTN_TEXT_OK") at (W / 2, 180).
//
// A touch shield under everything takes every touch that misses OK, so the field cannot be
// aimed meanwhile. OK (click sound first) stores "FirstHelpClose" (the settings are saved at
// once), shows the field's help arrow and removes the tutorial. Until then nothing is stored:
// a game left or a program stopped during the tutorial shows it again at the next new game.
// The play field adds it at z 200000 while "FirstHelpClose" is false. Main thread only.
#include "engine/base/Types.h"
#include "engine/scene/Node.h"
#include <string>

class spriteButton;

class spHelpDesc : public qx::Node {
public:
    static spHelpDesc* create();

    // One lit ellipse at position, heightFactor times as high as wide (a "circle_100" scaled
    // 1.8, in the stencil).
    void holeMask(const qx::Vec2& position, float heightFactor);
    // A line from `from` to 40 points left of `to`, then across to 4 points short of `to`.
    void drawGuideLine(const qx::Vec2& from, const qx::Vec2& to);
    // A stroke 2 points wide from a to b.
    void drawLine(const qx::Vec2& a, const qx::Vec2& b);
    // A note whose left edge starts at position (vertically centred there), wrapped at the
    // window's right edge.
    void makeLabel(const qx::Vec2& position, const std::string& text);
    // What OK does.
    void close();

    qx::Node* getStencil() const { return _stencil; }
    spriteButton* getOkButton() const { return _okButton; }
    spriteButton* getTouchShield() const { return _shield; }

protected:
    spHelpDesc() = default;
    bool init() override;

private:
    qx::Node* _stencil = nullptr;      // the clipping node's stencil (held by it)
    spriteButton* _okButton = nullptr; // a child
    spriteButton* _shield = nullptr;   // a child
    qx::Size _win;
};
