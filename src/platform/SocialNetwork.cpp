/*
 * Plays the social network from a local JSON profile. Init reads the profile and then any
 * remembered session; after that, logins, graph requests and the request dialog are answered from
 * the profile and the permissions granted so far. A login adds to those permissions and writes the
 * session file, and LogOut clears both. Result callbacks run before the call returns, after the
 * state has changed, so a callback may call straight back into this object.
 */
#include "platform/SocialNetwork.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/Debug.h"
#include "engine/FileSystem.h"
#include "engine/Json.h"
#include "engine/Settings.h"

namespace platform {
namespace {

using engine::Json;

// A non-object, a missing key and a non-string value all read as empty text, so callers cannot
// tell them apart. An id written as the number 42 reads as "", not "42".
std::string TextOf(const Json& object, const char* key) {
    if (!object.is_object()) return {};
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Entries that are not strings are skipped and the order is kept: ["a", 5, "b"] gives a and b. A
// missing or non-array value gives an empty list.
std::vector<std::string> TextList(const Json& object, const char* key) {
    std::vector<std::string> list;
    if (!object.is_object()) return list;
    const auto found = object.find(key);
    if (found == object.end() || !found->is_array()) return list;
    for (const Json& entry : *found)
        if (entry.is_string()) list.push_back(entry.get<std::string>());
    return list;
}

bool Contains(const std::vector<std::string>& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// A friend row of the graph's friend lists; the profile gives the picture as a plain address.
Json FriendRow(const Json& entry) {
    Json row = Json::object();
    row["id"] = TextOf(entry, "id");
    row["name"] = TextOf(entry, "name");
    row["first_name"] = TextOf(entry, "first_name");
    // The row nests the profile's flat address as picture.data.url. A friend without an address
    // gets an empty url and is_silhouette true.
    Json picture = Json::object();
    picture["is_silhouette"] = TextOf(entry, "picture").empty();
    picture["url"] = TextOf(entry, "picture");
    row["picture"] = Json{{"data", std::move(picture)}};
    return row;
}

class DesktopSocialNetwork final : public SocialNetwork {
public:
    void Init(InitCompleteCallback onInitComplete, HideCallback) override {
        // The profile has to come first, because LoadSession compares its id with the one in the
        // session file.
        initialized_ = LoadProfile();
        if (initialized_) LoadSession();
        // The profile's content is not logged: it stands for a login.
        engine::Debug::LogDebug(initialized_ ? "[SocialNetwork] Initialised with the local profile"
                                             : "[SocialNetwork] Not initialised: no local profile");
        if (onInitComplete) onInitComplete();
    }

    bool IsInitialized() const override { return initialized_; }

    void ActivateApp() override {
        if (initialized_) engine::Debug::LogDebug("[SocialNetwork] App activated");
    }

    void LogAppEvent(std::string_view eventName, std::optional<float> valueToSum,
                     const EventParameters& parameters) override {
        if (!initialized_) return;
        std::string line = "[SocialNetwork] App event " + std::string(eventName);
        // An absent value leaves the part out, so it reads differently from a value of 0.
        if (valueToSum) line += " valueToSum " + EventValueText(*valueToSum);
        line += " " + ParametersForLog(parameters);
        engine::Debug::LogDebug(line);
    }

    bool IsLoggedIn() const override { return initialized_ && loggedIn_; }

    // Read from the profile on each call and not kept elsewhere. A profile without a token gives
    // empty text even while logged in.
    std::string CurrentAccessToken() const override { return IsLoggedIn() ? TextOf(profile_, "token") : std::string(); }

    // The profile's "login" text picks the outcome: "error" and "cancel" are acted out, and
    // anything else, including no text, succeeds. A failed or cancelled attempt leaves an existing
    // login as it was.
    void LogInWithReadPermissions(std::vector<std::string> permissions, ResultCallback onResult) override {
        Result result;
        const std::string outcome = TextOf(profile_, "login");
        if (!initialized_) {
            result.error = "the social network is not initialised";
        } else if (outcome == "error") {
            result.error = "the login failed";
        } else if (outcome == "cancel") {
            // A cancel leaves the error empty, so callers must look in the raw result to tell it
            // from a success.
            result.rawResult = R"({"cancelled":true})";
        } else {
            const std::vector<std::string> offered = TextList(profile_, "permissions");
            Json granted = Json::array();
            Json declined = Json::array();
            // Splits the request by what the profile offers. If it offers email and user_friends,
            // asking for email and user_birthday grants the first and declines the second.
            // Declined permissions do not stop the login. One already held is reported as granted
            // again but stored once.
            for (const std::string& permission : permissions) {
                if (Contains(offered, permission)) {
                    if (!Contains(granted_, permission)) granted_.push_back(permission);
                    granted.push_back(permission);
                } else {
                    declined.push_back(permission);
                }
            }
            loggedIn_ = true;
            // Has to follow the loop, since the file records granted_ as it stands at this moment.
            SaveSession();
            Json raw = Json::object();
            raw["user_id"] = TextOf(profile_, "id");
            raw["granted_permissions"] = std::move(granted);
            raw["declined_permissions"] = std::move(declined);
            result.rawResult = engine::DumpJson(raw);
            engine::Debug::LogDebug("[SocialNetwork] Logged in with the local profile");
        }
        if (onResult) onResult(result);
    }

    void GraphRequest(std::string pathWithQuery, ResultCallback onResult) override {
        Result result;
        // The query is cut off and has no effect: "/me/friends?limit=5" is answered as
        // "/me/friends". Without a '?', find gives npos and the whole path is kept.
        const std::string path = pathWithQuery.substr(0, pathWithQuery.find('?'));
        if (!IsLoggedIn()) {
            result.error = "not logged in";
        } else if (path == "/me/permissions") {
            Json data = Json::array();
            // The list runs over what the profile offers, so a permission offered but not yet
            // granted shows as declined.
            for (const std::string& permission : TextList(profile_, "permissions"))
                data.push_back(Json{{"permission", permission},
                                    {"status", Contains(granted_, permission) ? "granted" : "declined"}});
            result.rawResult = engine::DumpJson(Json{{"data", std::move(data)}});
        } else if (path == "/me/friends" || path == "/me/invitable_friends") {
            // Only a login that granted the friends permission sees friends.
            Json data = Json::array();
            const char* key = path == "/me/friends" ? "friends" : "invitable_friends";
            // A missing permission or list gives an empty data array, not an error. The contains
            // check also keeps [] from adding the key to the profile.
            if (Contains(granted_, "user_friends") && profile_.contains(key) && profile_[key].is_array())
                for (const Json& entry : profile_[key])
                    if (entry.is_object()) data.push_back(FriendRow(entry));
            result.rawResult = engine::DumpJson(Json{{"data", std::move(data)}});
        } else if (path == "/me") {
            result.rawResult = engine::DumpJson(Json{{"id", TextOf(profile_, "id")},
                                                     {"name", TextOf(profile_, "name")},
                                                     {"first_name", TextOf(profile_, "first_name")}});
        } else {
            result.error = "unknown graph path";
        }
        if (onResult) onResult(result);
    }

    void AppRequest(std::string, std::optional<std::vector<std::string>> recipients, std::optional<std::string>,
                    std::string, ResultCallback onResult) override {
        Result result;
        // A profile without an "app_request" entry gives a null answer, which matches neither text
        // below and so counts as a sent request.
        const Json answer = profile_.is_object() && profile_.contains("app_request") ? profile_["app_request"] : Json();
        if (!IsLoggedIn()) {
            result.error = "not logged in";
        } else if (answer.is_string() && answer.get<std::string>() == "error") {
            result.error = "the request failed";
        } else if (answer.is_string() && answer.get<std::string>() == "cancel") {
            result.rawResult = R"({"cancelled":true})";
        } else {
            std::string request = TextOf(answer, "request");
            if (request.empty()) request = "desktop-request";
            Json to = Json::array();
            // Recipients come from the caller first, then from the answer's "to", then from all
            // playing friends. With no recipients and an answer of {"to":["7","9"]}, the result
            // names 7 and 9 under "desktop-request". A list that is given but empty stays empty
            // and does not fall through.
            if (recipients) {
                for (const std::string& id : *recipients) to.push_back(id);
            } else if (answer.is_object() && answer.contains("to")) {
                to = answer["to"];
            } else if (profile_.contains("friends") && profile_["friends"].is_array()) {
                for (const Json& entry : profile_["friends"]) to.push_back(TextOf(entry, "id"));
            }
            result.rawResult = engine::DumpJson(Json{{"request", request}, {"to", std::move(to)}});
        }
        if (onResult) onResult(result);
    }

    // The desktop is opened by no link; a profile names one in "app_link" to act it out.
    void GetAppLink(AppLinkCallback onResult) override {
        // Needs a loaded profile but no login.
        if (!initialized_ || !onResult) return;
        onResult(TextOf(profile_, "app_link"));
    }

    // The profile stays loaded, so the player can log in again without another Init. Deleting the
    // file keeps the next start from restoring the login.
    void LogOut() override {
        loggedIn_ = false;
        granted_.clear();
        if (const auto file = engine::FileSystem::PersistentFile(kSessionFile)) engine::FileSystem::Delete(*file);
        engine::Debug::LogDebug("[SocialNetwork] Logged out");
    }

private:
    // A file named by the setting is the only one tried: if it is missing, the default is not used
    // instead. A missing or unreadable file fails without a log line. profile_ changes only on
    // success.
    bool LoadProfile() {
        std::string named = engine::Settings::Get(kProfileSetting);
        std::optional<engine::FileSystem::path> file;
        if (!named.empty()) file = engine::FileSystem::path(named);
        else file = engine::FileSystem::PersistentFile(kDefaultProfileFile);
        if (!file || !engine::FileSystem::Exists(*file)) return false;
        engine::TextResult text = engine::FileSystem::ReadAllText(*file);
        if (!text.ok()) return false;
        engine::JsonResult<Json> parsed = engine::ParseJson(text.value());
        if (!parsed.ok() || !parsed.value().is_object()) {
            // The reason only: the text may hold the token.
            engine::Debug::LogWarning("[SocialNetwork] The local profile is not a JSON object; not initialised");
            return false;
        }
        profile_ = std::move(parsed).value();
        return true;
    }

    // The remembered login counts only for the profile it was made with.
    void LoadSession() {
        const auto file = engine::FileSystem::PersistentFile(kSessionFile);
        if (!file || !engine::FileSystem::Exists(*file)) return;
        engine::TextResult text = engine::FileSystem::ReadAllText(*file);
        if (!text.ok()) return;
        engine::JsonResult<Json> parsed = engine::ParseJson(text.value());
        // A session stored for id "17" is ignored when the profile's id is "42", and the player
        // starts logged out.
        if (!parsed.ok() || TextOf(parsed.value(), "id") != TextOf(profile_, "id")) return;
        loggedIn_ = true;
        granted_ = TextList(parsed.value(), "granted");
    }

    // A failed write costs only the memory of the login; the current one stays in force.
    void SaveSession() const {
        const auto file = engine::FileSystem::PersistentFile(kSessionFile);
        if (!file) return;
        Json session = Json::object();
        session["id"] = TextOf(profile_, "id");
        session["granted"] = granted_;
        if (const engine::FileStatus written = engine::FileSystem::WriteAllText(*file, engine::DumpJson(session));
            !written.ok())
            engine::Debug::LogWarning("[SocialNetwork] The login is not remembered: " + written.error());
    }

    bool initialized_ = false;
    // Counts only together with initialized_, so ask IsLoggedIn() and not this flag.
    bool loggedIn_ = false;
    // Holds a JSON object at all times: it starts as one and LoadProfile stores nothing else. The
    // key lookups above rely on that.
    Json profile_ = Json::object();
    std::vector<std::string> granted_;
};

} // namespace

std::unique_ptr<SocialNetwork> SocialNetwork::CreateDesktop() { return std::make_unique<DesktopSocialNetwork>(); }

} // namespace platform
