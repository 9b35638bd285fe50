/*
 * Supplies what a command handler works with: reply objects, typed access to request parameters,
 * and the way to hooks and nested commands. The parameter readers all go through Find and throw a
 * Refusal naming the key when a value is missing or unusable, so handlers can read values without
 * checking each one. Hooks and nested commands run on the handler's own context or transaction,
 * which makes their writes part of the same unit of work.
 */
#include "gameserver/Command.h"

#include <charconv>
#include <limits>

#include "gameserver/Dispatcher.h"

namespace gameserver {

// A refusal by message alone carries the standard failure reply; the other constructor lets a
// handler supply its own reply object.
Refusal::Refusal(std::string_view message) : Refusal(message, Fail(message)) {}

Refusal::Refusal(std::string_view message, engine::Json item)
    : std::runtime_error(std::string(message)), item_(std::move(item)) {}

engine::Json Ok(engine::Json result) {
    engine::Json item = engine::Json::object();
    item["success"] = true;
    // A null result is left out altogether, so the client sees a reply with no "result" key
    // instead of a null one.
    if (!result.is_null()) item["result"] = std::move(result);
    return item;
}

engine::Json Fail(std::string_view message) {
    engine::Json item = engine::Json::object();
    item["success"] = false;
    item["message"] = std::string(message);
    return item;
}

CommandContext::CommandContext(const Command& command_, Transaction& transaction, const ServerConfig& config_,
                               std::int64_t now_, std::string accountId, Dispatcher* dispatcher)
    : command(command_), tx(transaction), config(config_), now(now_), accountId_(std::move(accountId)),
      dispatcher_(dispatcher) {}

void CommandContext::PublishLevelResult(const LevelResult& result, engine::Json& reply) {
    // Hooks run in the order the dispatcher lists them and may add to the reply. An exception from
    // one stops the rest and reaches the handler. Without a dispatcher nothing happens.
    if (dispatcher_)
        for (const LevelResultHook& hook : dispatcher_->LevelResultHooks()) hook(*this, result, reply);
}

void CommandContext::PublishGameInit(engine::Json& result) {
    if (dispatcher_)
        for (const GameInitHook& hook : dispatcher_->GameInitHooks()) hook(*this, result);
}

engine::Json CommandContext::Nested(const std::string& cmd, const engine::Json& params) {
    // Unlike the hooks, a nested command cannot be skipped quietly, because the caller needs its
    // reply.
    if (!dispatcher_) throw StoreError("no dispatcher for a nested command");
    Command nested;
    nested.cmd = cmd;
    nested.params = params.is_object() ? params : engine::Json::object();
    nested.envelopeUid = accountId_;
    // Runs in the caller's transaction and as the caller's account, whatever the parameters say.
    return dispatcher_->ApplyNested(nested, tx, accountId_);
}

const std::string& CommandContext::RequireAccount() const {
    if (accountId_.empty()) throw Refusal("no account");
    return accountId_;
}

const engine::Json* CommandContext::Find(std::string_view key) const {
    if (!command.params.is_object()) return nullptr;
    const auto found = command.params.find(key);
    // An explicit JSON null counts as absent, so Has, the optional readers and the required ones
    // all treat the two alike.
    if (found == command.params.end() || found->is_null()) return nullptr;
    return &*found;
}

bool CommandContext::Has(std::string_view key) const { return Find(key) != nullptr; }

const engine::Json& CommandContext::Value(std::string_view key) const {
    // Static because a reference is returned: it has to outlive the call when the key is absent.
    static const engine::Json kNull;
    const engine::Json* value = Find(key);
    return value ? *value : kNull;
}

// Takes an integer in three forms: 12, 12.0 and "12" all give 12. An absent key gives no value,
// but one that is present and unusable, such as 12.5 or "12a", is refused and not treated as
// absent.
std::optional<std::int64_t> CommandContext::OptionalInt(std::string_view key) const {
    const engine::Json* value = Find(key);
    if (!value) return std::nullopt;
    if (value->is_number_integer()) {
        // Values above the signed maximum are stored as unsigned and would turn negative in the
        // conversion below.
        if (value->is_number_unsigned() && value->get<std::uint64_t>() > std::numeric_limits<std::int64_t>::max())
            throw Refusal(std::string(key) + ": out of range");
        return value->get<std::int64_t>();
    }
    if (value->is_number_float()) {
        const double number = value->get<double>();
        // Only whole numbers pass: 12.5 truncates to 12, differs from the original and falls
        // through to the refusal. The bound of 9e15 stays just under 2^53, where doubles still
        // hold every integer exactly.
        if (number == static_cast<double>(static_cast<std::int64_t>(number)) && number > -9e15 && number < 9e15)
            return static_cast<std::int64_t>(number);
    }
    if (value->is_string()) {
        const std::string& text = value->get_ref<const std::string&>();
        std::int64_t number = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        // The parse must use up the whole text. "12a" stops at the "a" and is refused, as are a
        // leading space or plus sign.
        if (error == std::errc() && end == text.data() + text.size() && !text.empty()) return number;
    }
    throw Refusal(std::string(key) + ": expected an integer");
}

std::int64_t CommandContext::Int(std::string_view key) const {
    const std::optional<std::int64_t> value = OptionalInt(key);
    if (!value) throw Refusal(std::string(key) + ": missing");
    return *value;
}

std::int64_t CommandContext::Int(std::string_view key, std::int64_t min, std::int64_t max) const {
    const std::int64_t value = Int(key);
    // Both ends are allowed: with 1 and 5, the values 1 and 5 pass while 0 and 6 are refused.
    if (value < min || value > max) throw Refusal(std::string(key) + ": out of range");
    return value;
}

std::string CommandContext::OptionalText(std::string_view key, std::size_t maxLength) const {
    const engine::Json* value = Find(key);
    if (!value) return {};
    // Ids may arrive as bare numbers, so 42 is read as "42".
    if (value->is_number_integer()) return std::to_string(value->get<std::int64_t>());
    if (!value->is_string()) throw Refusal(std::string(key) + ": expected text");
    const std::string& text = value->get_ref<const std::string&>();
    // The length counts bytes, not characters, and text over the limit is refused, never cut
    // short.
    if (text.size() > maxLength) throw Refusal(std::string(key) + ": too long");
    return text;
}

std::string CommandContext::Text(std::string_view key, std::size_t maxLength) const {
    // Only absence is refused here; an empty string that was sent passes, so a handler that needs
    // content must check for it.
    if (!Find(key)) throw Refusal(std::string(key) + ": missing");
    return OptionalText(key, maxLength);
}

} // namespace gameserver
