#pragma once
// The language choice over the options screen. The popup itself comes with the options
// screen; until then none is ever open.
#include "_common/_basePopupLayer.h"

class languagePopup : public _basePopupLayer {
public:
    static inline languagePopup* _this = nullptr;

protected:
    languagePopup() { _this = this; }
    ~languagePopup() override {
        if (_this == this) _this = nullptr;
    }
};
