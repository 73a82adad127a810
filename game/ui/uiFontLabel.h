#pragma once
// A number or short text in the game's bitmap font (fonts/PT_Caption.fnt), in one of the
// font types of the HUD:
//   type 1 (10, 10, 10) x0.6   2 (240, 240, 240) x0.36   3 (240, 240, 240) x3.0
//   4 (240, 240, 240) x0.72    5 (250, 130, 0) x0.3      6 (240, 240, 240) x0.8
//   7 (251, 134, 13) x0.34     other (255, 255, 255) x1.0
// The type's base scale multiplies every scale: setScale(1) shows the type's size, getScale
// answers without the base factor, getContentSize answers the shown size (text size times
// the full scale). Scale actions must run on a parent node, not on the label itself.
//
// setNumber rolls to a new value in 18 steps of 0.01 s when animated. create returns null
// (one error line from the engine) when the font cannot be loaded.
#include "engine/scene/Label.h"
#include <cstdint>
#include <string>

class uiFontLabel : public qx::Label {
public:
    enum TFONTTYPE : int { TYPE_1 = 1, TYPE_2, TYPE_3, TYPE_4, TYPE_5, TYPE_6, TYPE_7 };
    static constexpr const char* kFontFile = "fonts/PT_Caption.fnt";

    static uiFontLabel* create(int type);

    // Shows value (with thousands separators while the comma flag is on). animate: rolls
    // from the previous target in 18 steps of 0.01 s and lands exactly on value.
    void setNumber(std::uint64_t value, bool animate);
    std::uint64_t getNumber() const { return _targetValue; }
    // Sets the text; then fits it to the width limit when a limit and a maximum scale are set.
    void setString(const std::string& text);
    // Scale = maximum, reduced so that the shown width is at most width; remembers both as
    // the limit that setString applies again.
    void setScaleForWidth(float width, float maximumScale);
    void setCommaFlag(bool on) { _commaFlag = on; }
    bool getCommaFlag() const { return _commaFlag; }
    bool isRolling() const;

    float getBaseScale() const { return _baseScale; }
    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) {
        setScaleX(scaleX);
        setScaleY(scaleY);
    }
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    float getScale() const { return qx::Node::getScaleX() / _baseScale; }
    float getScaleX() const { return qx::Node::getScaleX() / _baseScale; }
    float getScaleY() const { return qx::Node::getScaleY() / _baseScale; }
    qx::Size getContentSize() const;

protected:
    uiFontLabel() = default;
    using qx::Label::init;
    bool init(int type);

private:
    void showValue(std::uint64_t value);
    void rollTick();
    void stopRolling();

    float _baseScale = 1.0f;
    std::uint64_t _targetValue = 0;
    bool _commaFlag = true;
    float _animationStep = 0;
    double _shownValue = 0;
    float _widthLimit = 0;
    float _maxScale = 0;
    int _ticksLeft = 0;
    // Set while the roll may be scheduled (the scheduler may also have dropped it since).
    bool _rollScheduled = false;
};
