#pragma once
// The run's server state as the game-init reply brings it. UserGameDataToSave is the part
// the device keeps in the state cache "gameinit.z"; UserGameDataContainer adds what only the
// reply carries. GameDataManager owns the one instance; NetworkManager's views read it.
//
// The fields grow with their features. A new saved field goes into the field list below at
// its place in the cache's key order.
#include <vector>

#include "economy/ItemRecords.h"
#include "engine/Json.h"
#include "server/ReplyRecords.h"

// Saved fields in the cache's key order.
#define USER_GAME_DATA_TO_SAVE_FIELDS myItemList, userInfo, itemList, receiveHWShareReward, tboxID

struct UserGameDataToSave {
    UserInfo_Jons userInfo;                 // the player's user record
    std::vector<ItemList_Json> itemList;    // item catalogue with coin prices
    int receiveHWShareReward = 0;           // the share reward was already received
    int tboxID = 0;                         // current treasure-box event

    DORVANE_RECORD(UserGameDataToSave, USER_GAME_DATA_TO_SAVE_FIELDS)

    // The inventory arrives as the top-level "myItemList" and is saved there (and again
    // inside "userInfo"), but in memory there is one list, the user record's: every grant
    // and "user_item" reply changes that one. Call after each read; later calls do nothing.
    void ShareItemList();

    // The saved part as the cache writes it, with the user record's inventory under both keys.
    engine::Json ToSavedJson() const;

protected:
    // The top-level inventory as read; empty once ShareItemList has handed it over.
    std::vector<MyItem_Json> myItemList;

private:
    bool itemListShared_ = false;
};

struct UserGameDataContainer : UserGameDataToSave {
    DORVANE_RECORD(UserGameDataContainer, USER_GAME_DATA_TO_SAVE_FIELDS)
};
