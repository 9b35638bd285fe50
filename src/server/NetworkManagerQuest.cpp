// The quest board's commands: claim (plain or doubled), cancel, a new quest for an
// advertisement, the extra box, and the developer's test command. Each posts one batch whose
// reply items are read by position; the quest state in them goes through
// ParseGameResultForQuest, the same reader the level result uses.
#include <string>
#include <utility>

#include "core/Version_PL.h"
#include "engine/Debug.h"
#include "engine/HttpRedaction.h"
#include "server/NetworkManager.h"
#include "server/NetworkManagerShared.h"

namespace {

using facade::ItemAt;

// Selects how ApplyItem reads the reply: the same position means something different from one
// command to another, so a new kind needs its own case there as well as its own batch.
enum class QuestCommand { AdView, Claim, Cancel, ExtraClaim, Test };

void ApplyQuestState(NetworkManager& network, const engine::Json& item) {
    // The quest keys stand at the item's top level, beside "result".
    network.ParseGameResultForQuest(engine::DumpJson(item));
}

// The position is the index of the command in the batch that the sending method built. This switch
// and those batches must therefore change together: in a claim, position 1 is "user_info" and 2 is
// "quest_process", while in an extra claim they are "user_info" and "user_item".
void ApplyItem(NetworkManager& network, QuestCommand kind, int position, const engine::Json& item) {
    // ItemAt has already confirmed that "result" exists, which this read through a const item
    // relies on.
    const engine::Json& result = item["result"];
    switch (kind) {
    case QuestCommand::AdView:
    case QuestCommand::Cancel:
    case QuestCommand::Test:
        if (position == 1) ApplyQuestState(network, item);
        return;
    // Position 0, the claim itself, and position 3, the advertisement note of a doubled claim, are
    // not read; the effect of the claim shows in the refreshed records.
    case QuestCommand::Claim:
        if (position == 1) network.SetUserInfo(result);   // brings the rewarded coins and medals
        else if (position == 2) ApplyQuestState(network, item);
        return;
    case QuestCommand::ExtraClaim:
        if (position == 0) {
            engine::JsonResult<ExtraQuestResult_Json> read = engine::FromJsonValue<ExtraQuestResult_Json>(result);
            // The stored reward is replaced only by a fully readable one; otherwise the earlier
            // value stays and the items after this one are still applied.
            if (read.ok())
                network.extraQuestreward = std::move(read).value();
            else
                engine::Debug::LogWarning("[NetworkManager] quest_extra_claim result is not readable: " + read.error());
        } else if (position == 1) {
            network.SetUserInfo(result);
        } else if (position == 2) {
            network.UserItemHandler(result);
        } else if (position == 3) {
            ApplyQuestState(network, item);
        }
        return;
    }
}

void OnQuestReply(NetworkManager& network, QuestCommand kind, const engine::HttpRequest& response,
                  const std::string& cmd, int retryCount) {
    // An unreadable body leaves the quest state as it was; the completion still runs.
    if (std::optional<engine::Json> list = network.ReadReplyItems(response.Text(), cmd, retryCount)) {
        // Items are applied in reply order, so the user record is renewed before the quest state
        // is read. An item that fails the checks is skipped alone, without dropping the rest.
        for (std::size_t position = 0; position < list->size(); ++position) {
            const engine::Json* item = NetworkManager::ReplyItem(*list, position);
            const int at = static_cast<int>(position);
            if (item && ItemAt(*item, at)) ApplyItem(network, kind, at, *item);
        }
    }
    if (kind == QuestCommand::Cancel || kind == QuestCommand::Test)
        engine::Debug::Log("[NetworkManager] " + cmd + " reply : " + engine::HttpRedaction::JsonText(response.Text()));
    // The display goes first: the completion may send the next quest command (a rebuild that
    // finds the extra box claimable), whose display must stay up.
    network.ShowLoadingAnimation(false, false);
    // Both callback slots are emptied before the completion runs. Clearing this one afterwards
    // would erase the failure callback of a command that the completion has just sent.
    network.QuestFailedDelegate = nullptr;
    // The exchange empties the slot before the call, so the completion can store a new one for its
    // own command. An empty slot is passed over.
    if (std::function<void()> action = std::exchange(network.QuestActionDelegate, nullptr)) action();
}

// The mirror of OnQuestReply for a request that got no usable answer: no quest state changes, and
// the failure callback runs in place of the completion.
void OnQuestFailed(NetworkManager& network) {
    engine::Debug::LogWarning("error");
    network.ShowLoadingAnimation(false, false);
    // A completion left stored would be run by the next quest reply, whatever command that is.
    network.QuestActionDelegate = nullptr;
    if (std::function<void()> failed = std::exchange(network.QuestFailedDelegate, nullptr)) failed();
}

// Raises the wait display that both endings take down again. The callbacks hold the manager by
// reference, so it must outlive the request.
void PostQuestBatch(NetworkManager& network, QuestCommand kind, const engine::Json& batch, std::string tag) {
    network.ShowLoadingAnimation(true, true);
    network.SendCommand(
        engine::DumpJson(batch),
        [&network, kind](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            OnQuestReply(network, kind, response, cmd, retryCount);
        },
        [&network](int) { OnQuestFailed(network); }, std::move(tag));
}

} // namespace

// The two delegates are single slots shared by the quest commands. A second command sent before
// the first is answered replaces the callbacks of the first.
void NetworkManager::AdViewAndCallNetwork(std::function<void()> questAction, std::function<void()> onFailed) {
    QuestActionDelegate = std::move(questAction);
    QuestFailedDelegate = std::move(onFailed);
    const engine::Json batch =
        engine::Json::array({Command("quest_view_ad", 0, CommonParams()), Command("quest_process", 1, CommonParams())});
    PostQuestBatch(*this, QuestCommand::AdView, batch, "");
}

void NetworkManager::ClaimQuestForNetwork(const std::string& qid, std::function<void()> questAction, bool isDouble,
                                          std::function<void()> onFailed) {
    QuestActionDelegate = std::move(questAction);
    QuestFailedDelegate = std::move(onFailed);
    engine::Json claim = CommonParams();
    claim["qid"] = qid;
    // A plain claim leaves the member out entirely instead of sending 0.
    if (isDouble) claim["ad_watch"] = 1;
    engine::Json batch = engine::Json::array({Command("quest_claim", 0, std::move(claim)),
                                              Command("user_info", 1, CommonParams()),
                                              Command("quest_process", 2, CommonParams())});
    // Appended last so that "user_info" and "quest_process" keep positions 1 and 2 in both forms;
    // put earlier, it would shift the items ApplyItem reads.
    if (isDouble) batch.push_back(Command("honor_double_view_ad", 3, CommonParams()));
    PostQuestBatch(*this, QuestCommand::Claim, batch, "8888_CLAIM_QUEST");
}

void NetworkManager::CancelQuestForNetwork(const std::string& qid, std::function<void()> questAction,
                                           std::function<void()> onFailed) {
    QuestActionDelegate = std::move(questAction);
    QuestFailedDelegate = std::move(onFailed);
    engine::Json cancel = CommonParams();
    cancel["qid"] = qid;
    const engine::Json batch =
        engine::Json::array({Command("quest_cancel", 0, std::move(cancel)), Command("quest_process", 1, CommonParams())});
    PostQuestBatch(*this, QuestCommand::Cancel, batch, "8888_CLAIM_QUEST");
}

// The reward comes back in the claim's own result at position 0, so this is the one quest command
// whose first item is read. The user record, the items and the quest state follow at 1, 2 and 3.
void NetworkManager::ExtraClaimQuestForNetwork(std::function<void()> questAction, std::function<void()> onFailed) {
    QuestActionDelegate = std::move(questAction);
    QuestFailedDelegate = std::move(onFailed);
    const engine::Json batch = engine::Json::array(
        {Command("quest_extra_claim", 0, CommonParams()), Command("user_info", 1, CommonParams()),
         Command("user_item", 2, CommonParams()), Command("quest_process", 3, CommonParams())});
    PostQuestBatch(*this, QuestCommand::ExtraClaim, batch, "8888_EXTRA_CLAIM");
}

void NetworkManager::TestQuestNetwork() {
    const Version_PL* version = Version_PL::Instance();
    // A missing version record counts as a release build, so the command is refused then too.
    if (!version || !version->isDevVersion) {
        engine::Debug::LogWarning("[NetworkManager] quest_test is for developer builds only");
        return;
    }
    const engine::Json batch =
        engine::Json::array({Command("quest_test", 0, CommonParams()), Command("quest_process", 1, CommonParams())});
    PostQuestBatch(*this, QuestCommand::Test, batch, "");
}
