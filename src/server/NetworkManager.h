#pragma once
// The game's server facade. It holds the request settings, the run's flags and the latest
// replies of single commands; the server state itself (user record, lists, treasure and
// share state) belongs to GameDataManager's record, and the views below read and change
// it there, so a reply applied through them is also what the state cache saves.
//
// Views return none (null) before any game data exists; a view setter then does nothing.
#include <string>
#include <vector>

#include "core/GameConstant.h"
#include "core/Singleton.h"
#include "economy/ItemRecords.h"
#include "server/ReplyRecords.h"

class NetworkManager : public Singleton<NetworkManager> {
public:
    // ---- request settings: the main sender's re-sends and timeouts (seconds), tuned by the
    // server options "network_retry", "connection_timeout" and "timeout" ----
    int retry = GameConstant::NETWORK_DEFAULT_RETRY_COUNT;
    double connectionTimeout = GameConstant::NETWORK_DEFAULT_CONNECTION_TIMEOUT;
    double timeout = GameConstant::NETWORK_DEFAULT_TIMEOUT;

    bool includeLeague = true;                // the league feature is on
    bool downloadGameInitCompleted = false;   // a game-init state has been applied

    // Player attributes for analytics; nothing writes them during a run.
    int pay_count = 0;
    // The user group of the last game-initialisation reply.
    std::string user_group_1;

    // ---- views of the game-init record ----
    UserInfo_Jons* userInfo() const;
    void set_userInfo(UserInfo_Jons record);

    std::vector<ItemList_Json>* itemList() const;   // item catalogue

    int tboxID() const;   // current treasure-box event; 0 before any game data
    void set_tboxID(int id);

    int receiveHWShareReward() const;   // 0 until the share reward was received
    void set_receiveHWShareReward(int received);

    // Records the session end, when the local-data manager is still there to write it.
    void MarkApplicationQuitting() override;

protected:
    void Awake() override;
};
