/*
 * Posts commands to the game server in two ways and builds the session start on typed requests.
 * SendMessage takes a ready message and alternates Attempt and OnAttemptEnded until a post
 * succeeds or the re-sends run out, then ends in one of two callbacks. SendTyped wraps a request
 * as an observable, and each subscription gets a TypedExchange with its own attempts and reply
 * reader. The version and account checks add a second layer of re-sends, spaced by RetryDelay,
 * while the ranking request has none. SetGameInitDataAfterSendAuth chains the account check to the
 * game initialisation.
 */
#include "server/ServerProxy.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <random>
#include <system_error>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/Version_PL.h"
#include "core/locale/LocaleManager.h"
#include "engine/KeyValueStore.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/HttpRedaction.h"
#include "engine/StringFormat.h"
#include "engine/Time.h"
#include "server/CredentialPolicy.h"
#include "server/NetworkManager.h"
#include "server/OfflineDataManager.h"
#include "social/FacebookManager.h"

namespace {

constexpr std::string_view kCommandsField = "commands";

// Counts 304 as a success beside the 2xx range. Only the main sender uses this test; typed
// requests go by HasResponse and IsHttpError.
bool IsSuccessStatus(long status) { return (status >= 200 && status < 300) || status == 304; }

// std::to_chars ignores the locale, so the decimal separator is a point on every device: 0.5 gives
// "0.5".
std::string SecondsText(float seconds) {
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, seconds);
    if (error != std::errc()) return "0";
    return std::string(buffer, end);
}

bool DebugLogOn() { return engine::Debug::Level() <= engine::LogLevel::Debug; }

void LogIfTooLarge(const engine::HttpRequest& request, std::string_view cmd) {
    // The cause is recognised by its exact error text, so a different wording in the HTTP layer
    // would silence this line while the attempt still failed.
    if (request.State() == engine::HttpState::Error && request.Error() == "reply too large")
        engine::Debug::LogError("[Net] " + std::string(cmd) + " reply is larger than " +
                                std::to_string(NetworkManager::MaxReplyBytes()) + " bytes; attempt failed");
}

// Callbacks the caller wanted later must never run inside its own call.
void Later(std::function<void()> fn) { engine::Engine::Current().routines().After(0, std::move(fn)); }

} // namespace

// Builds the text from the status if the server answered, as in "HTTP 503 (...)", and otherwise
// from the request state and its error, with status 0. The URL goes through redaction because this
// text can end up in logs.
HttpRequestError HttpRequestError::Of(const engine::HttpRequest& request) {
    const std::string where = " (" + std::string(engine::ToString(request.Method())) + " " +
                              engine::HttpRedaction::Url(request.Url()) + ")";
    if (request.HasResponse())
        return HttpRequestError(request.State(), request.Status(), "HTTP " + std::to_string(request.Status()) + where);
    std::string text(engine::ToString(request.State()));
    if (!request.Error().empty()) text += ": " + request.Error();
    return HttpRequestError(request.State(), 0, text + where);
}

// ---- the main sender ----

struct ServerProxy::Exchange {
    std::string url;
    std::string message;
    double connectionTimeout = 0;
    double timeout = 0;
    SuccessCallback onSuccess;
    FailureCallback onFailed;
    std::string tag;
};

// The sender calls shared_from_this for its callbacks, so a proxy must be owned by a shared_ptr;
// creating it here guarantees that.
std::shared_ptr<ServerProxy> ServerProxy::Create() { return std::make_shared<ServerProxy>(Key{}); }

bool ServerProxy::IsAnalyticsCommand(std::string_view name) { return name == "appevent" || name == "appevent_server"; }

// Finds the name used in reports and logs. A single command gives its "cmd"; an array gives the
// names joined in order, so commands a and b become "a/b". Unparsable text, or a command without a
// string "cmd", gives an empty name, which also switches reporting off in Report.
std::string ServerProxy::CommandNameOf(std::string_view message) {
    engine::JsonResult<engine::Json> parsed = engine::ParseJson(message);
    if (!parsed.ok()) return {};
    const engine::Json& value = parsed.value();
    if (value.is_object()) {
        const auto found = value.find("cmd");
        return found != value.end() && found->is_string() ? found->get<std::string>() : std::string();
    }
    std::string joined;
    if (!value.is_array()) return joined;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const engine::Json& element = value[i];
        if (!element.is_object()) continue;
        const auto found = element.find("cmd");
        if (found == element.end() || !found->is_string()) continue;
        if (i != 0) joined += "/";
        joined += found->get<std::string>();
    }
    return joined;
}

// One command with a request id is enough to mark a whole array. Text that does not parse counts
// as carrying none.
bool ServerProxy::CarriesRequestId(std::string_view message) {
    engine::JsonResult<engine::Json> parsed = engine::ParseJson(message);
    if (!parsed.ok()) return false;
    const auto carries = [](const engine::Json& command) {
        if (!command.is_object()) return false;
        const auto params = command.find("params");
        return params != command.end() && params->is_object() &&
               params->contains(std::string(NetworkManager::kRequestIdParam));
    };
    const engine::Json& value = parsed.value();
    if (!value.is_array()) return carries(value);
    return std::any_of(value.begin(), value.end(), carries);
}

engine::HttpOptions ServerProxy::PostOptions(std::string_view message, double connectTimeout, double timeout) {
    engine::HttpOptions options = NetworkManager::ServerPostOptions(connectTimeout, timeout);
    // Messages with a request id ask for a fresh connection; the rest leave that choice to the
    // option's computed value of false. Both senders build their options here, so the rule holds
    // for either path.
    options.freshConnection = CarriesRequestId(message);
    return options;
}

void ServerProxy::SendMessage(std::string url, std::string message, int retry, double connectionTimeout,
                              double timeout, SuccessCallback onSuccess, FailureCallback onFailed, std::string tag) {
    // The exchange is shared and const: each attempt sends the same message, and the pending HTTP
    // callback keeps it alive. The count of re-sends left travels beside it as an argument.
    auto exchange = std::make_shared<const Exchange>(Exchange{std::move(url), std::move(message), connectionTimeout,
                                                              timeout, std::move(onSuccess), std::move(onFailed),
                                                              std::move(tag)});
    Attempt(exchange, retry);
}

void ServerProxy::Report(std::string_view state, float value) const {
    // Compares the whole name, so a single analytics command goes unreported, while an array
    // holding several commands has a joined name and is reported.
    if (cmd.empty() || IsAnalyticsCommand(cmd)) return;
    NetworkManager::SendNetworkLog(state, SecondsText(value));
}

void ServerProxy::Attempt(const std::shared_ptr<const Exchange>& exchange, int remaining) {
    // The name is stored on the proxy, not in the exchange, and OnAttemptEnded reads it back for
    // its report. A second SendMessage on the same proxy before the first has ended would replace
    // it.
    cmd = CommandNameOf(exchange->message);

    // No game-server address is set: the game plays offline, so the command fails as a
    // lost connection would, without a request (NetworkManager said so once at start).
    if (exchange->url.empty()) {
        // Deferred through Later so that onFailed does not run before SendMessage has returned to
        // its caller. The exchange is captured by value and so outlives that return.
        if (exchange->onFailed) Later([exchange] { exchange->onFailed(kFailedError); });
        return;
    }
    if (!CredentialPolicy::AllowsSending(exchange->url, exchange->message)) {
        // Every re-send would be refused the same way.
        if (exchange->onFailed) Later([exchange] { exchange->onFailed(kFailedError); });
        return;
    }

    Report(engine::Format("[{0}]_0_ServerCall_{1}", cmd, retryCount), 0.f);
    if (DebugLogOn()) engine::Debug::LogDebug("[Net] >>> REQ: " + engine::HttpRedaction::JsonText(exchange->message));

    // Taken anew for each attempt, so a reported duration covers that attempt alone and not the
    // ones before it.
    const float startedAt = engine::Time::realtimeSinceStartup();
    engine::Engine::Current().http().PostForm(
        exchange->url, {engine::HttpFormField::Text(std::string(kCommandsField), exchange->message)},
        PostOptions(exchange->message, exchange->connectionTimeout, exchange->timeout),
        [self = shared_from_this(), exchange, remaining, startedAt](engine::HttpRequest& request) {
            self->OnAttemptEnded(exchange, remaining, startedAt, request);
        });
}

// Sorts the ending of one attempt into a success, which returns at once, or a failure with a
// report state and a code for the caller. Failures of every kind share the re-send step at the
// bottom.
void ServerProxy::OnAttemptEnded(const std::shared_ptr<const Exchange>& exchange, int remaining, float startedAt,
                                 const engine::HttpRequest& request) {
    const float elapsed = std::max(0.f, engine::Time::realtimeSinceStartup() - startedAt);
    int failure = kFailedError;
    std::string state;
    switch (request.State()) {
    case engine::HttpState::Finished:
        // A finished request can still lack a usable response; status 0 is reported as its own
        // case and re-sent like any other failure.
        if (request.Status() == 0) {
            state = engine::Format("[{0}]_20_Error_NullHTTPResponse_{1}", cmd, retryCount);
        } else if (IsSuccessStatus(request.Status())) {
            Report(engine::Format("[{0}]_1_Success_{1}", cmd, retryCount), elapsed);
            if (DebugLogOn())
                engine::Debug::LogDebug("[Net] <<< RECV: " + engine::HttpRedaction::JsonText(request.Text()));
            if (bShowLog) engine::Debug::Log("[Net] " + exchange->tag + " " + cmd + " succeeded");
            // The server answers again: what waited in the offline queue can go.
            if (OfflineDataManager* queue = OfflineDataManager::Instance()) queue->ReplayWhenIdle();
            // Runs after the queue was given its chance to replay, so the callback may find a
            // replay already under way.
            if (exchange->onSuccess) exchange->onSuccess(request, cmd, retryCount);
            return;
        } else {
            state = engine::Format("[{0}]_22_Error_Code{1}_{2}", cmd, request.Status(), retryCount);
        }
        break;
    case engine::HttpState::Error:
        LogIfTooLarge(request, cmd);
        state = engine::Format("[{0}]_21_Error_HTTPRequestStates.Error_{1}", cmd, retryCount);
        break;
    case engine::HttpState::Aborted:
        state = engine::Format("[{0}]_50_Aborted_{1}", cmd, retryCount);
        break;
    case engine::HttpState::ConnectTimeout:
        state = engine::Format("[{0}]_31_ConnectionTimeout_{1}", cmd, retryCount);
        failure = kFailedTimeout;
        break;
    case engine::HttpState::Timeout:
        state = engine::Format("[{0}]_30_Timeout_{1}", cmd, retryCount);
        failure = kFailedTimeout;
        break;
    default:
        break;   // not an ending the sender knows: nothing reported, an error
    }
    if (!state.empty()) Report(state, elapsed);
    if (bShowLog) engine::Debug::Log("[Net] " + exchange->tag + " " + (state.empty() ? cmd : state));

    // With retry 2 the attempts run with 2, 1 and 0 remaining, which makes three posts, each
    // following the last without a pause. Only the final attempt's code reaches onFailed: a
    // timeout followed by an error is passed on as kFailedError.
    if (remaining <= 0) {
        if (exchange->onFailed) exchange->onFailed(failure);
        return;
    }
    // Must change before the next Attempt, whose report carries the new number.
    ++retryCount;
    Attempt(exchange, remaining - 1);
}

// ---- typed requests ----

struct ServerProxy::TypedExchange : std::enable_shared_from_this<TypedExchange> {
    // The subscriber. It receives one code and then one ending: SUCCESS with completion, or a
    // failure code with an error.
    engine::Observer<NETWORK_ERROR_CODE> down;
    std::string cmd;
    std::string url;
    std::string body;
    double timeout = 0;
    // Counts posts including the first, unlike the retry argument of SendMessage: 2 here means two
    // posts, not three.
    int attemptsLeft = 1;
    ReplyReader read;
    engine::HttpRequestPtr request;
    // Set once the subscriber has been answered or has cancelled; from then on OnEnded and Fail do
    // nothing.
    bool ended = false;

    void Attempt() {
        // A refusal ends the exchange without using up the attempts left, since the same URL and
        // body would be refused again.
        if (!CredentialPolicy::AllowsSending(url, body)) {
            Fail(NETWORK_ERROR_CODE::ERROR, engine::MakeError("credentials refused over plain HTTP"));
            return;
        }
        // Lowered before the post, so OnEnded sees only what is left after this one: starting at
        // 2, the first failure sees 1 and re-sends, the second sees 0 and fails.
        --attemptsLeft;
        request = engine::Engine::Current().http().PostForm(
            url, {engine::HttpFormField::Text(std::string(kCommandsField), body)}, PostOptions(body, timeout, timeout),
            [self = shared_from_this()](engine::HttpRequest& done) { self->OnEnded(done); });
    }

    void OnEnded(const engine::HttpRequest& done) {
        if (ended) return;
        // Only a missing response or an HTTP error is tried again. A reply that arrived and was
        // read is final, whatever its result, so a command the server has answered is not posted
        // twice from here.
        if (!done.HasResponse() || done.IsHttpError()) {
            LogIfTooLarge(done, cmd);
            if (attemptsLeft > 0) {
                Attempt();
                return;
            }
            Fail(NETWORK_ERROR_CODE::ERROR, std::make_exception_ptr(HttpRequestError::Of(done)));
            return;
        }
        std::string error;
        const NETWORK_ERROR_CODE code = read(done.Text(), error);
        switch (code) {
        case NETWORK_ERROR_CODE::SUCCESS:
            // Set before the subscriber is called, so anything it triggers from its handlers finds
            // the exchange already closed.
            ended = true;
            down.OnNext(code);
            down.OnCompleted();
            return;
        case NETWORK_ERROR_CODE::EMPTY_RESPONSE:
            Fail(code, engine::MakeError("EMPTY_RESPONSE"));
            return;
        case NETWORK_ERROR_CODE::RESULT_FAILED:
            Fail(code, engine::MakeError("RESULT_FAILED"));
            return;
        // Any other code from the reader is passed on as JSON_PARSING_FAILED, with the reader's
        // error text as the message. The text is redacted for the log line only.
        default:
            engine::Debug::LogError(
                engine::Format("[PL_NET] Request exception : {0} {1} {2}", engine::HttpRedaction::JsonText(error),
                               "ServerProxy::Send", cmd));
            Fail(NETWORK_ERROR_CODE::JSON_PARSING_FAILED, engine::MakeError(error));
            return;
        }
    }

    // The code goes out before the error, so value handlers also see failure codes and must
    // compare with SUCCESS rather than take a value as good news.
    void Fail(NETWORK_ERROR_CODE code, const engine::StreamError& error) {
        if (ended) return;
        ended = true;
        down.OnNext(code);
        down.OnError(error);
    }

    void Cancel() {
        // Closing first means that a callback caused by the cancel finds ended set: it neither
        // re-sends nor reports anything to a subscriber that has left.
        ended = true;
        if (request) request->Cancel();
    }
};

engine::Observable<NETWORK_ERROR_CODE> ServerProxy::SendTyped(double timeout, int attempts, std::string cmd,
                                                              std::string body, ReplyReader read) {
    // Nothing is sent before there is a subscriber. Each subscription copies the captured command,
    // body and reader into a new exchange, so subscribing twice posts twice.
    return engine::Observable<>::Create<NETWORK_ERROR_CODE>(
        [timeout, attempts, cmd = std::move(cmd), body = std::move(body),
         read = std::move(read)](engine::Observer<NETWORK_ERROR_CODE> down) -> engine::Subscription {
            // Checked at subscription time, not when the observable is made. The failure is
            // delivered during the subscribe call itself, so there is nothing to cancel.
            if (NetworkManager::IsOffLine()) {
                down.OnNext(NETWORK_ERROR_CODE::NETWORK_NOT_REACHABLE);
                down.OnError(engine::MakeError("the network is not reachable"));
                return {};
            }
            auto exchange = std::make_shared<TypedExchange>();
            exchange->down = std::move(down);
            exchange->cmd = cmd;
            exchange->url = NetworkManager::ServerURL();
            exchange->body = body;
            exchange->timeout = timeout;
            exchange->attemptsLeft = std::max(1, attempts);
            exchange->read = read;
            exchange->Attempt();
            // The request in flight keeps the exchange alive, not the subscription: the
            // exchange holds its subscriber, so a strong handle here would be a cycle.
            return engine::Subscription::Create([weak = std::weak_ptr<TypedExchange>(exchange)] {
                if (const std::shared_ptr<TypedExchange> live = weak.lock()) live->Cancel();
            });
        });
}

// ---- session start ----

namespace {

// Applies to each attempt anew, so two attempts that both time out take about 40 seconds before
// the caller's error handler runs.
constexpr double kSessionRequestTimeout = 20.0;
constexpr int kSessionRequestAttempts = 2;

std::string LocaleName() { return LocaleManager::LocaleCodeName(LocaleManager::GetSystemLanguageCode()); }

// Besides an empty id, "none" and "off" mean that no account is stored; StoredHVUID returns "none"
// when there is no local data manager.
bool IsNoAccount(std::string_view id) { return id.empty() || id == "none" || id == "off"; }

std::string StoredHVUID() {
    const LocalDataManager* local = LocalDataManager::Instance();
    return local ? local->GetHVUID() : std::string("none");
}

std::string SocialToken() {
    const FacebookManager* social = FacebookManager::Instance();
    return social && social->isFBLogin ? social->fbAccessToken : std::string();
}

// The device's own identifier: made once from the system's random source and kept.
std::string DeviceUniqueIdentifier() {
    constexpr std::string_view kKey = "device_unique_id";
    std::string id = engine::Prefs::GetString(kKey);
    if (!id.empty()) return id;
    std::random_device device;
    // Four random values of eight hex digits each make 32 characters, plus one for the terminating
    // zero.
    char text[33];
    std::snprintf(text, sizeof text, "%08x%08x%08x%08x", device(), device(), device(), device());
    id = text;
    engine::Prefs::SetString(kKey, id);
    return id;
}

void After(double seconds, std::function<void()> fn) {
    engine::Engine::Current().routines().After(engine::SecondsToTicks(seconds), std::move(fn), true);
}

} // namespace

// Doubles from one second: failures 1, 2, 3 and 6 give 1, 2, 4 and 32 seconds, and the seventh
// would give 64 but is capped at 60. The loop stops once it passes the cap, so a long run of
// failures can't overflow the delay.
double ServerProxy::RetryDelay(int failures) {
    if (failures <= 1) return 1.0;
    double delay = 1.0;
    for (int i = 1; i < failures && delay < 60.0; ++i) delay *= 2.0;
    return std::min(delay, 60.0);
}

// Asks for the newest version and the locale data versions. Each failure, which already covers
// both attempts, schedules another call of this method; the chain stops on success or as soon as
// the device is found offline.
void ServerProxy::SendCheckVersion() {
    // Without a game-server address the game plays offline: there is nobody to ask.
    if (NetworkManager::IsOffLine() || NetworkManager::ServerURL().empty()) return;
    check_version request;
    const Version_PL* version = Version_PL::Instance();
    request.params.device = version ? version->Device_Text() : std::string("N/A");
    request.params.version = std::to_string(version ? version->GetVersion() : 0);
    request.params.locale = LocaleName();
    auto self = shared_from_this();
    Send(kSessionRequestTimeout, kSessionRequestAttempts, std::move(request),
         std::function<void(const check_version_Response&)>([](const check_version_Response& reply) {
             NetworkManager* network = NetworkManager::Instance();
             if (!network) return;
             network->forceUpdate = ForceUpdate{reply.result.version, reply.result.force_update, reply.result.title,
                                                reply.result.message, reply.result.link};
             if (LocaleManager* locale = LocaleManager::Instance()) {
                 // A reply whose "lang" is not an object is read as an empty one, and versions
                 // that can't be read leave the locale manager uninitialised by this reply without
                 // failing the check.
                 engine::JsonResult<LocaleManager::LocaleVersions> versions =
                     engine::FromJsonValue<LocaleManager::LocaleVersions>(
                         reply.lang.is_object() ? reply.lang : engine::Json::object());
                 if (versions.ok()) locale->Initialize_v2(&versions.value());
             }
             // Set last, so code that waits for this flag finds the update details already in
             // place.
             network->InitialVersionCheckSuccessed = true;
         }))
        .Subscribe([self](NETWORK_ERROR_CODE code) {
                       // Failure codes pass through here too, and resetting on those would hold
                       // the delay at one second.
                       if (code == NETWORK_ERROR_CODE::SUCCESS) self->versionCheckFailures = 0;
                   },
                   [self](const engine::StreamError&) {
                       if (NetworkManager::IsOffLine()) return;
                       // Sent again, a little later each time, for as long as the device is online.
                       ++self->versionCheckFailures;
                       After(RetryDelay(self->versionCheckFailures), [self] { self->SendCheckVersion(); });
                   });
}

std::string ServerProxy::StoredPublicId() { return engine::Prefs::GetString(std::string(kPublicIdKey)); }

// Signs the stored account in, or asks for one by device id. The callback is called once for the
// whole chain of re-sends: true after a completed check, false when the device is offline or the
// failures reach kMaxAuthFailures. In the offline case it can run before this method returns.
void ServerProxy::SendCheckAuth(std::function<void(bool)> callback) {
    if (NetworkManager::IsOffLine() || NetworkManager::ServerURL().empty()) {
        if (callback) callback(false);
        return;
    }
    check_auth request;
    const std::string stored = StoredHVUID();
    const Version_PL* version = Version_PL::Instance();
    // The account id and the device id exclude each other: a stored "none" sends an empty hv_uid
    // with the device id, and a real id goes out with an empty device_id.
    request.params.hv_uid = IsNoAccount(stored) ? std::string() : stored;
    request.params.access_token = SocialToken();
    request.params.device_id = IsNoAccount(stored) ? DeviceUniqueIdentifier() : std::string();
    request.params.locale = LocaleName();
    if (const NetworkManager* network = NetworkManager::Instance()) request.params.ad_id = network->AdvertisingID;
    request.params.device = version ? version->Device_Text() : std::string("N/A");
    request.params.version = version ? version->GetVersion() : 0;
    auto self = shared_from_this();
    Send(kSessionRequestTimeout, kSessionRequestAttempts, std::move(request),
         std::function<void(const check_auth_Response&)>([](const check_auth_Response& reply) {
             // Stored, an empty id would start a new account at level 1 and orphan this one.
             if (reply.result.hv_uid.empty()) throw std::runtime_error("check_auth answered no account id");
             // The id goes to the running game and to local storage together, so later requests
             // that read StoredHVUID use the same account.
             GameGlobalData::SetHVUID(reply.result.hv_uid);
             if (LocalDataManager* local = LocalDataManager::Instance()) local->SetHVUID(reply.result.hv_uid);
             engine::Prefs::SetString(std::string(kPublicIdKey), reply.result.public_id);
         }))
        .Subscribe([](NETWORK_ERROR_CODE) {},
                   [self, callback](const engine::StreamError& error) {
                       engine::Debug::Log("send_check_auth error : " +
                                          engine::HttpRedaction::JsonText(engine::ErrorMessage(error)));
                       if (NetworkManager::IsOffLine()) {
                           if (callback) callback(false);
                           return;
                       }
                       // Counts failed checks, not posts, since each check may post twice. The
                       // count lives on the proxy so that it survives from one scheduled call to
                       // the next.
                       ++self->nRetryCounter;
                       if (self->nRetryCounter >= kMaxAuthFailures) {
                           // Given up for now: the caller hears it once; the next start tries again.
                           self->nRetryCounter = 0;
                           if (callback) callback(false);
                           return;
                       }
                       After(RetryDelay(self->nRetryCounter), [self, callback] { self->SendCheckAuth(callback); });
                   },
                   [self, callback] {
                       self->nRetryCounter = 0;
                       // The callback runs before CheckAuthSuccessed is set, so code called from
                       // it still sees the flag's earlier value.
                       if (callback) callback(true);
                       if (NetworkManager* network = NetworkManager::Instance()) network->CheckAuthSuccessed = true;
                   });
}

// The game initialisation waits for the account check because that check stores the account id. A
// failed check reports false here; otherwise the same callback is handed on to SendGameInit, which
// then answers for the outcome.
void ServerProxy::SetGameInitDataAfterSendAuth(std::function<void(bool)> callback) {
    SendCheckAuth([callback](bool result) {
        NetworkManager* network = NetworkManager::Instance();
        if (!result || NetworkManager::IsOffLine() || !network) {
            // The stored state only where no game state runs yet.
            if (!GameDataManager::GameData())
                if (GameDataManager* data = GameDataManager::Instance()) data->SetOfflineGameData();
            if (callback) callback(false);
            return;
        }
        network->SendGameInit("", false, 0, callback);
    });
}

void ServerProxy::RequestLevelRankingData(int level,
                                          std::function<void(bool, const std::vector<GameRank_Json>*)> callback) {
    if (NetworkManager::IsOffLine()) {
        if (callback) callback(false, nullptr);
        return;
    }
    // Cleared before the request so that readers of the shared list don't take another level's
    // ranking for this one while the reply is pending.
    game_level_rank::lastResponseData.clear();
    game_level_rank request;
    request.params.hv_uid = StoredHVUID();
    request.params.gid = level;
    request.params.access_token = SocialToken();
    // Each request keeps its own reply: two levels asked for at once never swap lists.
    auto ranking = std::make_shared<std::vector<GameRank_Json>>();
    Send(kSessionRequestTimeout, kSessionRequestAttempts, std::move(request),
         std::function<void(const game_level_rank_Response&)>([ranking](const game_level_rank_Response& reply) {
             *ranking = reply.result.ranking;
             // The shared list holds whichever reply came last, while the callback below gets this
             // request's own list.
             game_level_rank::lastResponseData = reply.result.ranking;
             // Listeners are told the level named in the reply, and only after the shared list was
             // filled.
             if (reply.success) GameGlobalData::onRankingUpdated.OnNext(reply.gid);
         }))
        .Subscribe([](NETWORK_ERROR_CODE) {},
                   [](const engine::StreamError& error) {
                       engine::Debug::Log("send_game_level_rank error : " + engine::ErrorMessage(error));
                   },
                   [callback, ranking] {
                       // The pointer refers to a list kept alive by these handlers, so a caller
                       // that needs it beyond the callback must copy it.
                       if (callback) callback(true, ranking.get());
                   });
}
