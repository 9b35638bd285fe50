#pragma once
// The 64-bit date-time value that "LastSessionTime" and "4HoursPush_DT" store as decimal
// text: the low 62 bits count 100-ns ticks since 0001-01-01 00:00:00, the top two bits give
// the kind (01 UTC, 10 local). Both kinds keep the moment itself as a UTC tick count, so
// 1970-01-01 00:00:00 UTC packs to 5233041986427387904.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class PackedDateTime {
public:
    enum class Kind : int { Unspecified = 0, Utc = 1, Local = 2 };

    static constexpr std::int64_t kTicksPerMicrosecond = 10;
    static constexpr std::int64_t kTicksAtUnixEpoch = 621'355'968'000'000'000;
    static constexpr std::int64_t kMaxTicks = 3'155'378'975'999'999'999;   // 9999-12-31 23:59:59.9999999

    // The moment (UTC microseconds since 1970) packed with the given kind. Moments outside
    // the years 1 to 9999 are clamped to them.
    static std::int64_t Pack(std::int64_t utcMicros, Kind kind = Kind::Utc);
    // The current UTC time, packed, as decimal text.
    static std::string UtcNowText();

    static Kind KindOf(std::int64_t packed);
    // The moment as UTC microseconds since 1970; none when the ticks lie outside the years 1 to 9999.
    static std::optional<std::int64_t> UtcMicros(std::int64_t packed);
    // The same from stored text; none for anything but a plain decimal 64-bit integer.
    static std::optional<std::int64_t> ParseUtcMicros(std::string_view text);
};
