#include "support/GameServerDouble.h"

#include <cstdint>
#include <cstdio>
#include <random>
#include <utility>

namespace testing_support {
namespace {

bool IsNoAccount(const std::string& id) { return id.empty() || id == "none" || id == "off"; }

std::string TextOf(const engine::Json& params, const char* key) {
    if (!params.is_object()) return {};
    const auto found = params.find(key);
    return found != params.end() && found->is_string() ? found->get<std::string>() : std::string();
}

} // namespace

GameServerDouble::GameServerDouble() { InstallProtocol(); }

GameServerDouble::~GameServerDouble() { Stop(); }

bool GameServerDouble::Start() {
    server_.On("POST", std::string(kPath), [this](const Received& request) { return Serve(request); });
    return server_.Start();
}

void GameServerDouble::Stop() { server_.Stop(); }

std::string GameServerDouble::Url() const { return server_.Url(kPath); }

void GameServerDouble::QueueRaw(Reply reply) { QueueRaw(std::move(reply), 1); }

void GameServerDouble::QueueRaw(Reply reply, int times) {
    std::lock_guard lock(mutex_);
    for (int i = 0; i < times; ++i) script_.push_back(Step{reply, {}});
}

void GameServerDouble::QueueDelay(std::chrono::milliseconds delay, int times) {
    std::lock_guard lock(mutex_);
    for (int i = 0; i < times; ++i) script_.push_back(Step{std::nullopt, delay});
}

void GameServerDouble::AnswerUnsuccessful(std::string cmd) {
    std::lock_guard lock(mutex_);
    unsuccessful_.insert(std::move(cmd));
}

void GameServerDouble::Handle(std::string cmd, Handler handler) {
    std::lock_guard lock(mutex_);
    handlers_[std::move(cmd)] = std::move(handler);
}

engine::Json GameServerDouble::Fail(std::string_view message) {
    engine::Json item = engine::Json::object();
    item["success"] = false;
    item["message"] = std::string(message);
    return item;
}

std::string GameServerDouble::NewAccountId() {
    std::random_device device;
    std::uint64_t halves[2] = {0, 0};
    for (std::uint64_t& half : halves)
        half = (static_cast<std::uint64_t>(device()) << 32) ^ static_cast<std::uint64_t>(device());
    char text[33];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(halves[0]),
                  static_cast<unsigned long long>(halves[1]));
    return text;
}

std::string GameServerDouble::CreateAccount() {
    std::lock_guard lock(mutex_);
    std::string id = NewAccountId();
    accounts_[id].hv_uid = id;
    return id;
}

std::optional<GameServerDouble::Account> GameServerDouble::AccountOf(const std::string& hv_uid) const {
    std::lock_guard lock(mutex_);
    const auto found = accounts_.find(hv_uid);
    if (found == accounts_.end()) return std::nullopt;
    return found->second;
}

void GameServerDouble::EditAccount(const std::string& hv_uid, const std::function<void(Account&)>& edit) {
    std::lock_guard lock(mutex_);
    const auto found = accounts_.find(hv_uid);
    if (found != accounts_.end()) edit(found->second);
}

std::size_t GameServerDouble::PostCount() const {
    std::lock_guard lock(mutex_);
    return posts_;
}

std::vector<std::vector<GameServerDouble::Command>> GameServerDouble::Envelopes() const {
    std::lock_guard lock(mutex_);
    return envelopes_;
}

std::vector<std::string> GameServerDouble::CommandNames() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const auto& envelope : envelopes_)
        for (const Command& command : envelope) names.push_back(command.cmd);
    return names;
}

Reply GameServerDouble::Serve(const Received& request) {
    std::lock_guard lock(mutex_);
    ++posts_;
    Step step;
    if (!script_.empty()) {
        step = std::move(script_.front());
        script_.pop_front();
    }

    // Recorded whatever the answer, so tests can count what reached the server.
    std::vector<Command> commands;
    engine::JsonResult<engine::Json> parsed = engine::ParseJson(request.Field("commands"));
    bool readable = parsed.ok() && (parsed.value().is_object() || parsed.value().is_array());
    if (readable) {
        const engine::Json& value = parsed.value();
        const auto take = [&commands, &readable](const engine::Json& element) {
            if (!element.is_object() || !element.contains("cmd") || !element["cmd"].is_string()) {
                readable = false;
                return;
            }
            Command command;
            command.cmd = element["cmd"].get<std::string>();
            const auto id = element.find("id");
            command.id = id != element.end() && id->is_number_integer() ? id->get<int>() : 0;
            const auto params = element.find("params");
            command.params = params != element.end() ? *params : engine::Json();
            commands.push_back(std::move(command));
        };
        if (value.is_object())
            take(value);
        else
            for (const engine::Json& element : value) take(element);
    }
    if (readable) envelopes_.push_back(commands);

    if (step.raw) return *step.raw;
    if (!readable) return Reply::Status(400, "commands must hold one command or an array of commands");

    engine::Json results = engine::Json::array();
    for (const Command& command : commands) results.push_back(Answer(command));
    Reply reply = Reply::Json(engine::DumpJson(results));
    reply.delay = step.delay;
    return reply;
}

engine::Json GameServerDouble::Answer(const Command& command) {
    engine::Json item;
    if (unsuccessful_.count(command.cmd)) {
        item = Fail("scripted failure");
    } else if (const auto handler = handlers_.find(command.cmd); handler == handlers_.end()) {
        item = Fail("unknown command");
    } else {
        const auto account = accounts_.find(TextOf(command.params, "hv_uid"));
        engine::Json answer = handler->second(command, account == accounts_.end() ? nullptr : &account->second);
        if (answer.is_object() && answer.contains("success")) {
            item = std::move(answer);
        } else {
            item = engine::Json::object();
            item["success"] = true;
            if (!answer.is_null()) item["result"] = std::move(answer);
        }
    }
    engine::Json ordered = engine::Json::object();
    ordered["success"] = item.value("success", false);
    ordered["id"] = command.id;
    for (auto& [key, value] : item.items())
        if (key != "success" && key != "id") ordered[key] = value;
    return ordered;
}

void GameServerDouble::InstallProtocol() {
    // Authentication: a known id is kept, anything else gets a new account.
    handlers_["check_auth"] = [this](const Command& command, Account* account) {
        std::string id;
        std::string exist = "1";
        if (account) {
            id = account->hv_uid;
        } else {
            id = NewAccountId();
            accounts_[id].hv_uid = id;
            accounts_[id].fb_uid = TextOf(command.params, "fb_uid");
            exist = IsNoAccount(TextOf(command.params, "hv_uid")) ? "0" : "1";
        }
        engine::Json item = engine::Json::object();
        item["success"] = true;
        item["valid"] = true;
        item["user_group"] = "a";
        item["result"] = {{"exist", exist}, {"hv_uid", id}};
        return item;
    };
    handlers_["user_info"] = [](const Command&, Account* account) -> engine::Json {
        if (!account) return Fail("no account");
        engine::Json result = engine::Json::object();
        result["hv_uid"] = account->hv_uid;
        result["fb_uid"] = account->fb_uid;
        result["game_level"] = std::to_string(account->game_level);
        result["star_point"] = std::to_string(account->star_point);
        result["coin"] = std::to_string(account->coin);
        return result;
    };
    handlers_["user_item"] = [](const Command&, Account* account) -> engine::Json {
        if (!account) return Fail("no account");
        engine::Json rows = engine::Json::array();
        for (const auto& [iid, count] : account->items)
            rows.push_back({{"iid", std::to_string(iid)}, {"item_cnt", std::to_string(count)}});
        return rows;
    };
    const Handler counted = [](const Command&, Account*) { return engine::Json(); };
    handlers_["appevent"] = counted;
    handlers_["appevent_server"] = counted;
}

} // namespace testing_support
