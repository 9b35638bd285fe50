#pragma once
// Views left per tracked popup, kept by the lobby and stored whole as JSON
// ({"list":[{"name":1,"count":2}]}) under "popup_view_cout". Nothing reads it back.
#include <vector>

#include "engine/Json.h"

struct PopupViewCount {
    int name = 0;  // a view-count id (GameConstant::POPUP_FB_LOGIN_SUCCESS ...)
    int count = 0; // views left

    DORVANE_RECORD(PopupViewCount, name, count)
};

struct PopupViewCountList {
    std::vector<PopupViewCount> list;

    DORVANE_RECORD(PopupViewCountList, list)
};
