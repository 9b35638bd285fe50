/*
 * Supplies the clock readings, date texts, random ids and HTTP upload used by the analytics code.
 * Time is counted in UTC microseconds or seconds and divided with rounding towards the past, so
 * moments before 1970 also fall on the right second and day. An upload runs as a routine that owns
 * its request, waits for it, and reports a result telling the caller whether to keep the batch.
 */
#include "analytics/pipeline/AppEventUtility.h"

#include <array>
#include <cstdio>

#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/Time.h"

namespace AppEvents {
namespace {

// Plain division rounds towards zero, which would put one second before 1970 on day 0. Here -1 /
// 86400 gives -1, the day before. The divisor must not be 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Proleptic Gregorian date of a day count since 1970-01-01.
void CivilFromDays(std::int64_t days, int& year, unsigned& month, unsigned& day) {
    // Shifts the count to start at 0000-03-01. With years beginning in March, the leap day comes
    // last and month lengths follow one formula. Day 0 becomes 719468: era 4, day 135080 of the
    // era, year 369, day 306 of that year, month index 10, which ends as 1970-01-01.
    days += 719468;
    const std::int64_t era = FloorDiv(days, 146097);
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the previous March-based year, so they need one added: 369 +
    // 1600 + 1 = 1970.
    year = static_cast<int>(static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0));
}

// Cancels the request when the routine that waits for it goes away first.
struct CancelOnExit {
    engine::HttpRequestPtr request;
    ~CancelOnExit() {
        // After a normal end the request is done and nothing is cancelled.
        if (request && !request->IsDone()) request->Cancel();
    }
};

} // namespace

std::int64_t AppEventUtility::GetUnixTimestamp() {
    return FloorDiv(engine::Time::UtcNowMicros(), 1'000'000) - EPOCH_START;
}

std::int64_t AppEventUtility::GetUnixTimestampLocal() {
    return GetUnixTimestamp() + engine::Time::LocalUtcOffsetSeconds();
}

int AppEventUtility::GetDaysFromEpochLocal() { return GetDaysFromEpochLocal(GetUnixTimestamp()); }

int AppEventUtility::GetDaysFromEpochLocal(std::int64_t utcSeconds) {
    // The offset is added before dividing, so the day changes at local midnight. At 23:00 UTC on
    // day 0 with an offset of two hours, 82800 + 7200 = 90000 seconds gives day 1.
    return static_cast<int>(FloorDiv(utcSeconds + engine::Time::LocalUtcOffsetSeconds(), 86'400));
}

std::string AppEventUtility::GetIsoTimestamp() { return IsoTimestamp(engine::Time::UtcNowMicros()); }

std::string AppEventUtility::IsoTimestamp(std::int64_t utcMicros) {
    const std::int64_t seconds = FloorDiv(utcMicros, 1'000'000);
    // Stays within 0 to 999999 even before 1970, because the seconds were rounded down.
    const std::int64_t micros = utcMicros - seconds * 1'000'000;
    const std::int64_t days = FloorDiv(seconds, 86'400);
    const std::int64_t secondOfDay = seconds - days * 86'400;
    int year = 0;
    unsigned month = 0, day = 0;
    CivilFromDays(days, year, month, day);
    std::array<char, 96> text{}; // room for any int the compiler can imagine
    // The fraction has seven digits, so microseconds are multiplied by 10: half a second is 500000
    // and prints as .5000000.
    std::snprintf(text.data(), text.size(), "%04d-%02u-%02uT%02d:%02d:%02d.%07lldZ", year, month, day,
                  static_cast<int>(secondOfDay / 3600), static_cast<int>(secondOfDay / 60 % 60),
                  static_cast<int>(secondOfDay % 60), static_cast<long long>(micros * 10));
    return text.data();
}

std::string AppEventUtility::NewGuid() {
    engine::SystemRandom random;
    std::array<unsigned, 16> bytes{};
    for (unsigned& b : bytes) b = static_cast<unsigned>(random.Next(256));
    // Keeps the low four bits and fixes the high ones, so 0xab becomes 0x4b.
    bytes[6] = (bytes[6] & 0x0fu) | 0x40u; // version 4: random
    bytes[8] = (bytes[8] & 0x3fu) | 0x80u; // the standard variant
    static constexpr char kHex[] = "0123456789abcdef";
    std::string guid;
    guid.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Hyphens go before bytes 4, 6, 8 and 10, giving 32 digits and 4 hyphens, the 36
        // characters reserved above.
        if (i == 4 || i == 6 || i == 8 || i == 10) guid += '-';
        guid += kHex[bytes[i] >> 4];
        guid += kHex[bytes[i] & 0x0fu];
    }
    return guid;
}

UploadResult AppEventUtility::Classify(const engine::HttpRequest& request) {
    if (!request.HasResponse()) return UploadResult::Failed;
    const long status = request.Status();
    // Must come before the general 4xx test, or 408 and 429 would count as Refused and their batch
    // would not be kept. So 429 gives Failed, 404 gives Refused, and a status below 400 gives
    // Delivered.
    if (status >= 500 || status == 408 || status == 429) return UploadResult::Failed;
    if (status >= 400) return UploadResult::Refused;
    return UploadResult::Delivered;
}

engine::Routine AppEventUtility::UploadJSON(std::string endpoint, std::string data,
                                            engine::HttpHeaders additionalHeaders, UploadCallback done) {
    engine::HttpOptions options;
    options.connectTimeout = kConnectTimeoutSeconds;
    options.timeout = kTimeoutSeconds;
    options.headers.emplace_back("Content-Type", "application/json");
    for (auto& header : additionalHeaders) options.headers.push_back(std::move(header));
    // The text is not moved into the request, because the callback receives it after the wait. The
    // holder lives in the routine, so destroying the routine early cancels the request.
    CancelOnExit pending{engine::Engine::Current().http().Put(std::move(endpoint), data, std::move(options))};
    co_await engine::WaitForRequest(pending.request);
    if (done) done(Classify(*pending.request), data);
}

engine::Routine AppEventUtility::UploadJSON(std::string endpoint, const engine::Json& data,
                                            engine::HttpHeaders additionalHeaders, UploadCallback done) {
    // An ordinary function, not a routine: the node is turned into text before it returns, so the
    // caller's JSON need not outlive the call.
    return UploadJSON(std::move(endpoint), engine::DumpJson(data), std::move(additionalHeaders), std::move(done));
}

} // namespace AppEvents
