// The double's developer server for the level capture: "get_data" of one level record.
#include <mutex>
#include <string>

#include "core/GameDataManager.h"
#include "support/GameServerDouble.h"

namespace testing_support {
namespace {

// The gid of the one query the capture makes; none for any other shape.
std::optional<int> SelectedLevel(const engine::Json& params) {
    // The query must match exactly: a select from spec_game whose where object holds an integer
    // gid and nothing else. A gid sent as text, or a second condition beside it, gives no level.
    if (!params.is_object() || params.value("op", "") != "select" || params.value("from", "") != "spec_game")
        return std::nullopt;
    const auto where = params.find("where");
    if (where == params.end() || !where->is_object() || where->size() != 1) return std::nullopt;
    const auto gid = where->find("gid");
    if (gid == where->end() || !gid->is_number_integer()) return std::nullopt;
    return gid->get<int>();
}

} // namespace

void GameServerDouble::InstallCaptureCommands() {
    handlers_["get_data"] = [this](const Command& command, Account*) -> engine::Json {
        const std::optional<int> gid = SelectedLevel(command.params);
        if (!gid) return Fail("unknown query");
        // Noted before the lookup, so a request for a level that was not served still counts; a
        // malformed query does not.
        levelDataRequests_.push_back(*gid);
        const auto record = captureLevels_.find(*gid);
        // An unserved level is still a successful reply; the text "false" in "valid" marks the
        // miss.
        if (record == captureLevels_.end()) return {{"success", true}, {"valid", "false"}};
        return {{"success", true}, {"valid", "true"}, {"result", record->second}};
    };
}

void GameServerDouble::ServeLevelRecord(int gid, const GameInfo_Json& record) {
    engine::Json written = engine::ToJsonValue(record);
    // The gid given here replaces the record's own, so a record can be served under another
    // number.
    written["gid"] = gid;
    std::lock_guard lock(mutex_);
    captureLevels_[gid] = std::move(written);
}

void GameServerDouble::ServeBuiltInLevel(int gid, int builtIn) {
    GameDataManager::EnsureLevelData();
    const GameLevelDataContainer* levels = GameDataManager::LevelData();
    // builtIn counts from 1: with three levels, 3 reads index 2, while 0 or 4 leaves the served
    // records unchanged.
    if (!levels || builtIn < 1 || static_cast<std::size_t>(builtIn) > levels->gameRankList.size()) return;
    ServeLevelRecord(gid, levels->gameRankList[static_cast<std::size_t>(builtIn - 1)]);
}

std::vector<int> GameServerDouble::LevelDataRequests() const {
    std::lock_guard lock(mutex_);
    return levelDataRequests_;
}

} // namespace testing_support
