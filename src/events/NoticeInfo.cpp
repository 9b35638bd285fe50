#include "events/NoticeInfo.h"

void NoticeInfo::UpdateInfo(const std::vector<NoticeInfo_Json>& list) {
    listNoticeInfos.clear();
    for (const NoticeInfo_Json& notice : list)
        if (notice.is_activate != 0 && notice.remain_time > 0) listNoticeInfos.push_back(notice);
    noticeExist = !listNoticeInfos.empty();
    // The countdown on the shared one-second tick lands with the notices.
    if (!initalized.Value()) initalized = true;
}
