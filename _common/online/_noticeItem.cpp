#include "_common/online/_noticeItem.h"
#include "_common/TimeUtil.h"

_noticeItem::_noticeItem(std::int32_t type_, std::string message_, _noticeReward reward_, std::uint64_t startTime_,
                         std::int32_t days_)
    : type(type_), message(std::move(message_)), reward(reward_), startTime(startTime_), days(days_) {
    if (startTime == 0) startTime = days > 0 ? std::uint64_t(days) : 0;
}

double _noticeItem::getRemainSec() const {
    if (!isStarted()) return 999999;
    return double(startTime) + double(days) * 86400.0 - __getLocalGmtTime();
}
