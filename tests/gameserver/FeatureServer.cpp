/*
 * Runs the feature modules against an in-memory store and a clock that the test moves by hand.
 * Commands sent by a test go through the dispatcher as a client's would, while CountResult and
 * GameInit build a command context themselves and call the modules' publishing step directly. The
 * remaining helpers read or write account data behind the commands' back, each in a transaction of
 * its own. All of them share the one store, so a change made by one is seen by the next.
 */
#include "FeatureServer.h"

#include <cstdio>

#include "gameserver/Account.h"

namespace gameserver_testing {

// The header declares store_ and config_ before dispatcher_, so both exist when it is built. The
// clock reads now at every call and thus follows Advance; it captures this, so the object must
// stay where it is.
FeatureServer::FeatureServer() : dispatcher_(store_, config_) {
    config_.clock = [this] { return now; };
}

std::string FeatureServer::NewAccount(std::int64_t level, std::int64_t coins) {
    std::string id;
    store_.Run([&](gameserver::Transaction& tx) {
        id = gameserver::account::Create(tx, now);
        gameserver::account::Set(tx, id, "game_level", level);
        gameserver::account::Set(tx, id, "coin", coins);
    });
    return id;
}

engine::Json FeatureServer::Send(const std::string& cmd, const std::string& hvUid, engine::Json params) {
    // Parameters that are not an object, such as null, become an empty one, so that the caller's
    // id can be added. An empty hvUid sends the command without a caller.
    if (!params.is_object()) params = engine::Json::object();
    if (!hvUid.empty()) params["hv_uid"] = hvUid;
    gameserver::Command command;
    command.cmd = cmd;
    command.id = 0;
    command.params = std::move(params);
    return dispatcher_.AnswerCommand(command);
}

std::int64_t FeatureServer::Column(const std::string& hvUid, const std::string& column) {
    std::int64_t value = 0;
    store_.Run([&](gameserver::Transaction& tx) { value = gameserver::account::Get(tx, hvUid, column); });
    return value;
}

std::string FeatureServer::PublicId(const std::string& hvUid) {
    std::string id;
    store_.Run([&](gameserver::Transaction& tx) {
        // The account must exist, since the row is used without a check.
        id = tx.QueryOne("SELECT public_id FROM accounts WHERE hv_uid = ?", {hvUid})->Text(0);
    });
    return id;
}

void FeatureServer::SetColumn(const std::string& hvUid, const std::string& column, std::int64_t value) {
    store_.Run([&](gameserver::Transaction& tx) { gameserver::account::Set(tx, hvUid, column, value); });
}

std::int64_t FeatureServer::Items(const std::string& hvUid, std::int64_t iid) {
    std::int64_t value = 0;
    store_.Run([&](gameserver::Transaction& tx) { value = gameserver::account::ItemCount(tx, hvUid, iid); });
    return value;
}

void FeatureServer::CountResult(const std::string& hvUid, gameserver::LevelResult result, engine::Json params) {
    gameserver::Command command;
    command.cmd = "game_end";
    command.params = params.is_object() ? params : engine::Json::object();
    // Points into the local command, so it is set after the params are in place and holds for this
    // call alone. The result is taken by value, which leaves the caller's copy untouched.
    result.params = &command.params;
    store_.Run([&](gameserver::Transaction& tx) {
        gameserver::CommandContext context(command, tx, config_, now, hvUid, &dispatcher_);
        engine::Json reply = engine::Json::object();
        context.PublishLevelResult(result, reply);
    });
}

engine::Json FeatureServer::GameInit(const std::string& hvUid) {
    gameserver::Command command;
    command.cmd = "game_init_v2";
    engine::Json result = engine::Json::object();
    store_.Run([&](gameserver::Transaction& tx) {
        gameserver::CommandContext context(command, tx, config_, now, hvUid, &dispatcher_);
        context.PublishGameInit(result);
    });
    return result;
}

std::string RequestId() {
    static unsigned serial = 0;
    char text[33];
    // Thirty-two hex digits and the terminator fill the 33 characters. The counter is shared by
    // all servers in the process, so ids do not repeat between them.
    std::snprintf(text, sizeof text, "%032x", ++serial);
    return text;
}

} // namespace gameserver_testing
