/*
 * Decides whether a request may leave for its address by searching what it would send for a real
 * player id or access token. Both AllowsSending overloads let a protected address through
 * unsearched, and otherwise log one line and answer false when something is found. JSON text is
 * parsed and walked through nested objects and arrays, while text that does not parse is searched
 * for the key names.
 */
#include "server/CredentialPolicy.h"

#include "core/GameConstant.h"
#include "engine/Debug.h"
#include "engine/HttpClient.h"
#include "engine/HttpRedaction.h"
#include "engine/Json.h"

namespace {

constexpr std::string_view kIdKey = "hv_uid";
constexpr std::string_view kTokenKey = "access_token";

// A value that is not text counts as real unless it is null, so an id written as a number is
// caught as well. The two placeholder ids name no player and may travel.
bool IsRealId(const engine::Json& value) {
    if (!value.is_string()) return !value.is_null();
    const auto& id = value.get_ref<const std::string&>();
    return !id.empty() && id != GameConstant::EMPTY_HV_UID && id != GameConstant::OFF_HV_UID;
}

bool IsRealToken(const engine::Json& value) {
    if (!value.is_string()) return !value.is_null();
    return !value.get_ref<const std::string&>().empty();
}

// The parser refuses text nested deeper than the engine's limit, so this recursion is bounded.
bool HoldsCredentials(const engine::Json& value) {
    if (value.is_object()) {
        for (const auto& [key, member] : value.items()) {
            if (key == kIdKey && IsRealId(member)) return true;
            if (key == kTokenKey && IsRealToken(member)) return true;
            if (HoldsCredentials(member)) return true;
        }
    } else if (value.is_array()) {
        for (const auto& element : value)
            if (HoldsCredentials(element)) return true;
    }
    return false;
}

void LogRefusal(std::string_view url) {
    engine::Debug::LogError("[Net] Refused to send the player's id or access token over plain HTTP to " +
                            engine::HttpRedaction::Url(url));
}

} // namespace

bool CredentialPolicy::IsProtectedUrl(std::string_view url) { return engine::IsProtectedUrl(url); }

bool CredentialPolicy::CarriesCredentials(std::string_view text) {
    engine::JsonResult<engine::Json> parsed = engine::ParseJson(text);
    if (parsed.ok()) return HoldsCredentials(parsed.value());
    // Without a parsed tree the value cannot be judged, so the key name alone is enough to refuse,
    // even if the value beside it is empty.
    return text.find(kIdKey) != std::string_view::npos || text.find(kTokenKey) != std::string_view::npos;
}

bool CredentialPolicy::AllowsSending(std::string_view url, std::string_view text) {
    if (IsProtectedUrl(url) || !CarriesCredentials(text)) return true;
    LogRefusal(url);
    return false;
}

bool CredentialPolicy::AllowsSending(std::string_view url,
                                     const std::vector<std::pair<std::string, std::string>>& fields) {
    if (IsProtectedUrl(url)) return true;
    // A field can be a credential by its own name or carry one inside, as a form field holding a
    // whole JSON command does.
    for (const auto& [name, value] : fields) {
        if ((name == kIdKey && !value.empty() && value != GameConstant::EMPTY_HV_UID &&
             value != GameConstant::OFF_HV_UID) ||
            (name == kTokenKey && !value.empty()) || CarriesCredentials(value)) {
            LogRefusal(url);
            return false;
        }
    }
    return true;
}
