/*
 * Turns the text of one post into reply items. Answer parses it and passes each command to
 * AnswerCommand, which finds the handler, lets Apply open a transaction and turns exceptions into
 * failed items. Run does the work that top-level and nested commands share: the repeat check, the
 * handler call and the storing of the reply. A refusal travels as an exception so that it passes
 * through the transaction or savepoint that has to undo its writes. No lock guards the command
 * table, so modules are installed before commands are answered.
 */
#include "gameserver/Dispatcher.h"

#include <stdexcept>

#include "engine/Debug.h"
#include "gameserver/Account.h"
#include "gameserver/Migrations.h"

namespace gameserver {
namespace {

constexpr std::string_view kRequestId = "request_id";

// Uppercase digits and dashes fail, so a UUID in its usual 36-character form is refused.
bool IsRequestId(const std::string& text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Absent, mistyped and empty text all come back as "", so callers need a single test.
std::string TextMember(const engine::Json& object, const char* key) {
    if (!object.is_object()) return {};
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// "success" first, then the command's "id", then the rest as the handler wrote it.
engine::Json Ordered(const engine::Json& item, const engine::Json& id) {
    engine::Json ordered = engine::Json::object();
    const auto success = item.find("success");
    // A missing or non-boolean "success" is answered as false.
    ordered["success"] = success != item.end() && success->is_boolean() && success->get<bool>();
    ordered["id"] = id;
    for (const auto& [key, value] : item.items())
        if (key != "success" && key != "id") ordered[key] = value;
    return ordered;
}

// An object without "success" counts as refused, so a handler that builds its own reply must set
// it or Run drops its writes.
bool Succeeded(const engine::Json& item) { return item.is_object() && item.value("success", false); }

} // namespace

// Migration runs here so that the tables are current before a handler can touch them. Store and
// config are held by reference and must outlive the dispatcher.
Dispatcher::Dispatcher(Store& store, const ServerConfig& config) : store_(store), config_(config) { Migrate(store_); }

void Dispatcher::Install(Module& module) { module.Register(*this); }

void Dispatcher::Add(std::string cmd, CommandSpec spec) {
    if (!spec.handler) throw std::logic_error("command \"" + cmd + "\" has no handler");
    // The name is copied into the map, not moved, because the error text still needs it. On a
    // duplicate, emplace leaves the first handler in place.
    if (!commands_.emplace(cmd, std::move(spec)).second)
        throw std::logic_error("command \"" + cmd + "\" is registered twice");
}

bool Dispatcher::Knows(std::string_view cmd) const { return commands_.find(cmd) != commands_.end(); }

engine::JsonBudget Dispatcher::RequestBudget() const {
    engine::JsonBudget budget = engine::JsonBudget::ForBytes(config_.maxBodyBytes);
    // The depth limit is set on its own, replacing the one that came with the byte-based budget.
    budget.maxDepth = config_.maxDepth;
    return budget;
}

std::string Dispatcher::Answer(std::string_view commandsField, bool* badRequest) {
    if (badRequest) *badRequest = false;
    engine::JsonResult<engine::Json> parsed = engine::ParseJson(commandsField, RequestBudget());
    const engine::Json& envelope = parsed.value();
    // The command cap turns down an oversized array whole, before any of its commands runs: with a
    // cap of 10, 11 elements apply nothing. An empty array is readable and answers an empty array.
    const bool readable = parsed.ok() && (envelope.is_object() || envelope.is_array()) &&
                          (envelope.is_object() || envelope.size() <= config_.maxCommands);
    if (!readable) {
        if (badRequest) *badRequest = true;
        return {};
    }

    const auto read = [](const engine::Json& element, Command& command) {
        if (!element.is_object()) return false;
        const auto cmd = element.find("cmd");
        if (cmd == element.end() || !cmd->is_string()) return false;
        command.cmd = cmd->get<std::string>();
        const auto id = element.find("id");
        command.id = id != element.end() && (id->is_number() || id->is_string()) ? *id : engine::Json(0);
        const auto params = element.find("params");
        // Params of another type become an empty object, so handlers and the request id check can
        // search them without testing the type.
        command.params = params != element.end() && params->is_object() ? *params : engine::Json::object();
        command.envelopeUid = TextMember(element, "hv_uid");
        return true;
    };

    engine::Json replies = engine::Json::array();
    const auto answer = [&](const engine::Json& element) {
        Command command;
        // A malformed element still gets a reply item, which keeps replies lined up with the
        // commands sent.
        if (!read(element, command)) {
            const auto id = element.is_object() ? element.find("id") : element.end();
            replies.push_back(
                Ordered(Fail("a command needs a \"cmd\" text"),
                        element.is_object() && id != element.end() && id->is_number() ? *id : engine::Json(0)));
            return;
        }
        replies.push_back(AnswerCommand(command));
    };
    if (envelope.is_object())
        answer(envelope);
    else
        for (const engine::Json& element : envelope) answer(element);
    return engine::DumpJson(replies);
}

engine::Json Dispatcher::AnswerCommand(const Command& command) {
    const auto found = commands_.find(command.cmd);
    if (found == commands_.end()) return Ordered(Fail("unknown command"), command.id);
    // Refusal is itself a std::exception, so it has to be caught first or its reply item would be
    // lost. For other errors the text goes to the log and the client only sees "server error".
    try {
        return Ordered(Apply(command, found->second), command.id);
    } catch (const Refusal& refusal) {
        return Ordered(refusal.item(), command.id);
    } catch (const std::exception& error) {
        engine::Debug::LogError("[GameServer] \"" + command.cmd + "\" failed: " + error.what());
        return Ordered(Fail("server error"), command.id);
    }
}

engine::Json Dispatcher::Apply(const Command& command, const CommandSpec& spec) {
    // The uid in the params wins over the one beside them. An id with no stored account reaches
    // the handler as "", the same as no id.
    std::string owner = TextMember(command.params, "hv_uid");
    if (owner.empty()) owner = command.envelopeUid;
    engine::Json reply;
    store_.Run(
        [&](Transaction& tx) { reply = Run(command, spec, tx, account::Exists(tx, owner) ? owner : std::string()); });
    return reply;
}

// Only a Refusal is absorbed here; other exceptions go on to the caller with the savepoint still
// open. The account is the one passed in, not a uid read from the nested params.
engine::Json Dispatcher::ApplyNested(const Command& command, Transaction& tx, const std::string& accountId) {
    const auto found = commands_.find(command.cmd);
    if (found == commands_.end()) return Ordered(Fail("unknown command"), command.id);
    tx.Execute("SAVEPOINT nested_command");
    try {
        engine::Json reply = Run(command, found->second, tx, accountId);
        tx.Execute("RELEASE SAVEPOINT nested_command");
        return reply;
    } catch (const Refusal& refusal) {
        tx.Execute("ROLLBACK TO SAVEPOINT nested_command");
        // Rolling back to a savepoint undoes its writes but keeps it on the stack, so it must be
        // released too.
        tx.Execute("RELEASE SAVEPOINT nested_command");
        return refusal.item();
    }
}

engine::Json Dispatcher::Run(const Command& command, const CommandSpec& spec, Transaction& tx,
                             const std::string& accountId) {
    std::string requestId;
    // The id is optional, and without one a repeated command is applied again. One that is present
    // but not text reads as "" and is refused.
    if (spec.changesState && command.params.contains(kRequestId)) {
        requestId = TextMember(command.params, kRequestId.data());
        if (!IsRequestId(requestId)) throw Refusal("request_id: expected 32 lowercase hex digits");
    }
    if (!requestId.empty()) {
        // A repeat: the reply it got the first time, and nothing applied again.
        if (const auto seen =
                tx.QueryOne("SELECT hv_uid, cmd, reply FROM applied_requests WHERE request_id = ?", {requestId})) {
            // Another account's id is refused; a caller without one yet (check_auth repeated) is not.
            if (seen->Text(1) != command.cmd || (!accountId.empty() && seen->Text(0) != accountId))
                throw Refusal("request_id: already used by another request");
            engine::JsonResult<engine::Json> stored = engine::ParseJson(seen->Text(2));
            // Running the handler again instead of throwing would apply the request twice.
            if (!stored.ok()) throw StoreError("a stored reply does not read: " + stored.error());
            // The stored reply is what the handler gave, before the command's "id" was added. A
            // request first sent with id 3 and repeated with id 7 gets the same result under id 7.
            return std::move(stored).value();
        }
    }
    CommandContext context(command, tx, config_, config_.Now(), accountId, this);
    engine::Json reply = spec.handler(context);
    if (!reply.is_object()) reply = Ok(std::move(reply));
    if (!Succeeded(reply)) throw Refusal("refused", reply); // nothing of a refusal is kept
    // The row is written in the handler's own transaction, so the changes and the record of them
    // are kept or lost together. The account is read from the context because the handler may have
    // set it. Refusals leave no row, so the same request id can be tried again.
    if (!requestId.empty())
        tx.Execute("INSERT INTO applied_requests (request_id, hv_uid, cmd, reply, applied_at) VALUES (?, ?, ?, ?, ?)",
                   {requestId, context.accountId(), command.cmd, engine::DumpJson(reply), context.now});
    return reply;
}

} // namespace gameserver
