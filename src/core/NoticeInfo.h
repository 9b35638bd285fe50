#pragma once
// The notices that are active and still running, held once in the global state. Their
// remaining seconds count down on the lives manager's one-second clock while the list holds any.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/BaseInfo.h"
#include "core/records/NoticeInfo_Json.h"
#include "engine/ReactiveProperty.h"

class NoticeInfo : public BaseInfo {
public:
    std::vector<NoticeInfo_Json> listNoticeInfos;
    engine::ReactiveProperty<bool> noticeExist{false};   // true while the list holds a notice

    // Keeps the active notices that still have time left, in list order; the countdown runs
    // while any is kept (again after an earlier list had emptied).
    void UpdateInfo(const std::vector<NoticeInfo_Json>& list);
    // A kept notice is marked forced.
    bool IsForceNoticeExist() const;
    // `sec` whole seconds off every notice; those at 0 or below leave the list.
    void OnTick(int sec);
    // Takes the claimed notice out of the list (the other notices stay).
    void RemoveNotice(int nid);
    bool IsTicking() const { return tickOwner_ != nullptr; }

private:
    void SubscribeTick();
    void UnsubscribeTick();

    std::shared_ptr<int> tickOwner_;
    std::uint64_t tickHandler_ = 0;
};
