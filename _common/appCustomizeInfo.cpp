/*
 * Keeps the game's hooks in a function-local static, built on first use, so registering them does
 * not depend on static initialisation order.
 */
#include "_common/appCustomizeInfo.h"

namespace {

std::shared_ptr<appCustomizeInfo>& registered() {
    static std::shared_ptr<appCustomizeInfo> hooks;
    return hooks;
}

} // namespace

appCustomizeInfo& appCustomizeInfo::current() {
    static appCustomizeInfo none;
    const std::shared_ptr<appCustomizeInfo>& hooks = registered();
    return hooks ? *hooks : none;
}

void appCustomizeInfo::setCurrent(std::shared_ptr<appCustomizeInfo> hooks) { registered() = std::move(hooks); }
