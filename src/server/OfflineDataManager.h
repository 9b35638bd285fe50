#pragma once
// The offline queue: the params of the play commands that could not be posted (no network,
// no server account), kept in the device store under "offlineData" as one
// "game_offline_sync" envelope, and replayed as that one command when the network is back,
// before a game initialisation, before an item purchase and after any post that reached the
// game server.
//
// A play command is written here before it is sent and cleared by its "request_id" once it
// was delivered, so a run killed or quit mid-post loses nothing; while the queue holds entries
// for the account, new play commands wait behind them, so results reach the server in order.
//
// A replay removes from the queue exactly the entries it carried (by request id), and only
// once the server's first result reports success; entries queued while it was in flight stay, and
// so do entries queued under another account than the one replaying. A batch the server
// refuses three times in a row is set aside under "offlineDataRefused", and a stored queue
// that cannot be read is set aside under "offlineDataUnreadable", so that neither blocks
// the queue nor is lost.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Singleton.h"
#include "engine/Event.h"
#include "engine/Json.h"
#include "server/InternetReachabilityWatcher.h"

enum class EnumOfflineDataType : int {
    game_start = 0,
    game_end = 1,
    game_start_tbox = 2,
    game_end_tbox = 3,
    item_use = 4,
    game_start_champ = 5,
    game_end_champ = 6,
    COUNT = 7,
};
std::string_view OfflineDataTypeName(EnumOfflineDataType type);

// The seven lists by type name, in type order: an array of params objects, oldest first,
// or null once cleared and given nothing since.
class NET_game_offline_sync_Params {
public:
    static constexpr int kTypeCount = static_cast<int>(EnumOfflineDataType::COUNT);

    NET_game_offline_sync_Params();
    // From a stored envelope's "params": a stored null stays null, an array is taken as it
    // is, and a missing (or unreadable) list is an empty array.
    static NET_game_offline_sync_Params FromStored(const engine::Json& params);

    void AddOfflineData(EnumOfflineDataType type, engine::Json params);
    const engine::Json& GetData() const { return dicOfflineDataParams; }
    engine::Json& GetData() { return dicOfflineDataParams; }
    void ClearData();
    bool IsEmpty() const;   // every list null

private:
    engine::Json dicOfflineDataParams;
};

class NET_game_offline_sync {
public:
    static constexpr std::string_view kCmd = "game_offline_sync";

    NET_game_offline_sync_Params params;

    void AddOfflineData(EnumOfflineDataType type, engine::Json entry) { params.AddOfflineData(type, std::move(entry)); }
    // The envelope under the given account: {"cmd", "hv_uid", "id", "params"}, compact.
    std::string GetDataToString(std::string_view hv_uid) const;
    static std::string EnvelopeText(std::string_view hv_uid, const engine::Json& lists);
    void ClearData() { params.ClearData(); }
    bool IsEmpty() const { return params.IsEmpty(); }
};

class OfflineDataManager : public Singleton<OfflineDataManager> {
public:
    static constexpr std::string_view kStoreKey = "offlineData";
    static constexpr std::string_view kUnreadableKey = "offlineDataUnreadable";
    static constexpr std::string_view kRefusedKey = "offlineDataRefused";
    static constexpr std::string_view kNone = "none";
    static constexpr int kRefusalsBeforeSettingAside = 3;

    std::optional<NET_game_offline_sync> offlineDataObject;
    engine::Event<bool> notifierSyncSuccess;
    engine::Event<> notifierSyncFail;
    bool syncing = false;

    void AddOfflineData(EnumOfflineDataType type, engine::Json params);
    // Either handler may be empty.
    void SyncOfflineData(std::function<void(bool)> onSuccess, std::function<void()> onFail);
    bool IsOfflineDataExist() const;
    // The queue holds at least one entry that a replay under hv_uid would carry.
    bool HasOfflineDataFor(std::string_view hv_uid) const;
    bool HaveOfflineDataToSync() const { return offlineDataObject.has_value(); }
    void ClearOfflineData();
    // The envelope of the whole queue under the stored account (the stored form).
    std::string GetOfflineDataToString() const;

    // What a replay under `hv_uid` carries: the envelope text and the entries it holds (each
    // told apart by its request id). Entries of another account are held back.
    struct Batch {
        std::string text;
        std::vector<engine::Json> entries;
        bool Empty() const { return entries.empty(); }
    };
    Batch BuildBatch(std::string_view hv_uid) const;

    // The replay's outcome: the sent entries leave the queue (delivered) or stay (refused
    // or not delivered). A refusal of the same entries for the third time in a row sets
    // them aside.
    void OnBatchDelivered(const Batch& batch);
    void OnBatchRefused(const Batch& batch);

    // A play command of the queue posted on its own: while one is on its way no replay starts,
    // so nothing queued after it can overtake it. Delivered, its entry leaves the queue.
    void OnPostStarted() { ++postsInFlight_; }
    void OnPostEnded(std::string_view requestId, bool delivered);
    // Replays what the account has queued, unless a replay or a play post is on its way.
    void ReplayWhenIdle();

    void LoadAllLocalData();
    void InitOfflineJsonClass(const engine::Json& params);
    void OnNetworkStateChange(InternetReachabilityWatcher::eState state);
    void OnSyncSuccessed(bool result);
    void OnSyncFailed();

protected:
    void Awake() override;
    void Start() override;

private:
    void SaveOfflineDataToLocalStorage() const;
    // Takes one stored entry out for each of `entries`.
    void RemoveEntries(std::vector<engine::Json> entries);

    std::string lastRefusedText_;
    int refusalsInARow_ = 0;
    int postsInFlight_ = 0;
};
