#pragma once
// Texts by localisation key. Until the text tables are loaded, a key stands for itself.
#include "_common/Singleton.h"
#include <string>

class LocalizeManager : public Singleton<LocalizeManager> {
public:
    std::string getString(const std::string& key) const { return key; }

private:
    friend class Singleton<LocalizeManager>;
    LocalizeManager() = default;
};
