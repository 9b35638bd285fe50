/*
 * Asks a service whether the child-privacy check applies to this app and, if it does, hands over
 * to COPPAManager with one callback for step codes and one for completion. The reply in
 * _exposureData doubles as the flow's state: goPolicy branches on its coppa field, and
 * coppaCheckComplete overwrites that field so the next pass ends. Missing addresses, failed
 * requests and unreadable replies also finish in EndPolicy, so listeners of the end event are not
 * left waiting by a network failure.
 */
#include "platform/compliance/PoilcyManager.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Json.h"
#include "engine/Settings.h"

namespace KESTO_UTIL {

namespace {

// Trailing slashes are dropped so that a path with a leading slash joins with just one: "host//"
// and "/a" give "host/a". A setting made only of slashes ends up empty and counts as unset.
std::string Host(std::string_view setting) {
    std::string host = engine::Settings::Get(setting);
    while (!host.empty() && host.back() == '/') host.pop_back();
    return host;
}

// The reply is one small record: anything larger is not the service's.
constexpr engine::JsonBudget kReplyBudget = engine::JsonBudget::ForBytes(16 * 1024);

} // namespace

std::optional<ExposureData> ExposureData::Read(std::string_view text) {
    engine::JsonResult<engine::Json> parsed = engine::ParseJson(text, kReplyBudget);
    if (!parsed.ok() || !parsed.value().is_object()) return std::nullopt;
    ExposureData data;
    const engine::Json& record = parsed.value();
    // A missing field, or one of another type such as a boolean, leaves coppa empty, and goPolicy
    // then ends without the check.
    if (const auto found = record.find("coppa"); found != record.end()) {
        if (found->is_string())
            data.coppa = found->get<std::string>();
        else if (found->is_number_integer())
            data.coppa = std::to_string(found->get<long long>());
    }
    return data;
}

std::string PoilcyManager::ApiAddress(std::string_view path) {
    const std::string host = Host(kHostSetting);
    // Without a host the result is empty rather than a bare path, which lets Init and pushLogData
    // test for it with empty().
    return host.empty() ? std::string() : host + std::string(path);
}

std::string PoilcyManager::PageAddress(std::string_view path) {
    std::string host = Host(kPageHostSetting);
    if (host.empty()) host = Host(kHostSetting);
    return host.empty() ? std::string() : host + std::string(path);
}

std::string PoilcyManager::AppIdSetting() { return engine::Settings::Get(kAppIdSetting); }

bool PoilcyManager::ResetSetting() {
    std::string value = engine::Settings::Get(kResetSetting);
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF. Folding case makes "ON" and "True" count as set.
    std::transform(value.begin(), value.end(), value.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return value == "1" || value == "true" || value == "on";
}

void PoilcyManager::DebugLog(std::string_view line) const {
    if (isDebug) engine::Debug::Log(line);
}

void PoilcyManager::Start() { Init(); }

void PoilcyManager::Init() {
    DebugLog("[PoilcyManager] Init()");
    // Cleared first, so a repeated Init makes Ended() false again until EndPolicy runs.
    ended_ = false;
    engine::SetActive(_uiContainerGO, false);
    if (_checkPolicyExposureURL.empty()) {
        engine::Debug::Log("[PoilcyManager] no policy service is set: the check is not run");
        EndPolicy();
        return;
    }
    if (!MaySend(_checkPolicyExposureURL, "check query")) {
        EndPolicy();
        return;
    }
    StartCoroutine(waitForCheckPolicyExposure());
}

void PoilcyManager::Dispose() { DebugLog("[PoilcyManager] Dispose()"); }

bool PoilcyManager::MaySend(const std::string& url, std::string_view what) const {
    if (engine::IsProtectedUrl(url)) return true;
    engine::Debug::LogError("[PoilcyManager] the " + std::string(what) +
                            " goes over https only: not sent to a plain-http address");
    return false;
}

engine::HttpOptions PoilcyManager::PostOptions() const {
    engine::HttpOptions options;
    options.connectTimeout = kConnectTimeout;
    options.timeout = kTimeout;
    options.followRedirects = false; // a redirect could lead off https
    options.maxBodyBytes = 64 * 1024;
    return options;
}

engine::Routine PoilcyManager::waitForCheckPolicyExposure() {
    engine::HttpOptions options = PostOptions();
    options.owner = lifeToken();
    std::vector<engine::HttpFormField> form{engine::HttpFormField::Text("app_id", _facebookAppID)};
    engine::HttpRequestPtr request =
        engine::Engine::Current().http().PostForm(_checkPolicyExposureURL, std::move(form), options);
    co_await engine::WaitForRequest(request);
    // A null request is treated like a failed one.
    if (!request || !request->Succeeded()) {
        engine::Debug::LogError("[PoilcyManager] waitForCheckPolicyExposure() WWW Faild.");
        EndPolicy();
        co_return;
    }
    _exposureData = ExposureData::Read(request->Text());
    if (!_exposureData) {
        engine::Debug::LogWarning("[PoilcyManager] waitForCheckPolicyExposure() the reply is not a record");
        EndPolicy();
        co_return;
    }
    goPolicy();
}

// Runs once on the reply and again after the views complete. The container is shown first, and the
// COPPAManager object stays off unless startCOPPA switches it on.
void PoilcyManager::goPolicy() {
    engine::SetActive(_uiContainerGO, true);
    if (COPPAManager* coppa = _coppaManager.get()) coppa->gameObject()->SetActive(false);
    if (_exposureData && _exposureData->coppa == "1")
        startCOPPA();
    else
        EndPolicy();
}

void PoilcyManager::startCOPPA() {
    DebugLog("[PoilcyManager] startCOPPA()");
    COPPAManager* coppa = _coppaManager.get();
    if (!coppa) {
        engine::Debug::LogError("[PoilcyManager] startCOPPA() the scene carries no COPPAManager");
        EndPolicy();
        return;
    }
    coppa->gameObject()->SetActive(true);
    // Keep this call last: when both answers are already stored, Init calls the completion
    // callback before returning, and the whole flow ends inside it. Both callbacks capture this,
    // so this object must live as long as COPPAManager may call them.
    coppa->Init(
        _connector.get(), isDebug, isReset, [this](const std::string& code) { pushLogData(code); },
        [this] { coppaCheckComplete(); });
}

void PoilcyManager::coppaCheckComplete() {
    // Any value but "1" would do here. Left at "1", goPolicy would start the check again, and with
    // both answers now stored Init would complete at once, looping without end.
    if (_exposureData) _exposureData->coppa = "check";
    if (COPPAManager* coppa = _coppaManager.get()) coppa->gameObject()->SetActive(false);
    goPolicy();
}

void PoilcyManager::EndPolicy() {
    DebugLog("[PoilcyManager] CheckEndPolicy()");
    engine::SetActive(_uiContainerGO, false);
    // Set before the event fires, so a listener that asks Ended() gets true.
    ended_ = true;
    if (_endCallback.listenerCount() > 0)
        _endCallback.Invoke();
    else
        engine::Debug::LogError("[PoilcyManager] coppaCheckComplete() _policyComplete is NULL.");
}

void PoilcyManager::pushLogData(const std::string& code) {
    if (_logURL.empty() || !MaySend(_logURL, "step log")) return;
    std::vector<engine::HttpFormField> form{engine::HttpFormField::Text("app_id", _facebookAppID),
                                            engine::HttpFormField::Text("log_status", code)};
    // The request is not awaited and its outcome is ignored, so a lost log entry never holds up
    // the views.
    engine::Engine::Current().http().PostForm(_logURL, std::move(form), PostOptions());
}

} // namespace KESTO_UTIL
