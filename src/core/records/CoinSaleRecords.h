#pragma once
// The coin sale: its banner and its packs with more coins for the same price.
#include <string>
#include <vector>

#include "engine/Json.h"

struct CoinSaleList_Json {
    int cid = 0;
    std::string name;
    int coin = 0;
    int ori_coin = 0;   // coins without the sale
    int price = 0;
    int tag = 0;
    std::string sale_text;
    DORVANE_RECORD(CoinSaleList_Json, cid, name, coin, ori_coin, price, tag, sale_text)
};

struct CoinSaleInfo_Json {
    std::string subject_text;
    std::string cont_imgsrc;
    std::string content_text;
    std::string content_value;   // the sale's percentage as text
    std::string btn_text;
    int remain_time = 0;         // seconds
    DORVANE_RECORD(CoinSaleInfo_Json, subject_text, cont_imgsrc, content_text, content_value, btn_text, remain_time)
};

// The "get_coin_sale" result: the sale's packs and its banner.
struct CoinSaleResult_Json {
    std::vector<CoinSaleList_Json> coinSaleList;
    CoinSaleInfo_Json coinSaleInfo;
    DORVANE_RECORD(CoinSaleResult_Json, coinSaleList, coinSaleInfo)
};
