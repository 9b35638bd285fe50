// The developer level capture's fetch of one level record: "get_data" on the developer server.
#include "server/NetworkManager.h"

#include <string>
#include <utility>

#include "engine/Debug.h"
#include "engine/Settings.h"
#include "server/CredentialPolicy.h"

namespace {

// "valid" false, as a JSON false or as the text the server's database writes.
bool MarkedInvalid(const engine::Json& item) {
    // A missing "valid" counts as valid, as does a number or null. As text, just the exact
    // lowercase "false" marks the item, so "False" does not.
    const auto valid = item.find("valid");
    if (valid == item.end()) return false;
    if (valid->is_boolean()) return !valid->get<bool>();
    return valid->is_string() && valid->get_ref<const std::string&>() == "false";
}

} // namespace

// Each path that ends the fetch calls done at most once, with nullopt for a failure and the record
// for success. An empty or unprotected address fails at once, so done can run before this method
// returns.
void NetworkManager::GetLevelDataDirect(int level, std::function<void(std::optional<GameInfo_Json>)> done) {
    const std::string url = engine::Settings::Get(kDevUrlSetting);
    // Holds its own copy of done, because both reply callbacks copy this lambda and can run after
    // the method has returned.
    const auto fail = [done](const std::string& why) {
        engine::Debug::Log("error");
        engine::Debug::LogWarning("[Capture] no level record: " + why);
        if (done) done(std::nullopt);
    };
    if (url.empty()) {
        fail("the developer server address is not set");
        return;
    }
    // Level records shape the board: they come over HTTPS, or from this machine.
    if (!CredentialPolicy::IsProtectedUrl(url)) {
        fail("the developer server address is not https");
        return;
    }
    engine::Json where = engine::Json::object();
    where["gid"] = level;
    engine::Json params = engine::Json::object();
    params["op"] = "select";
    params["from"] = "spec_game";
    params["where"] = std::move(where);
    ServerProxy::Create()->SendMessage(
        url, engine::DumpJson(Command("get_data", 0, std::move(params))), kLevelDataRetry, kLevelDataConnectTimeout,
        kLevelDataTimeout,
        [this, level, fail, done](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            std::optional<engine::Json> items = ReadReplyItems(response.Text(), cmd, retryCount);
            // The pointer leads into items, so items must stay alive and unchanged until the
            // record has been read from it.
            const engine::Json* first = items && items->is_array() ? ReplyItem(*items, 0) : nullptr;
            if (!first) {
                fail("the reply holds no list of results");
                return;
            }
            // Tested before "result" so that a level marked invalid is reported as absent from the
            // server, not as a reply without a record.
            if (MarkedInvalid(*first)) {
                fail("level " + std::to_string(level) + " is not on the server");
                return;
            }
            const auto result = first->find("result");
            if (result == first->end() || !result->is_object()) {
                fail("the reply carries no record");
                return;
            }
            engine::JsonResult<GameInfo_Json> read = engine::FromJsonValue<GameInfo_Json>(*result);
            if (!read.ok()) {
                fail("the record does not read: " + read.error());
                return;
            }
            GameInfo_Json record = std::move(read).value();
            // The level asked for overrides whatever gid the record carries, so the caller can
            // rely on the two matching.
            record.gid = level;
            if (done) done(std::move(record));
        },
        [fail](int code) { fail("the request failed (" + std::to_string(code) + ")"); }, "8888_GET_DATA");
}
