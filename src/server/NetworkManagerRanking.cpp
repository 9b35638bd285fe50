// The world rankings of the server facade: "get_world_rank" per rank key and its reader.
#include <string>

#include "core/GameConstant.h"
#include "core/LocalDataManager.h"
#include "core/NumberText.h"
#include "engine/Debug.h"
#include "engine/Json.h"
#include "server/NetworkManager.h"

// Sends a single command and answers through one of the two callbacks, either of which may be
// empty. The key is copied into the reply handler because the reader needs it again to decide
// whether champion data applies.
void NetworkManager::GetWorldRanking(std::string rankKey, WorldRankSuccess OnSuccessed, std::function<void()> OnFailed) {
    engine::Json params = engine::Json::object();
    const LocalDataManager* local = LocalDataManager::Instance();
    const std::string stored = local ? local->GetHVUID() : std::string(GameConstant::EMPTY_HV_UID);
    // With either of these two stored values the ranking is requested without the device and
    // player members, so the params hold only "rank_key".
    if (stored != "none" && stored != "off") AddDeviceAndVersionAndHVUID(params);
    params["rank_key"] = rankKey;
    SendCommand(
        engine::DumpJson(Command("get_world_rank", 0, params)),
        [this, rankKey, OnSuccessed, OnFailed](const engine::HttpRequest& response, const std::string& cmd,
                                               int retryCount) {
            const std::optional<WorldRankReply> reply = ReadWorldRank(response.Text(), rankKey, cmd, retryCount);
            // Covers an unreadable body as well as a readable list without a top table; the caller
            // hears the same failure for both.
            if (!reply) {
                if (OnFailed) OnFailed();
                return;
            }
            if (OnSuccessed) OnSuccessed(reply->top, reply->champion, reply->myRank);
        },
        [this, OnFailed](int) {
            ShowLoadingAnimation(false, false);
            if (OnFailed) OnFailed();
        },
        "get_world_rank");
}

// The level key is the one for which ReadWorldRank also fills the champion part; for the other two
// keys it stays at its default.
void NetworkManager::GetWorldRankByLevel(WorldRankSuccess OnSuccessed, std::function<void()> OnFailed) {
    GetWorldRanking(std::string(kWorldRankLevel), std::move(OnSuccessed), std::move(OnFailed));
}
void NetworkManager::GetWorldRankByGoldTrophy(WorldRankSuccess OnSuccessed, std::function<void()> OnFailed) {
    GetWorldRanking(std::string(kWorldRankGold), std::move(OnSuccessed), std::move(OnFailed));
}
void NetworkManager::GetWorldRankByCrystalTrophy(WorldRankSuccess OnSuccessed, std::function<void()> OnFailed) {
    GetWorldRanking(std::string(kWorldRankCrystal), std::move(OnSuccessed), std::move(OnFailed));
}

// Items are searched by member name, not by position or "id", so the three parts may be spread
// over several items in any order. If a name occurs twice, the later value wins. Only a body that
// is not a list is reported as a list error.
std::optional<WorldRankReply> NetworkManager::ReadWorldRank(std::string_view body, std::string_view rankKey,
                                                            const std::string& cmd, int retryCount) {
    WorldRankReply reply;
    engine::JsonResult<engine::Json> parsed = engine::ParseJson(body);
    if (!parsed.ok() || !parsed.value().is_array()) {
        SendJsonListError(cmd, retryCount);
        return std::nullopt;
    }
    for (const engine::Json& item : parsed.value()) {
        // An entry that is not an object is passed over, so one odd item does not cost the whole
        // ranking.
        if (!item.is_object()) continue;
        for (const auto& [key, value] : item.items()) {
            if (key == "rank_top_100") {
                reply.top = engine::DumpJson(value);
            } else if (key == "rank_my") {
                // A number's printed form; a string keeps its quotes and so is no number.
                const std::optional<int> rank =
                    NumberText::ParseInt(engine::DumpJson(value), NumberText::kDigitsOnly);
                // A printed 57 gives 57, while 4200 or a value that does not parse gives 999.
                reply.myRank = rank && *rank <= 1000 ? *rank : 999;
            } else if (key == "rank_champ_point" && rankKey == kWorldRankLevel) {
                reply.champion = engine::DumpJson(value);
            }
        }
    }
    // Any JSON value prints as at least some text, even null, so an empty string here means that
    // "rank_top_100" never came.
    if (reply.top.empty()) return std::nullopt;
    return reply;
}
