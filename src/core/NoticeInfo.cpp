/*
 * Reduces an incoming notice list to the active ones with time left and counts them down through a
 * per-second callback. UpdateInfo replaces the list and subscribes; OnTick lowers each remaining
 * time, mirrors it into the game data record and unsubscribes once the list is empty. A non-null
 * tickOwner_ marks the subscription, so repeated subscribe or unsubscribe calls do nothing.
 */
#include "core/NoticeInfo.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "core/GameDataManager.h"
#include "core/GameHooks.h"
#include "core/UserGameDataContainer.h"
#include "engine/Debug.h"
#include "engine/Engine.h"

namespace {

// The game data's own notice of that id, so the cache keeps the time the device counted.
NoticeInfo_Json* SavedNotice(int nid) {
    UserGameDataContainer* record = GameDataManager::GameData();
    if (!record) return nullptr;
    for (NoticeInfo_Json& notice : record->notice)
        if (notice.nid == nid) return &notice;
    return nullptr;
}

} // namespace

void NoticeInfo::UpdateInfo(const std::vector<NoticeInfo_Json>& list) {
    listNoticeInfos.clear();
    for (const NoticeInfo_Json& notice : list)
        if (notice.is_activate != 0 && notice.remain_time > 0) listNoticeInfos.push_back(notice);
    noticeExist = !listNoticeInfos.empty();
    // A list that fills again after an earlier one ran out counts down again.
    if (!listNoticeInfos.empty()) SubscribeTick();
    if (!initalized.Value()) initalized = true;
}

bool NoticeInfo::IsForceNoticeExist() const {
    return std::any_of(listNoticeInfos.begin(), listNoticeInfos.end(),
                       [](const NoticeInfo_Json& notice) { return notice.is_force == 1; });
}

void NoticeInfo::OnTick(int sec) {
    // Walks from the back: erase returns the element after the removed one, so the next --it lands
    // on the unvisited neighbour. With times 5, 1, 3 and sec 1, the middle notice goes and the
    // first still drops to 4.
    for (auto it = listNoticeInfos.end(); it != listNoticeInfos.begin();) {
        --it;
        it->remain_time -= sec;
        // Copied before the erase, so the record also receives the final value of 0 or below.
        if (NoticeInfo_Json* saved = SavedNotice(it->nid)) saved->remain_time = it->remain_time;
        if (it->remain_time <= 0) it = listNoticeInfos.erase(it);
    }
    if (!listNoticeInfos.empty()) return;
    noticeExist = false;
    UnsubscribeTick();
}

void NoticeInfo::RemoveNotice(int nid) {
    const auto it = std::find_if(listNoticeInfos.begin(), listNoticeInfos.end(),
                                 [nid](const NoticeInfo_Json& notice) { return notice.nid == nid; });
    if (it != listNoticeInfos.end()) listNoticeInfos.erase(it);
}

void NoticeInfo::SubscribeTick() {
    if (tickOwner_) return;
    if (!engine::Engine::HasCurrent()) return;
    // Stays local until registration succeeds, so after a failure IsTicking remains false and a
    // later UpdateInfo can try again.
    auto owner = std::make_shared<int>(0);
    const std::optional<std::uint64_t> handle =
        GameHooks::AddSecondTick(std::weak_ptr<const void>(owner), [this](int sec) { OnTick(sec); });
    if (!handle) {
        engine::Debug::LogWarning("[NOTICE] no app clock to count the notices down on");
        return;
    }
    tickOwner_ = std::move(owner);
    tickHandler_ = *handle;
}

void NoticeInfo::UnsubscribeTick() {
    if (!tickOwner_) return;
    tickOwner_.reset();
    GameHooks::RemoveSecondTick(tickHandler_);
    tickHandler_ = 0;
}
