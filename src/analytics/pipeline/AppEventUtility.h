#pragma once
// Time stamps, ids and the HTTP PUT upload of the in-house analytics.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/HttpClient.h"
#include "engine/Json.h"
#include "engine/Routine.h"

namespace AppEvents {

// How an upload ended, as far as keeping the batch is concerned.
enum class UploadResult {
    Delivered, // the server took it
    Refused,   // the server answered that it will never take it (4xx): keeping it would not help
    Failed,    // no answer, or one that asks to come back later (5xx, 408, 429): keep it
};

class AppEventUtility {
public:
    // 1970-01-01 00:00:00 UTC, in Unix seconds.
    static constexpr std::int64_t EPOCH_START = 0;

    // Whole seconds since the epoch, UTC; the fraction is dropped.
    static std::int64_t GetUnixTimestamp();
    // The same on the local wall clock.
    static std::int64_t GetUnixTimestampLocal();
    // Whole days from 1970-01-01 to the local date, the local wall clock read as if it were UTC.
    static int GetDaysFromEpochLocal();
    // The same for a given UTC moment, at this device's current offset.
    static int GetDaysFromEpochLocal(std::int64_t utcSeconds);
    // The UTC now as "2026-01-01T00:00:10.0000000Z".
    static std::string GetIsoTimestamp();
    static std::string IsoTimestamp(std::int64_t utcMicros);

    // A new random GUID: 36 lower-case characters, 8-4-4-4-12.
    static std::string NewGuid();

    static UploadResult Classify(const engine::HttpRequest& request);

    // How the upload ended and the text that was sent.
    using UploadCallback = std::function<void(UploadResult result, const std::string& data)>;

    // Timed routine: PUTs `data` to `endpoint` as "application/json" with the extra headers,
    // waits for the end and reports it. Stopping the routine cancels the request.
    static engine::Routine UploadJSON(std::string endpoint, std::string data, engine::HttpHeaders additionalHeaders,
                                      UploadCallback done);
    // The same for a JSON node, sent as its compact text.
    static engine::Routine UploadJSON(std::string endpoint, const engine::Json& data,
                                      engine::HttpHeaders additionalHeaders, UploadCallback done);

    // A stuck request would keep its batch out of the resend for the rest of the run.
    static constexpr double kConnectTimeoutSeconds = 15.0;
    static constexpr double kTimeoutSeconds = 60.0;
};

} // namespace AppEvents
