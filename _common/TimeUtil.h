#pragma once
// Clock readings (wall clock, microsecond resolution) and date texts (local time).
#include <cstdint>
#include <ctime>
#include <string>

double __getLocalGmtTime();           // seconds since the epoch (UTC) with fraction
double __getCurrentTick();            // the same
double __getCalcTick(double seconds); // now + seconds
std::int64_t __getCurrentSecs();      // now, whole seconds
std::string __getCurrentTickStr();    // now in milliseconds, "%.2f"
std::string __getCalcTickStr(double seconds);
double __getDuration(const std::string& millisecondsText); // seconds since that time
std::int64_t __getTodayRemainSecs();                       // seconds left until local midnight

std::string __getDateStr(std::time_t t);     // "YYYY/MM/DD"
std::string __getDateTimeStr(std::time_t t); // "YYYY/MM/DD hh:mm:ss"
std::string timeTostring(std::time_t t);     // the same
// t + offsetHours * 3600, formatted without further zone conversion (UTC + the offset): a
// local clock reading plus a zone offset would count the zone twice.
std::string timeTostring(std::time_t t, float offsetHours);
// The device's local time by the offset its host reports (PlatformManager::getDeviceTimeZone,
// 0 when the host gives none): timeTostring(t, that offset).
std::string timeTostringWithSystemGMT(std::time_t t);
std::string __getTodayStr();                              // "YYYYMMDD"
std::string __getNextDayStr();                            // of now + 86400 s
std::string __getNextDayStr(const std::string& yyyymmdd); // the day after a date
std::string __getCurTimeStr();                            // "hh:mm:ss"
std::string __getCurDataTimeStr();                        // "YYYYMMDDhhmmss"

// "mm:ss" below an hour (flag false), "hh:mm:ss", or "Nday hh:mm:ss" with days.
std::string secondsToString(std::int64_t seconds, bool flag);
