// The mascot's daily mission commands and the tutorial flags the server keeps.
#include "server/NetworkManager.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "core/GameDataManager.h"
#include "core/GameUtils.h"
#include "core/LocalDataManager.h"
#include "core/NumberText.h"
#include "engine/Debug.h"
#include "engine/FileSystem.h"
#include "engine/Routine.h"
#include "engine/StringFormat.h"
#include "server/NetworkManagerShared.h"

// ==== the mascot's daily mission and the server-kept tutorial flags ====

namespace {

using facade::kCommandsField;

// The three mission commands share one failure line.
constexpr std::string_view kMirelFailed = "get_mirel_happiness FAILED";

// Item 0 of a reply body when the body is a list whose item 0 is an object.
std::optional<engine::Json> FirstListItem(std::string_view body) {
    // The array and size tests stand before the index, because reading item 0 of an empty list is
    // not allowed. `[{"code":200}]` gives the object; broken text, `{}`, `[]` and `[5]` all give
    // nullopt.
    engine::JsonResult<engine::Json> parsed = engine::ParseJson(body);
    if (!parsed.ok() || !parsed.value().is_array() || parsed.value().empty() || !parsed.value()[0].is_object())
        return std::nullopt;
    return parsed.value()[0];
}

// A member read as text: a string as it is, a number in decimal.
std::optional<std::string> MemberText(const engine::Json& value) {
    // The number 200 and the text "200" both come out as "200", so callers need not care which
    // form the server chose. A fraction, a boolean or null has no text here and gives nullopt.
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
    return std::nullopt;
}

} // namespace

// Asks for the mission state and hands it on as a parsed record. OnResult gets nullopt when the
// request fails, when "happinessInfo" is absent and when it cannot be read.
void NetworkManager::ReqMirelHappiness(std::function<void(std::optional<RawGetMirelHappiness>)> OnResult) {
    // The success and failure handlers both need the callback, so it is moved into one shared
    // holder that lives as long as either handler does.
    auto once = std::make_shared<std::function<void(std::optional<RawGetMirelHappiness>)>>(std::move(OnResult));
    SendCommandShared(
        engine::DumpJson(Command("get_mirel_happiness", 0, CommonParams())),
        [once](const engine::HttpRequest& response, const std::string&, int) {
            std::optional<RawGetMirelHappiness> info;
            if (const std::optional<engine::Json> item = FirstListItem(response.Text());
                item && item->contains("happinessInfo")) {
                // A member that is present but malformed is logged and then treated like an absent
                // one, so the caller still gets its answer.
                engine::JsonResult<RawGetMirelHappiness> read =
                    engine::FromJsonValue<RawGetMirelHappiness>((*item)["happinessInfo"]);
                if (read.ok())
                    info = std::move(read).value();
                else
                    engine::Debug::LogWarning("[STM] get_mirel_happiness reply unreadable: " + read.error());
            }
            if (*once) (*once)(std::move(info));
        },
        [once](int) {
            engine::Debug::LogError(std::string(kMirelFailed));
            if (*once) (*once)(std::nullopt);
        },
        "");
}

// Starts the mission and passes on "happinessGids" as text, whether the server sent a string or an
// integer. A reply without it gives nullopt, the same answer as a failed request.
void NetworkManager::ReqMirelHappinessStart(std::function<void(std::optional<std::string>)> OnResult) {
    auto once = std::make_shared<std::function<void(std::optional<std::string>)>>(std::move(OnResult));
    SendCommandShared(
        engine::DumpJson(Command("set_mirel_happiness_start", 0, CommonParams())),
        [once](const engine::HttpRequest& response, const std::string&, int) {
            std::optional<std::string> gids;
            if (const std::optional<engine::Json> item = FirstListItem(response.Text());
                item && item->contains("happinessGids"))
                gids = MemberText((*item)["happinessGids"]);
            if (*once) (*once)(std::move(gids));
        },
        [once](int) {
            engine::Debug::LogError(std::string(kMirelFailed));
            if (*once) (*once)(std::nullopt);
        },
        "");
}

// Claims the mission reward. The transport succeeding is not enough: OnResult gets true only when
// the reply's own "code" reads as 200.
void NetworkManager::ReqSetMirelHappiness(std::function<void(bool)> OnResult) {
    auto once = std::make_shared<std::function<void(bool)>>(std::move(OnResult));
    SendCommandShared(
        engine::DumpJson(Command("set_mirel_happiness_reward", 0, CommonParams())),
        [once](const engine::HttpRequest& response, const std::string&, int) {
            bool ok = false;
            // MemberText first brings the code to text, so `200` and `"200"` both pass, while
            // `"500"`, a missing code or a non-list body leaves ok at false.
            if (const std::optional<engine::Json> item = FirstListItem(response.Text());
                item && item->contains("code"))
                if (const std::optional<std::string> code = MemberText((*item)["code"]))
                    ok = NumberText::ParseInt(*code, NumberText::kDigitsOnly) == 200;
            if (*once) (*once)(ok);
        },
        [once](int) {
            engine::Debug::LogError(std::string(kMirelFailed));
            if (*once) (*once)(false);
        },
        "");
}

// The pointer leads into the live game data, so a write through it changes what later reads see.
// It is null while there is no game data, which callers must test.
std::map<GameConstant::FlagType, int>* NetworkManager::dicFlag() const {
    UserGameDataContainer* data = GameDataManager::GameData();
    return data ? &data->dicFlag : nullptr;
}

bool NetworkManager::GetTutorialFlag(GameConstant::FlagType type, int& flag) const {
    // Cleared before any early return, so the caller never reads a stale value. The return value
    // tells a stored 0 from a flag that is missing.
    flag = 0;
    const std::map<GameConstant::FlagType, int>* flags = dicFlag();
    if (!flags) return false;
    const auto found = flags->find(type);
    if (found == flags->end()) return false;
    flag = found->second;
    return true;
}

bool NetworkManager::IsShowMirelDailyMissionTutorial() const {
    int flag = 0;
    // The result can be ignored: without game data or an entry, flag stays 0 and the comparison
    // below gives false.
    GetTutorialFlag(GameConstant::FlagType::MIREL_DAYLY_MISSION_TUTORIAL, flag);
    return flag == 1;
}

void NetworkManager::SetTutorialFlag(GameConstant::FlagType type, int flag) {
    std::map<GameConstant::FlagType, int>* flags = dicFlag();
    if (!flags) {
        engine::Debug::LogWarning("[Net] a tutorial flag is set before any game data; it is not kept");
        return;
    }
    (*flags)[type] = flag;
}

void NetworkManager::SendSetTutorialFlag(GameConstant::FlagType type, int flag,
                                         engine::HttpClient::Callback onRequestFinished) {
    engine::Json params = engine::Json::object();
    const LocalDataManager* local = LocalDataManager::Instance();
    params["hv_uid"] = local ? local->GetHVUID() : std::string(GameConstant::EMPTY_HV_UID);
    params["type"] = static_cast<int>(type);
    params["flag"] = flag;
    // The local copy changes before the request goes out, so GetTutorialFlag sees the new value at
    // once. A failed request does not undo it here.
    SetTutorialFlag(type, flag);
    RequestSend({{std::string(kCommandsField), engine::DumpJson(Command("set_tutorial", 0, std::move(params)))}},
                std::move(onRequestFinished));
}

void NetworkManager::SetShowMirelDailyMissionTutorial() {
    // The local mark is set first and does not depend on the server's answer; the request that
    // follows passes an empty callback.
    if (LocalDataManager* local = LocalDataManager::Instance()) local->SetDailyTutorial();
    SendSetTutorialFlag(GameConstant::FlagType::MIREL_DAYLY_MISSION_TUTORIAL, 1, {});
}
