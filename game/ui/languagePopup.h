#pragma once
// The language choice over the options screen: "Auto" across the top, then the ten
// languages in two columns, each under its own name; the selected one is lit. Choosing
// another language switches every text at once (the options screen is rebuilt in it).
#include "_common/_basePopupLayer.h"
#include <string>

class languagePopup : public _basePopupLayer {
public:
    static inline languagePopup* _this = nullptr;

    static languagePopup* create() { return createWith<languagePopup>(); }
    // Selects the language of table entry index (GameManager::getLanguage), clicks; when it
    // changed: saves, rebuilds the current screen (which removes this popup) and relabels the
    // play field. When it did not, the popup just closes.
    void onClickLang(int index);
    // The back key: click, remove.
    void onClose() override;

    static constexpr float kButtonHeight = 100;
    // The centre of entry index's button (design points); entry 0 spans both columns.
    static qx::Vec2 buttonPosition(int index);

protected:
    languagePopup() { _this = this; }
    ~languagePopup() override {
        if (_this == this) _this = nullptr;
    }
    bool init() override;

private:
    void makeBtn(int index, const std::string& text, bool wide);
};
