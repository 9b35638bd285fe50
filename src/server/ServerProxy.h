#pragma once
// The game server's request senders.
//
// SendMessage is the main sender that nearly every command goes through: it posts the
// envelope as the form field "commands", re-sends at once after a failed attempt, reports
// each attempt as "SERVER_CALL" and ends the exchange with exactly one callback. Senders
// live behind shared pointers, because an exchange outlives the call that started it.
//
// Send<T> is the typed request: a request record out, a response record back, and the
// outcome as a NETWORK_ERROR_CODE stream.
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/HttpClient.h"
#include "engine/Json.h"
#include "engine/Observable.h"
#include "core/records/LevelRankingRecords.h"
#include "server/JsonHelper.h"

// The outcome of a typed request.
enum class NETWORK_ERROR_CODE : int {
    SUCCESS = 0,                 // read, and the first result has "success" true
    ERROR = 1,                   // the HTTP request failed after all attempts, or timed out
    EMPTY_RESPONSE = 2,          // readable JSON with no array of results (null)
    JSON_PARSING_FAILED = 3,     // not JSON, not an array, an empty array, or the handler failed
    RESULT_FAILED = 4,           // the first result has "success" false
    NETWORK_NOT_REACHABLE = 5,   // the device reported no network; nothing was sent
};

// A transport failure of a request: its final state and, for an error status, the status.
class HttpRequestError : public std::runtime_error {
public:
    HttpRequestError(engine::HttpState state, long status, const std::string& message)
        : std::runtime_error(message), state_(state), status_(status) {}
    engine::HttpState state() const { return state_; }
    long status() const { return status_; }

    // The error for a request that ended without a usable reply.
    static HttpRequestError Of(const engine::HttpRequest& request);

private:
    engine::HttpState state_;
    long status_;
};

class ServerProxy : public std::enable_shared_from_this<ServerProxy> {
    struct Key {
        explicit Key() = default;
    };

public:
    // Failure codes of the main sender.
    static constexpr int kFailedError = -1;
    static constexpr int kFailedTimeout = 1;

    using SuccessCallback =
        std::function<void(const engine::HttpRequest& response, const std::string& cmd, int retryCount)>;
    using FailureCallback = std::function<void(int code)>;

    explicit ServerProxy(Key) {}
    static std::shared_ptr<ServerProxy> Create();

    std::string cmd;         // command name(s) of the message last handed to this sender
    int retryCount = 0;      // re-sends over this sender's whole life; never reset
    bool bShowLog = false;   // verbose log of each outcome
    int nRetryCounter = 0;   // consecutive online authentication failures

    // Returns at once. Makes up to `retry` + 1 attempts; after the last one calls exactly one
    // of the callbacks (when given), on the main thread.
    void SendMessage(std::string url, std::string message, int retry, double connectionTimeout, double timeout,
                     SuccessCallback onSuccess, FailureCallback onFailed, std::string tag);

    // "cmd" of a single command, or the array's names joined by "/"; empty when none.
    static std::string CommandNameOf(std::string_view message);
    // Some command of the message carries a request id: a post that changes the account.
    static bool CarriesRequestId(std::string_view message);
    // The options of a post of `message` to the game server.
    static engine::HttpOptions PostOptions(std::string_view message, double connectTimeout, double timeout);
    // The analytics commands, whose attempts are not reported.
    static bool IsAnalyticsCommand(std::string_view name);
    // The account's public id as the session start last heard it (empty when unknown): the id
    // rankings show for this player, never the credential.
    static constexpr std::string_view kPublicIdKey = "public_id";
    static std::string StoredPublicId();

    // ---- typed requests ----

    struct ResponseBase {
        bool success = false;
        int id = 0;
    };

    // A request record T answers with. The text is {"cmd": …, "id": 0, "params": {…}}.
    template <class T>
    class RequestBase {
    public:
        using Response = T;

        std::string cmd;
        int id = 0;

        virtual ~RequestBase() = default;

        virtual std::string ToJson() const = 0;

        // Reads a reply text; on SUCCESS `response` holds the first result. `error` names what
        // made a reply unreadable.
        virtual NETWORK_ERROR_CODE FromJson(std::string_view text, T& response, std::string& error) const {
            engine::JsonResult<std::optional<std::vector<T>>> read = implFromJson(text);
            if (!read.ok()) {
                error = read.error();
                return NETWORK_ERROR_CODE::JSON_PARSING_FAILED;
            }
            if (!read.value()) return NETWORK_ERROR_CODE::EMPTY_RESPONSE;
            std::vector<T>& items = *read.value();
            if (items.empty()) {
                error = "the reply holds no result";
                return NETWORK_ERROR_CODE::JSON_PARSING_FAILED;
            }
            if (!items.front().success) return NETWORK_ERROR_CODE::RESULT_FAILED;
            response = std::move(items.front());
            return NETWORK_ERROR_CODE::SUCCESS;
        }

        // The reply as records; the base reads nothing.
        virtual engine::JsonResult<std::optional<std::vector<T>>> implFromJson(std::string_view) const {
            return engine::JsonResult<std::optional<std::vector<T>>>::Ok(std::nullopt);
        }

    protected:
        RequestBase() = default;
        explicit RequestBase(std::string name) : cmd(std::move(name)) {}
        RequestBase(const RequestBase&) = default;
        RequestBase& operator=(const RequestBase&) = default;
    };

    // The usual request type: Self lists its fields (cmd, id, params) with DORVANE_RECORD.
    template <class Self, class T>
    class TypedRequest : public RequestBase<T> {
    public:
        std::string ToJson() const override { return engine::ToJson(static_cast<const Self&>(*this)); }
        engine::JsonResult<std::optional<std::vector<T>>> implFromJson(std::string_view text) const override {
            return JsonHelper::FromJson<T>(text);
        }

    protected:
        explicit TypedRequest(std::string name) : RequestBase<T>(std::move(name)) {}
    };

    // On subscription: offline yields NETWORK_NOT_REACHABLE and fails at once; otherwise
    // posts the request, up to `attempts` attempts of `timeout` seconds each, and yields one
    // code. Only SUCCESS (after the handler ran) completes; every other code also fails the
    // stream. Disposing cancels the request.
    template <class R>
    static engine::Observable<NETWORK_ERROR_CODE> Send(double timeout, int attempts, R request,
                                                       std::function<void(const typename R::Response&)> handler) {
        auto held = std::make_shared<const R>(std::move(request));
        ReplyReader read = [held, handler](std::string_view text, std::string& error) {
            typename R::Response response;
            const NETWORK_ERROR_CODE code = held->FromJson(text, response, error);
            if (code != NETWORK_ERROR_CODE::SUCCESS || !handler) return code;
            try {
                handler(response);
            } catch (const std::exception& e) {
                error = e.what();
                return NETWORK_ERROR_CODE::JSON_PARSING_FAILED;
            } catch (...) {
                error = "the response handler failed";
                return NETWORK_ERROR_CODE::JSON_PARSING_FAILED;
            }
            return code;
        };
        return SendTyped(timeout, attempts, held->cmd, held->ToJson(), std::move(read));
    }

    // ---- session start ----

    // The typed requests of the session start (defined below, after their replies).
    struct check_version;
    struct check_auth;
    struct game_level_rank;

    // Sends the version check unless offline; a failure is sent again after a growing wait.
    void SendCheckVersion();
    // Authenticates; calls back once: true after success, false offline or after the tenth
    // failure in a row (each failure waits a little longer before the next attempt).
    void SendCheckAuth(std::function<void(bool)> callback);
    // Authentication, then the game initialisation; without it the stored state, unless a
    // game state is already running.
    void SetGameInitDataAfterSendAuth(std::function<void(bool)> callback = {});
    void RequestLevelRankingData(int level, std::function<void(bool, const std::vector<GameRank_Json>*)> callback);

    static constexpr int kMaxAuthFailures = 10;
    // Seconds before re-sending after the n-th failure in a row (from 1): 1, 2, 4 … at most 60.
    static double RetryDelay(int failures);
    int versionCheckFailures = 0;

private:
    struct Exchange;
    struct TypedExchange;
    using ReplyReader = std::function<NETWORK_ERROR_CODE(std::string_view text, std::string& error)>;

    void Attempt(const std::shared_ptr<const Exchange>& exchange, int remaining);
    void OnAttemptEnded(const std::shared_ptr<const Exchange>& exchange, int remaining, float startedAt,
                        const engine::HttpRequest& request);
    void Report(std::string_view state, float value) const;

    static engine::Observable<NETWORK_ERROR_CODE> SendTyped(double timeout, int attempts, std::string cmd,
                                                            std::string body, ReplyReader read);
};

// ---- the session start's replies ----

struct VersionResult {
    std::string seq;
    std::string device;
    int version = 0;        // the newest build
    int force_update = 0;   // 1: updating is mandatory
    std::string title;
    std::string message;
    std::string link;
    DORVANE_RECORD(VersionResult, seq, device, version, force_update, title, message, link)
};

struct check_version_Response : ServerProxy::ResponseBase {
    VersionResult result;
    engine::Json lang;   // the language-table versions, handed to the locale manager
    DORVANE_RECORD(check_version_Response, success, id, result, lang)
};

struct check_auth_Response : ServerProxy::ResponseBase {
    struct Result {
        std::string exist;
        std::string hv_uid;
        std::string public_id; // how rankings name this account to others
        DORVANE_RECORD(Result, exist, hv_uid, public_id)
    };
    bool valid = false;
    std::string user_group;
    Result result;
    DORVANE_RECORD(check_auth_Response, success, id, valid, user_group, result)
};

struct game_level_rank_Response : ServerProxy::ResponseBase {
    struct Result {
        std::vector<GameRank_Json> ranking;
        DORVANE_RECORD(Result, ranking)
    };
    int gid = 0;
    Result result;
    DORVANE_RECORD(game_level_rank_Response, success, id, gid, result)
};

struct ServerProxy::check_version : ServerProxy::TypedRequest<ServerProxy::check_version, check_version_Response> {
    struct Params {
        std::string device;
        std::string version;   // decimal text
        std::string locale;
        DORVANE_RECORD(Params, device, version, locale)
    };
    Params params;
    check_version() : TypedRequest("check_version") {}
    DORVANE_RECORD(check_version, cmd, id, params)
};
struct ServerProxy::check_auth : ServerProxy::TypedRequest<ServerProxy::check_auth, check_auth_Response> {
    struct Params {
        std::string hv_uid;
        std::string access_token;
        std::string device_id;
        std::string locale;
        std::string ad_id;
        std::string device;
        int version = 0;
        DORVANE_RECORD(Params, hv_uid, access_token, device_id, locale, ad_id, device, version)
    };
    Params params;
    check_auth() : TypedRequest("check_auth") {}
    DORVANE_RECORD(check_auth, cmd, id, params)
};
struct ServerProxy::game_level_rank
    : ServerProxy::TypedRequest<ServerProxy::game_level_rank, game_level_rank_Response> {
    struct Params {
        std::string hv_uid;
        int gid = 0;
        std::string access_token;
        DORVANE_RECORD(Params, hv_uid, gid, access_token)
    };
    Params params;
    static inline std::vector<GameRank_Json> lastResponseData;
    game_level_rank() : TypedRequest("game_level_rank") {}
    DORVANE_RECORD(game_level_rank, cmd, id, params)
};
