#pragma once
// The base of the secondary screens (skin list, options, in-game menu): a dark full-window
// backdrop and either a title, the jewel counter and a back button (the screen slides down
// into view), or, in menu form, only a backdrop that closes the screen when tapped.
// _this is the secondary screen that exists now.
#include "game/ui/baseOverlay.h"
#include <cstdint>

class jewelShopBtn;
namespace qx {
class Label;
}

class overlayEtcBase : public baseOverlay {
public:
    static inline overlayEtcBase* _this = nullptr;

    // The click, then back to the screen below (GameManager::popScene).
    virtual void onClose();
    // After the jewels changed: does nothing; the options screen reloads its list.
    virtual void jewelChanged() {}
    // Refreshes the counter, jewelChanged, rebuilds the play field's waiting ball (when a
    // play field exists) and saves the settings.
    void refreshJewel();
    // A title wider than 340 points is scaled down to 340.
    void resizeTitle();

    qx::Label* getTitleLabel() const { return _title; }
    jewelShopBtn* getJewelCounter() const { return _jewel; }
    bool isMenuForm() const { return _menuForm; }

protected:
    overlayEtcBase() { _this = this; }
    ~overlayEtcBase() override;
    // Builds the common parts; call from the derived init after choosing the form and opacity.
    bool init() override;
    void setMenuForm(bool menu) { _menuForm = menu; }
    void setBackdropOpacity(std::uint8_t opacity) { _backdropOpacity = opacity; }

private:
    qx::Label* _title = nullptr; // none in menu form
    jewelShopBtn* _jewel = nullptr;
    bool _menuForm = false;
    std::uint8_t _backdropOpacity = 210;
};
