#pragma once
// Records that many server replies share. The user record is the player's own (the
// game-init record's "userInfo", the "result" of "user_info") and every friend's.
#include <string>
#include <vector>

#include "core/GameConstant.h"
#include "core/records/ItemRecords.h"
#include "engine/Json.h"

struct UserInfo_Jons {
    std::string hv_uid{GameConstant::EMPTY_HV_UID};   // server user id
    std::string fb_uid;                                // social-network id
    int game_level = 0;                                // highest level reached
    int game_level_tbox = 0;                           // level reached on the treasure map
    int star_point = 0;
    int gold_star_point = 0;
    int crystal_star_point = 0;
    int life = 0;
    int coin = 0;
    int league_honor_point = 0;
    int leagueRank = 0;
    std::string fb_imgsrc;
    std::string fname;
    std::string name;
    int life_remain_time = 0;   // seconds until a life may be sent to this friend again
    int life_once_received = 0;
    // The player's inventory: the one list every grant, count and "user_item" reply works on.
    std::vector<MyItem_Json> myItemList;
    int league_type = -1;   // -1: in no league
    int pay_count = 0;
    int pay_price = 0;      // 0 or less: never paid
    int is_new = 0;
    int reg_since_ago = 0;  // days
    int last_pay_since_ago = 0;
    int last_login_since_ago = 0;
    std::string reg_date;
    int first_fail_level = 0;
    int first_pay_level = 0;
    int first_login_level = 0;
    int connect_count = 0;
    int game_success_count = 0;
    int game_fail_count = 0;
    int game_again_count = 0;
    int game_again_success_count = 0;
    int game_again_fail_count = 0;
    int total_play = 0;
    int move_once_received = 0;
    std::string vip_grade;   // payer grade as decimal text; empty or "null" for none
    DORVANE_RECORD(UserInfo_Jons, hv_uid, fb_uid, game_level, game_level_tbox, star_point, gold_star_point,
                   crystal_star_point, life, coin, league_honor_point, leagueRank, fb_imgsrc, fname, name,
                   life_remain_time, life_once_received, myItemList, league_type, pay_count, pay_price, is_new,
                   reg_since_ago, last_pay_since_ago, last_login_since_ago, reg_date, first_fail_level,
                   first_pay_level, first_login_level, connect_count, game_success_count, game_fail_count,
                   game_again_count, game_again_success_count, game_again_fail_count, total_play,
                   move_once_received, vip_grade)
};

// A row of the game data's hint-order list.
struct HintInfo_Json {
    int min_level = 0;   // level range
    int max_level = 0;
    std::string hint_order;
    int hid = 0;
    DORVANE_RECORD(HintInfo_Json, min_level, max_level, hint_order, hid)
};

// The update prompt the version check asks for: the newest build, and whether updating
// is mandatory (force 1).
struct ForceUpdate {
    int version = 0;
    int force = 0;
    std::string title;
    std::string message;
    std::string link;
};

namespace Network::contents {

// The welcome-back reward offer; sid 0 or less means none.
struct Respnse_Welcomeback {
    int sid = 0;
    std::string name;
    int remain_time = 0;   // seconds
    int reward_1 = 0;
    int reward_1_num = 0;
    int reward_2 = 0;
    int reward_2_num = 0;
    DORVANE_RECORD(Respnse_Welcomeback, sid, name, remain_time, reward_1, reward_1_num, reward_2, reward_2_num)
};

} // namespace Network::contents
