#pragma once
// The notices that are active and still running, held once in the global state.
#include <vector>

#include "core/BaseInfo.h"
#include "core/records/NoticeInfo_Json.h"
#include "engine/ReactiveProperty.h"

class NoticeInfo : public BaseInfo {
public:
    std::vector<NoticeInfo_Json> listNoticeInfos;
    engine::ReactiveProperty<bool> noticeExist{false};   // true while the list holds a notice

    // Keeps the active notices that still have time left, in list order.
    void UpdateInfo(const std::vector<NoticeInfo_Json>& list);

    // IsForceNoticeExist and the countdown land with the notices.
};
