#pragma once
// What an offer pays when its app is installed.
#include <cstdint>

struct _noticeReward {
    std::int32_t type = 0;
    std::uint32_t amount = 0;
};
