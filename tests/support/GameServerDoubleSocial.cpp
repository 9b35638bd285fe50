// The double's inbox: "message_get", "message_receipt" and "social_life".
#include <algorithm>
#include <string>

#include "support/GameServerDouble.h"

namespace testing_support {

// Replaces the whole inbox; earlier messages are not kept.
void GameServerDouble::SetInbox(std::vector<engine::Json> messages) {
    std::lock_guard lock(mutex_);
    inbox_ = std::move(messages);
}

// The sender is derived from mid, so mid 7 gives "s7". fname is copied rather than moved because
// it fills both name fields.
engine::Json GameServerDouble::InboxMessage(int mid, int form, std::string fb_uid, std::string fname, int type) {
    return {{"mid", mid},
            {"message_type", type},
            {"message_form", form},
            {"sender", "s" + std::to_string(mid)},
            {"fb_uid", std::move(fb_uid)},
            {"name", fname},
            {"fname", fname},
            {"sender_cid", ""},
            {"sender_c_name", ""},
            {"sender_c_emblem", ""},
            {"reg_date", "2026-12-01 10:00:00"}};
}

// Returns a copy taken under the lock, so the caller can read it while requests still arrive.
std::vector<int> GameServerDouble::Receipts() const {
    std::lock_guard lock(mutex_);
    return receipts_;
}

std::vector<std::string> GameServerDouble::LivesSent() const {
    std::lock_guard lock(mutex_);
    return livesSent_;
}

void GameServerDouble::InstallSocialCommands() {
    // Handlers run with the lock held.
    handlers_["message_get"] = [this](const Command&, Account*) { return engine::Json(inbox_); };
    handlers_["message_receipt"] = [this](const Command& command, Account*) {
        const int mid = command.params.is_object() ? command.params.value("mid", 0) : 0;
        // Recorded before the inbox is searched, so a receipt for an unknown or already removed
        // mid still shows up in Receipts.
        receipts_.push_back(mid);
        // Removes every message with this mid, not just the first. A receipt without a mid counts
        // as 0 and matches messages that have none.
        std::erase_if(inbox_, [mid](const engine::Json& m) { return m.value("mid", 0) == mid; });
        return engine::Json();
    };
    handlers_["social_life"] = [this](const Command& command, Account*) {
        // A request without a recipient adds an empty string, so the list length still equals the
        // number of commands handled.
        livesSent_.push_back(command.params.is_object() ? command.params.value("to", std::string()) : std::string());
        return engine::Json();
    };
}

} // namespace testing_support
