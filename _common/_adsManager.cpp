/*
 * Creates the shared instance on first use and keeps it.
 */
#include "_common/_adsManager.h"

_adsManager* _adsManager::getInstance() {
    static _adsManager* instance = new _adsManager();
    return instance;
}
