#pragma once
// What a module's handler sees and answers.
//
// A handler answers one command with its reply item: Ok(result) for {"success": true,
// "result": ...}, Fail(message) for a refusal, or an object of its own that holds "success"
// (for replies whose keys sit beside "result"). The dispatcher adds the command's "id".
// A handler that refuses throws Refusal (or returns a failed item): everything it wrote in
// the transaction is rolled back.
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/Json.h"
#include "gameserver/Store.h"

namespace gameserver {

struct ServerConfig;
class Dispatcher;

// One command of an envelope.
struct Command {
    std::string cmd;
    engine::Json id;         // answered back as it came (the client sends integers)
    engine::Json params;     // an object (an absent one reads as empty)
    std::string envelopeUid; // the command's own "hv_uid" beside "params", when it carries one
};

// A refused command: the reply item to answer instead (a Fail item unless given).
class Refusal : public std::runtime_error {
public:
    explicit Refusal(std::string_view message);
    Refusal(std::string_view message, engine::Json item);
    const engine::Json& item() const { return item_; }

private:
    engine::Json item_;
};

engine::Json Ok(engine::Json result = nullptr);
engine::Json Fail(std::string_view message);

class CommandContext;

// A level result as the play module applied it, for the families that grow from results
// (quests, the daily mission, the league, the streak...).
struct LevelResult {
    std::int64_t gid = 0;
    bool success = false;
    bool treasure = false; // a treasure-map level ("game_end_tbox")
    bool crystal = false;
    std::int64_t score = 0;
    std::int64_t trophies = 0;            // 0 none, 1 bronze .. 3 gold, 4 crystal
    bool frontier = false;                // played at the level reached before this result
    const engine::Json* params = nullptr; // the command's params as sent ("quest", "moves", ...)
};
// Runs inside the result's transaction; may add keys to the "game_end" reply item.
using LevelResultHook = std::function<void(CommandContext&, const LevelResult&, engine::Json& reply)>;
// Adds a family's keys to the "game_init_v2" result (the account is c.accountId(), maybe "").
using GameInitHook = std::function<void(CommandContext&, engine::Json& result)>;

class CommandContext {
public:
    CommandContext(const Command& command, Transaction& transaction, const ServerConfig& config, std::int64_t now,
                   std::string accountId, Dispatcher* dispatcher = nullptr);

    const Command& command;
    Transaction& tx;
    const ServerConfig& config;
    const std::int64_t now; // seconds since 1970, from the server's clock

    // The caller's account ("hv_uid" of the params, else of the command), or "" without one.
    const std::string& accountId() const { return accountId_; }
    // The account, or a Refusal "no account".
    const std::string& RequireAccount() const;
    void SetAccount(std::string id) { accountId_ = std::move(id); } // check_auth makes one

    // Params, checked: a missing or mistyped one is a Refusal naming it. Integers also come as
    // numeric strings ("42"), as the client writes some of them.
    bool Has(std::string_view key) const;
    std::int64_t Int(std::string_view key) const;
    std::int64_t Int(std::string_view key, std::int64_t min, std::int64_t max) const; // in [min, max]
    std::optional<std::int64_t> OptionalInt(std::string_view key) const;
    std::string Text(std::string_view key, std::size_t maxLength = 4096) const;
    std::string OptionalText(std::string_view key, std::size_t maxLength = 4096) const; // "" when absent
    const engine::Json& Value(std::string_view key) const;                              // null when absent

    // Another command applied inside this one's transaction, as the offline replay does with
    // each queued entry: once per its own "request_id", and rolled back alone when refused.
    // Answers its reply item.
    engine::Json Nested(const std::string& cmd, const engine::Json& params);
    // Hands a level result to every family that listens (the play module calls it).
    void PublishLevelResult(const LevelResult& result, engine::Json& reply);
    void PublishGameInit(engine::Json& result);

private:
    const engine::Json* Find(std::string_view key) const;
    std::string accountId_;
    Dispatcher* dispatcher_;
};

using CommandHandler = std::function<engine::Json(CommandContext&)>;

struct CommandSpec {
    CommandHandler handler;
    // State-changing commands are applied once per "request_id"; reads answer afresh each time.
    bool changesState = true;
};

// Where modules put their commands.
class CommandTable {
public:
    virtual ~CommandTable() = default;
    virtual void Add(std::string cmd, CommandSpec spec) = 0;
    void Change(std::string cmd, CommandHandler handler) { Add(std::move(cmd), {std::move(handler), true}); }
    void Read(std::string cmd, CommandHandler handler) { Add(std::move(cmd), {std::move(handler), false}); }

    virtual void OnLevelResult(LevelResultHook hook) = 0;
    virtual void OnGameInit(GameInitHook hook) = 0;
};

// One command family: its tables and its commands.
class Module {
public:
    virtual ~Module() = default;
    virtual std::string_view Name() const = 0;
    virtual void Register(CommandTable& table) = 0;
};

} // namespace gameserver
