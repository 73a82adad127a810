#pragma once
// One notice: an app-install offer (type 1) with its message, image, app id and reward. A
// start time above kNotStartedLimit is the UTC second the offer started, to run for `days`
// days; one of kNotStartedLimit or less means not started (and holds the days value).
#include "_common/online/_noticeReward.h"
#include <cstdint>
#include <string>

enum TNOTICETYPE : std::int32_t { NOTICE_NONE = 0, NOTICE_APP_INSTALL = 1 };

class _noticeItem {
public:
    static constexpr std::uint64_t kNotStartedLimit = 364999;
    static constexpr std::int32_t kMaxDays = 3650;

    _noticeItem() = default;
    // A start time of 0 becomes the days value (not started).
    _noticeItem(std::int32_t type, std::string message, _noticeReward reward, std::uint64_t startTime,
                std::int32_t days);

    bool isStarted() const { return startTime > kNotStartedLimit; }
    // Started: start + days * 86400 - now (may be negative); not started: 999999.
    double getRemainSec() const;

    std::int32_t type = NOTICE_APP_INSTALL;
    std::string message;
    std::string imageUrl;
    std::string appId;
    _noticeReward reward;
    std::uint64_t startTime = 0;
    std::int32_t days = 3;
};
