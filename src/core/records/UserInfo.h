#pragma once
// A row of the league member list, built by the league-rank readers from their replies.
// The player's own row follows "user_info" replies too (its honor points).
#include <string>
#include <vector>

struct MyItem {
    int iid = 0;
    int item_cnt = 0;
};

struct UserInfo {
    std::string hv_uid;   // server user id
    std::string fb_uid;   // social-network id
    int gameLevel = 0;
    int starPoint = 0;
    int goldPoint = 0;
    int life = 0;
    int coin = 0;
    int honor_point = 0;
    int leagueRank = 0;
    std::string fbImgsrc;
    std::string fname;
    std::string name;
    int sendAbleTime = 0;   // seconds until a life may be sent again
    std::vector<MyItem> myItemList;
};
