#pragma once
// From a posted "commands" field to the reply body: reads the envelope under the request caps,
// answers each command with its module's handler, each in one transaction of its own, and
// applies a state-changing command once per "request_id".
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gameserver/Command.h"
#include "gameserver/ServerConfig.h"
#include "gameserver/Store.h"

namespace gameserver {

class Dispatcher : public CommandTable {
public:
    // Brings the store's schema to the newest migration (throws StoreError on a newer database).
    Dispatcher(Store& store, const ServerConfig& config);

    // Takes the module's commands. A command named twice is a fault of the build: it throws.
    void Install(Module& module);
    void Add(std::string cmd, CommandSpec spec) override;
    bool Knows(std::string_view cmd) const;
    void OnLevelResult(LevelResultHook hook) override { levelResultHooks_.push_back(std::move(hook)); }
    void OnGameInit(GameInitHook hook) override { gameInitHooks_.push_back(std::move(hook)); }
    const std::vector<LevelResultHook>& LevelResultHooks() const { return levelResultHooks_; }
    const std::vector<GameInitHook>& GameInitHooks() const { return gameInitHooks_; }

    // The reply to one post: a JSON array of reply items in the order of the commands. A
    // field that holds no command at all answers an empty string and sets `badRequest`.
    std::string Answer(std::string_view commandsField, bool* badRequest = nullptr);
    engine::Json AnswerCommand(const Command& command);

    // A command inside another's transaction (CommandContext::Nested), under a savepoint.
    engine::Json ApplyNested(const Command& command, Transaction& tx, const std::string& accountId);

    // The request caps as the JSON reader takes them.
    engine::JsonBudget RequestBudget() const;

private:
    engine::Json Apply(const Command& command, const CommandSpec& spec);
    // Checks the request id, runs the handler and keeps its reply; throws Refusal to roll back.
    engine::Json Run(const Command& command, const CommandSpec& spec, Transaction& tx, const std::string& accountId);

    Store& store_;
    const ServerConfig& config_;
    std::map<std::string, CommandSpec, std::less<>> commands_;
    std::vector<LevelResultHook> levelResultHooks_;
    std::vector<GameInitHook> gameInitHooks_;
};

} // namespace gameserver
