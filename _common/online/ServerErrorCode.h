#pragma once
// Result codes of the common server client: 0 success; the codes below; any other value is
// an error code sent by the server or the HTTP status of a failed transfer (-1 when nothing
// came back).
#include <cstdint>

using ServerErrorCode = std::int32_t;

namespace ServerError {
constexpr ServerErrorCode kSuccess = 0;
constexpr ServerErrorCode kBadResponse = 5000; // not JSON, or a required section missing or refused
constexpr ServerErrorCode kEmptyResponse = 6000;
constexpr ServerErrorCode kLocalTimeChanged = 7000;
constexpr ServerErrorCode kNoNetwork = 10000;
constexpr ServerErrorCode kNickUsed = -200;
constexpr ServerErrorCode kCouponUsed = -300;
constexpr ServerErrorCode kCouponUnusable = -400;
} // namespace ServerError
