/*
 * Queues game results by type, writes the queue to the key-value store after entries are added or
 * removed, and replays it in batches built for one account. Awake loads the stored queue before
 * Start looks at the connection. ReplayWhenIdle then starts a replay only while none is running,
 * no post is in flight and the device is not offline. Delivered entries, and those of a batch
 * refused too often, leave through RemoveEntries, which matches them by value.
 */
#include "server/OfflineDataManager.h"

#include <algorithm>
#include <utility>

#include "core/GameConstant.h"
#include "core/LocalDataManager.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/KeyValueStore.h"
#include "server/NetworkManager.h"

namespace {

// The order must follow the enum's values, since OfflineDataTypeName uses the value as an index: 4
// gives "item_use". The names are also the keys of the stored lists, so after a rename FromStored
// would no longer find entries saved under the old name.
constexpr std::string_view kTypeNames[] = {"game_start",    "game_end", "game_start_tbox", "game_end_tbox",
                                           "item_use",      "game_start_champ", "game_end_champ"};

std::string StoredHVUID() {
    if (const LocalDataManager* local = LocalDataManager::Instance()) return local->GetHVUID();
    return std::string(GameConstant::EMPTY_HV_UID);
}

// SyncOfflineData refuses to start for these ids.
bool IsNoAccount(std::string_view id) { return id.empty() || id == "none" || id == "off"; }

// A missing or non-string id gives an empty string, which OnPostEnded must not treat as a match.
std::string RequestIdOf(const engine::Json& entry) {
    if (!entry.is_object()) return {};
    const auto found = entry.find(std::string(NetworkManager::kRequestIdParam));
    return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The account an entry was queued under; empty when it carries none.
std::string EntryAccount(const engine::Json& entry) {
    if (!entry.is_object()) return {};
    const auto found = entry.find("hv_uid");
    return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
}

} // namespace

std::string_view OfflineDataTypeName(EnumOfflineDataType type) {
    const int index = static_cast<int>(type);
    // The range is checked before the table is read; a value outside it yields "COUNT".
    if (index < 0 || index >= NET_game_offline_sync_Params::kTypeCount) return "COUNT";
    return kTypeNames[index];
}

// ---- the lists ----

NET_game_offline_sync_Params::NET_game_offline_sync_Params() : dicOfflineDataParams(engine::Json::object()) {
    // Each known name gets a list at once, so the const lookups in IsEmpty and BuildBatch find
    // their key.
    for (std::string_view name : kTypeNames) dicOfflineDataParams[std::string(name)] = engine::Json::array();
}

// Starts from a full set of empty lists and copies only known names, so missing keys stay empty
// arrays and unknown keys are dropped. A stored null is kept, as it marks a cleared list.
NET_game_offline_sync_Params NET_game_offline_sync_Params::FromStored(const engine::Json& params) {
    NET_game_offline_sync_Params lists;
    if (!params.is_object()) return lists;
    for (std::string_view name : kTypeNames) {
        const auto found = params.find(std::string(name));
        if (found == params.end()) continue;
        if (found->is_null() || found->is_array())
            lists.dicOfflineDataParams[std::string(name)] = *found;
        else
            engine::Debug::LogWarning("[OFF] stored list \"" + std::string(name) + "\" is not a list; started empty");
    }
    return lists;
}

void NET_game_offline_sync_Params::AddOfflineData(EnumOfflineDataType type, engine::Json params) {
    engine::Json& list = dicOfflineDataParams[std::string(OfflineDataTypeName(type))];
    // A cleared list is null and must become an array again before it can take an entry.
    if (!list.is_array()) list = engine::Json::array();
    list.push_back(std::move(params));
}

void NET_game_offline_sync_Params::ClearData() {
    for (std::string_view name : kTypeNames) dicOfflineDataParams[std::string(name)] = nullptr;
}

// Empty means that each list is null, not that each has zero entries. A newly built set of []
// lists is therefore not empty, while one that went through ClearData is.
bool NET_game_offline_sync_Params::IsEmpty() const {
    for (std::string_view name : kTypeNames)
        if (!dicOfflineDataParams[std::string(name)].is_null()) return false;
    return true;
}

// The same envelope serves as stored text and as request text. LoadAllLocalData reads only
// "params" back, so the hv_uid written here does not decide whose entries they are.
std::string NET_game_offline_sync::EnvelopeText(std::string_view hv_uid, const engine::Json& lists) {
    engine::Json envelope = engine::Json::object();
    envelope["cmd"] = std::string(kCmd);
    envelope["hv_uid"] = std::string(hv_uid);
    envelope["id"] = 0;
    envelope["params"] = lists;
    return engine::DumpJson(envelope);
}

std::string NET_game_offline_sync::GetDataToString(std::string_view hv_uid) const {
    return EnvelopeText(hv_uid, params.GetData());
}

// ---- the manager ----

void OfflineDataManager::Awake() {
    engine::DontDestroyOnLoad(gameObject());
    engine::Debug::LogDebug("[OFF] AWAKE");
    LoadAllLocalData();
}

void OfflineDataManager::Start() {
    engine::Debug::LogDebug("[OFF] start");
    InternetReachabilityWatcher* watcher = InternetReachabilityWatcher::Instance();
    if (!watcher) return;
    watcher->StateNotifier.Add(this, &OfflineDataManager::OnNetworkStateChange);
    // The notifier covers later changes; this direct call handles the state at startup, so a
    // device that is already online replays its stored queue.
    OnNetworkStateChange(watcher->State());
}

void OfflineDataManager::LoadAllLocalData() {
    const std::string text = engine::Prefs::GetString(kStoreKey, kNone);
    // kNone is what saving an empty queue and clearing it write, so there is nothing to restore.
    if (text == kNone) return;
    engine::JsonResult<engine::Json> parsed = engine::ParseJson(text);
    if (!parsed.ok() || !parsed.value().is_object()) {
        // The results it holds are the player's: kept aside, never overwritten.
        engine::Debug::LogWarning("[OFF] the stored offline queue is unreadable; kept under \"" +
                                  std::string(kUnreadableKey) + "\" and a new queue started");
        // The copy is written before the main key is reset, so the text is under at least one key
        // at each step.
        engine::Prefs::SetString(kUnreadableKey, text);
        engine::Prefs::SetString(kStoreKey, kNone);
        return;
    }
    if (parsed.value().is_null()) {
        engine::Debug::LogError("offlinedata is null or empty");
        return;
    }
    const engine::Json& stored = parsed.value();
    const auto params = stored.find("params");
    // A stored object without "params" passes null on, which FromStored turns into empty lists.
    InitOfflineJsonClass(params != stored.end() ? *params : engine::Json());
}

void OfflineDataManager::InitOfflineJsonClass(const engine::Json& params) {
    // A second load must not replace a queue that may already hold new entries.
    if (offlineDataObject) {
        engine::Debug::LogError("this.offlineDataObject is not null");
        return;
    }
    offlineDataObject.emplace();
    offlineDataObject->params = NET_game_offline_sync_Params::FromStored(params);
}

// The queue is created on first use and saved after each entry, so a result does not depend on a
// later save.
void OfflineDataManager::AddOfflineData(EnumOfflineDataType type, engine::Json params) {
    if (!offlineDataObject) offlineDataObject.emplace();
    offlineDataObject->AddOfflineData(type, std::move(params));
    SaveOfflineDataToLocalStorage();
}

void OfflineDataManager::SaveOfflineDataToLocalStorage() const {
    if (!offlineDataObject || offlineDataObject->IsEmpty()) {
        engine::Prefs::SetString(kStoreKey, kNone);
        return;
    }
    engine::Prefs::SetString(kStoreKey, GetOfflineDataToString());
}

bool OfflineDataManager::IsOfflineDataExist() const { return offlineDataObject && !offlineDataObject->IsEmpty(); }

void OfflineDataManager::ClearOfflineData() {
    if (offlineDataObject) offlineDataObject->ClearData();
    engine::Prefs::SetString(kStoreKey, kNone);
}

std::string OfflineDataManager::GetOfflineDataToString() const {
    if (!offlineDataObject)
        return NET_game_offline_sync::EnvelopeText(StoredHVUID(), NET_game_offline_sync_Params().GetData());
    return offlineDataObject->GetDataToString(StoredHVUID());
}

// A non-empty queue is not enough: its lists may be [] or hold only another account's results.
// Building the batch applies the very filter the replay uses.
bool OfflineDataManager::HasOfflineDataFor(std::string_view hv_uid) const {
    return IsOfflineDataExist() && !BuildBatch(hv_uid).Empty();
}

// Selects what hv_uid may send: its own entries and those that carry no account. With one entry of
// A, one of B and one without an owner, the batch for A holds two. The entries are also copied
// into batch.entries, so RemoveEntries can later find exactly what was sent.
OfflineDataManager::Batch OfflineDataManager::BuildBatch(std::string_view hv_uid) const {
    Batch batch;
    if (!offlineDataObject) {
        batch.text = NET_game_offline_sync::EnvelopeText(hv_uid, NET_game_offline_sync_Params().GetData());
        return batch;
    }
    const engine::Json& lists = offlineDataObject->params.GetData();
    engine::Json sent = engine::Json::object();
    for (std::string_view name : kTypeNames) {
        const engine::Json& list = lists[std::string(name)];
        if (!list.is_array()) {
            // A cleared list goes out as null, so the envelope keeps the full set of keys.
            sent[std::string(name)] = list;
            continue;
        }
        engine::Json carried = engine::Json::array();
        for (const engine::Json& entry : list) {
            const std::string owner = EntryAccount(entry);
            if (!owner.empty() && owner != hv_uid) continue; // another account's result
            carried.push_back(entry);
            batch.entries.push_back(entry);
        }
        sent[std::string(name)] = std::move(carried);
    }
    batch.text = NET_game_offline_sync::EnvelopeText(hv_uid, sent);
    return batch;
}

// Takes its own copy of the entries because it uses them up while matching. With [a, b, c] queued
// and [a, b] sent, c stays.
void OfflineDataManager::RemoveEntries(std::vector<engine::Json> entries) {
    if (!offlineDataObject || entries.empty()) return;
    engine::Json& lists = offlineDataObject->params.GetData();
    for (std::string_view name : kTypeNames) {
        engine::Json& list = lists[std::string(name)];
        if (!list.is_array()) continue;
        engine::Json kept = engine::Json::array();
        for (engine::Json& entry : list) {
            // Equal entries are the same result: each carries its own request id.
            const auto sent = std::find(entries.begin(), entries.end(), entry);
            if (sent == entries.end()) {
                kept.push_back(std::move(entry));
                continue;
            }
            // Each sent entry pays for one queued entry: with [a, a] queued and one a sent, one a
            // is kept.
            entries.erase(sent);
        }
        // A list the replay emptied is cleared; one that gained entries meanwhile keeps them.
        list = kept.empty() ? engine::Json() : std::move(kept);
    }
    SaveOfflineDataToLocalStorage();
}

// Ends a single post, as opposed to a batch. The counter drops even when delivery failed, since
// ReplayWhenIdle waits for it to reach zero, and the guard keeps it from going negative.
void OfflineDataManager::OnPostEnded(std::string_view requestId, bool delivered) {
    if (postsInFlight_ > 0) --postsInFlight_;
    if (!delivered || !offlineDataObject) return; // kept for the next replay
    // Matches are collected first, because RemoveEntries rebuilds the very lists being walked.
    std::vector<engine::Json> posted;
    for (std::string_view name : kTypeNames) {
        const engine::Json& list = offlineDataObject->params.GetData()[std::string(name)];
        if (!list.is_array()) continue;
        for (const engine::Json& entry : list)
            if (!requestId.empty() && RequestIdOf(entry) == requestId) posted.push_back(entry);
    }
    RemoveEntries(std::move(posted));
    ReplayWhenIdle();
}

void OfflineDataManager::ReplayWhenIdle() {
    if (syncing || postsInFlight_ > 0 || NetworkManager::IsOffLine()) return;
    if (!HasOfflineDataFor(StoredHVUID())) return;
    // Nobody waits for a replay started here, so it passes empty handlers, which SyncOfflineData
    // does not register.
    SyncOfflineData({}, {});
}

void OfflineDataManager::OnBatchDelivered(const Batch& batch) {
    refusalsInARow_ = 0;
    lastRefusedText_.clear();
    RemoveEntries(batch.entries);
}

void OfflineDataManager::OnBatchRefused(const Batch& batch) {
    // The count is tied to the exact text. Refusals of X, X, Y count 1, 2, 1, so a batch that
    // gained an entry starts afresh.
    if (batch.text == lastRefusedText_) {
        ++refusalsInARow_;
    } else {
        lastRefusedText_ = batch.text;
        refusalsInARow_ = 1;
    }
    if (refusalsInARow_ < kRefusalsBeforeSettingAside) return;

    // Kept for a later look instead of blocking every replay after it.
    engine::Json aside = engine::Json::array();
    // Batches set aside earlier are kept and the new one is appended; if the stored value is not a
    // readable array, a new one is started.
    if (engine::Prefs::HasKey(kRefusedKey)) {
        engine::JsonResult<engine::Json> earlier = engine::ParseJson(engine::Prefs::GetString(kRefusedKey));
        if (earlier.ok() && earlier.value().is_array()) aside = std::move(earlier).value();
    }
    engine::JsonResult<engine::Json> refused = engine::ParseJson(batch.text);
    if (refused.ok() && refused.value().is_object() && refused.value().contains("params"))
        aside.push_back(refused.value()["params"]);
    // Stored before RemoveEntries takes the entries out of the queue, so they are not missing from
    // both places in between.
    engine::Prefs::SetString(kRefusedKey, engine::DumpJson(aside));
    engine::Debug::LogError("[Sync] the server refused the same offline results " +
                            std::to_string(kRefusalsBeforeSettingAside) + " times; set aside under \"" +
                            std::string(kRefusedKey) + "\"");
    refusalsInARow_ = 0;
    lastRefusedText_.clear();
    RemoveEntries(batch.entries);
}

void OfflineDataManager::SyncOfflineData(std::function<void(bool)> onSuccess, std::function<void()> onFail) {
    const std::string hv_uid = StoredHVUID();
    // Without an account the handler is called directly and not registered, so it cannot fire for
    // another caller's attempt.
    if (IsNoAccount(hv_uid)) {
        if (onFail) onFail();
        return;
    }
    // Handlers are registered before the syncing check, so a caller that arrives during a replay
    // is told how that replay ends.
    if (onSuccess) notifierSyncSuccess.Add(std::move(onSuccess));
    if (onFail) notifierSyncFail.Add(std::move(onFail));
    if (syncing) {
        engine::Debug::Log("[Sync] Already Syncing...");
        return;
    }
    NetworkManager* network = NetworkManager::Instance();
    if (!network) {
        OnSyncFailed();
        return;
    }
    // Must be set before the call: if a callback ran before SyncLocalData returned, setting it
    // afterwards would leave the flag raised with no replay running.
    syncing = true;
    network->SyncLocalData([this](bool result) { OnSyncSuccessed(result); }, [this] { OnSyncFailed(); });
}

void OfflineDataManager::OnNetworkStateChange(InternetReachabilityWatcher::eState state) {
    if (state != InternetReachabilityWatcher::eState::ONLINE) return;
    // Nothing this account could replay (an empty queue, or only another account's results).
    if (!HasOfflineDataFor(StoredHVUID())) return;
    engine::Debug::Log("[Sync] NET ONLINE");
    ReplayWhenIdle();
}

void OfflineDataManager::OnSyncSuccessed(bool result) {
    // Lowered before the handlers run, so one that calls SyncOfflineData starts a new attempt
    // instead of joining the finished one.
    syncing = false;
    // Both lists end with the attempt, so a handler never runs for a later one.
    engine::Event<bool> success = notifierSyncSuccess;
    notifierSyncSuccess.Clear();
    notifierSyncFail.Clear();
    success.Invoke(result);
    // What was queued while the replay was on its way goes next.
    ReplayWhenIdle();
}

// Unlike the success path this does not call ReplayWhenIdle, which would repeat a failing attempt
// at once. The entries stay queued until something else starts a replay, such as the connection
// returning.
void OfflineDataManager::OnSyncFailed() {
    syncing = false;
    engine::Event<> fail = notifierSyncFail;
    notifierSyncFail.Clear();
    notifierSyncSuccess.Clear();
    fail.Invoke();
}
