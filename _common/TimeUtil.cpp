/*
 * Reads the wall clock and formats times as text. The tick functions all build on
 * __getLocalGmtTime, in seconds or as millisecond text, and __getDuration reads such text back.
 * Date texts mostly pass through localTm, which applies the local zone; the overload of
 * timeTostring with an offset uses UTC fields instead, because the shift is already in the value.
 */
#include "_common/TimeUtil.h"
#include "_common/PlatformManager.h"
#include "_common/StrUtil.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sys/time.h>

namespace {
std::tm localTm(std::time_t t) {
    // localtime_r fills a caller-owned struct, avoiding the static one that localtime shares
    // between calls.
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}
std::string dateTime(const std::tm& tm) {
    return FORMAT_STR64("%04d/%02d/%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                        tm.tm_min, tm.tm_sec);
}
std::string day(const std::tm& tm) {
    return FORMAT_STR64("%04d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}
} // namespace

double __getLocalGmtTime() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    return double(tv.tv_sec) + double(tv.tv_usec) / 1e6;
}
double __getCurrentTick() { return __getLocalGmtTime(); }
double __getCalcTick(double s) { return __getLocalGmtTime() + s; }
std::int64_t __getCurrentSecs() { return static_cast<std::int64_t>(__getLocalGmtTime()); }
std::string __getCurrentTickStr() { return FORMAT_STR64("%.2f", __getLocalGmtTime() * 1000.0); }
std::string __getCalcTickStr(double s) { return FORMAT_STR64("%.2f", (__getLocalGmtTime() + s) * 1000.0); }
// Takes the millisecond text that __getCurrentTickStr makes, hence the division: "1000.00" read at
// 3.5 s gives 2.5.
double __getDuration(const std::string& ms) { return __getLocalGmtTime() - std::strtod(ms.c_str(), nullptr) / 1000.0; }

std::int64_t __getTodayRemainSecs() {
    std::time_t now = std::time(nullptr);
    std::tm tm = localTm(now);
    tm.tm_hour = 0;
    tm.tm_min = 0;
    tm.tm_sec = 0;
    tm.tm_mday += 1;
    // With -1 mktime works out daylight saving for the new date itself. It also turns a day past
    // the month's end, such as January 32, into February 1.
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm) - now);
}

std::string __getDateStr(std::time_t t) {
    std::tm tm = localTm(t);
    return FORMAT_STR64("%04d/%02d/%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}
std::string __getDateTimeStr(std::time_t t) { return dateTime(localTm(t)); }
std::string timeTostring(std::time_t t) { return dateTime(localTm(t)); }

std::string timeTostring(std::time_t t, float offsetHours) {
    // A NaN would pass through the clamp and has no valid conversion to time_t, so non-finite
    // offsets count as 0. Rounding gives whole seconds: 5.5 hours become 19800.
    const double offsetSeconds = std::isfinite(offsetHours) ? std::round(double(offsetHours) * 3600.0) : 0.0;
    // Beyond any real zone (or the range of time_t) the reading would be meaningless.
    const std::time_t shifted = t + static_cast<std::time_t>(std::clamp(offsetSeconds, -86400.0, 86400.0));
    std::tm tm{};
    gmtime_r(&shifted, &tm);
    return dateTime(tm);
}

std::string timeTostringWithSystemGMT(std::time_t t) {
    return timeTostring(t, PlatformManager::getInstance()->getDeviceTimeZone());
}

std::string __getTodayStr() { return day(localTm(std::time(nullptr))); }
std::string __getNextDayStr() { return day(localTm(std::time(nullptr) + 86400)); }

std::string __getNextDayStr(const std::string& d) {
    // Shorter texts would lack a full date; characters after the eighth are ignored.
    if (d.size() < 8) return {};
    std::tm tm{};
    tm.tm_year = std::atoi(d.substr(0, 4).c_str()) - 1900;
    tm.tm_mon = std::atoi(d.substr(4, 2).c_str()) - 1;
    // The extra day may overflow the month or year: "20231231" gives day 32 of December, which
    // ends up as "20240101".
    tm.tm_mday = std::atoi(d.substr(6, 2).c_str()) + 1;
    tm.tm_hour = 12; // away from daylight-saving edges
    tm.tm_isdst = -1;
    std::mktime(&tm); // normalises the day overflow
    return day(tm);
}

std::string __getCurTimeStr() {
    std::tm tm = localTm(std::time(nullptr));
    return FORMAT_STR64("%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
}

std::string __getCurDataTimeStr() {
    std::tm tm = localTm(std::time(nullptr));
    return FORMAT_STR64("%04d%02d%02d%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                        tm.tm_sec);
}

// 90 gives "01:30", or "00:01:30" with flag set; 90061 splits into 1 day, 1 hour, 1 minute and 1
// second, "1day 01:01:01". Once there are days, flag makes no difference. The text comes from
// StrUtil::format, so its one-thread-at-a-time rule applies here too.
std::string secondsToString(std::int64_t seconds, bool flag) {
    const std::int64_t days = seconds / 86400, hours = (seconds / 3600) % 24, minutes = (seconds / 60) % 60,
                       secs = seconds % 60;
    if (days == 0 && hours == 0 && !flag) return StrUtil::format("%02d:%02d", int(minutes), int(secs));
    if (days != 0) return StrUtil::format("%dday %02d:%02d:%02d", int(days), int(hours), int(minutes), int(secs));
    return StrUtil::format("%02d:%02d:%02d", int(hours), int(minutes), int(secs));
}
