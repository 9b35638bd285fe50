/*
 * Opens help-desk pages in the browser with the player's details in the query. Both Send methods
 * go through Open, which refuses an empty address, lets BuildParameters merge the player's values
 * with the page's own, and has BuildURL turn them into text. One instance may exist at a time:
 * instance() creates it on first use, and the constructor reads the settings once, so a later
 * change of a setting is not seen.
 */
#include "core/CustomerSupportManager.h"

#include <stdexcept>

#include "core/GameDataManager.h"
#include "core/GameHooks.h"
#include "core/LocalDataManager.h"
#include "core/ServerPicture.h"
#include "core/UserGameDataContainer.h"
#include "core/Version_PL.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Settings.h"

namespace {

// Null until a game-init record has been applied; the callers below handle that case.
const UserInfo_Jons* User() {
    const UserGameDataContainer* data = GameDataManager::GameData();
    return data ? &data->userInfo : nullptr;
}

// Form encoding: unreserved characters stay, a blank becomes '+', every other byte of the
// UTF-8 text is percent-encoded.
std::string FormEncode(std::string_view value) {
    std::string out;
    for (const char c : value) {
        if (c == ' ') out += '+';
        else out += ServerPicture::EncodeForUrl(std::string_view(&c, 1));
    }
    return out;
}

// A key already present is overwritten, so the query carries it once.
void Put(CustomerSupportManager::Params& params, const std::string& key, const std::string& value) {
    for (auto& entry : params)
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    params.emplace_back(key, value);
}

} // namespace

std::unique_ptr<CustomerSupportManager>& CustomerSupportManager::Slot() {
    static std::unique_ptr<CustomerSupportManager> slot;
    return slot;
}

// Tracks an instance however it was made, while Slot owns only the shared one. With a directly
// built instance alive, instance() therefore throws.
CustomerSupportManager*& CustomerSupportManager::Live() {
    static CustomerSupportManager* live = nullptr;
    return live;
}

CustomerSupportManager::CustomerSupportManager() {
    if (Live()) throw std::logic_error(std::string(kMultipleInstances));
    Live() = this;
    supportRequestURL = engine::Settings::Get("support.request-url");
    supportRequestFormID = engine::Settings::Get("support.request-form-id");
    helpCenterURL = engine::Settings::Get("support.help-center-url");
    vipSupportRequestURL = engine::Settings::Get("support.vip-request-url");
    vipSupportRequestFormID = engine::Settings::Get("support.vip-request-form-id");
    vipHelpCenterURL = engine::Settings::Get("support.vip-help-center-url");
}

CustomerSupportManager::~CustomerSupportManager() {
    if (Live() == this) Live() = nullptr;
}

CustomerSupportManager& CustomerSupportManager::instance() {
    std::unique_ptr<CustomerSupportManager>& slot = Slot();
    if (!slot) slot = std::make_unique<CustomerSupportManager>();
    return *slot;
}

// The next instance() call builds a new object and reads the settings again; references taken
// earlier dangle after this.
void CustomerSupportManager::ResetForTest() { Slot().reset(); }

bool CustomerSupportManager::SendToSupportRequest() {
    return Open(supportRequestURL, {{"ticket_form_id", supportRequestFormID}, {"game", "dorvane"}}, "support request");
}

bool CustomerSupportManager::SendToHelpCenter() {
    return Open(vipHelpCenterURL, {{"game", "dorvane"}}, "help center");
}

bool CustomerSupportManager::Open(std::string_view urlBase, const Params& baseParams, std::string_view what) {
    if (urlBase.empty()) {
        engine::Debug::LogWarning("[SUPPORT] no " + std::string(what) + " address is configured");
        return false;
    }
    return engine::Application::OpenURL(BuildURL(urlBase, BuildParameters(baseParams)));
}

CustomerSupportManager::Params CustomerSupportManager::BuildParameters(const Params& baseParams) const {
    const UserInfo_Jons* user = User();
    const bool loggedIn = GameHooks::SocialLoggedIn();
    Params params{
        {"hv_uid", user ? user->hv_uid : std::string()},
        {"fb_uid", user ? user->fb_uid : std::string()},
        {"vip_grade", GetVipGrade()},
        {"platform", GetPlatform()},
        {"g_version", engine::Application::version()},
        {"os_version", GetOSVersion()},
        {"dvid", ""},
        {"login_type", loggedIn ? "Facebook" : "Guest"},
    };
    // Applied last, so the page's own values replace defaults of the same key and new keys go to
    // the end.
    for (const auto& [key, value] : baseParams) Put(params, key, value);
    return params;
}

std::string CustomerSupportManager::BuildURL(std::string_view urlBase, const Params& params) {
    std::string url = "https://" + std::string(urlBase);
    char separator = '?';
    for (const auto& [key, value] : params) {
        // The pairs a = "x y" and b = "1" give ?a=x+y&b=1. Only values are encoded, so a key must
        // already fit a query; an empty list adds no question mark.
        url += separator;
        url += key + "=" + FormEncode(value);
        separator = '&';
    }
    return url;
}

std::string CustomerSupportManager::GetVipGrade() const {
    const UserInfo_Jons* user = User();
    // A grade is reported only with pay_price above 0; grade 3 then reads vip_3.
    if (!user || user->pay_price <= 0) return "non-payer";
    return "vip_" + user->vip_grade;
}

std::string CustomerSupportManager::GetPlatform() const {
    const Version_PL* version = Version_PL::Instance();
    const std::string device = version ? version->Device_Text() : std::string();
    if (device == "ios") return "hv-ios";
    if (device == "android") return "hv-android";
    if (device == "aws") return "hv-amazon";
    // Another device text, or no Version_PL instance, gives an empty platform, and the key is
    // still sent.
    return {};
}

std::string CustomerSupportManager::GetOSVersion() {
    const std::string os = engine::Application::operatingSystem();
    // "Android OS 13 / API-33" is cut after 13 with the trailing blank kept; without a slash find
    // gives npos and the whole text stays.
    return os.substr(0, os.find('/'));
}
