/*
 * Runs the event sale's state for one game run. Initialize takes pointers to the shared records;
 * StartUp then verifies the set-up, fetches the pictures and starts a timer whose ticks lower the
 * shared remaining time and tell the subscribers. IsEventOn combines verification, player level,
 * purchases, reward flag and remaining time, and the play counting depends on it. Pictures arrive
 * at their own pace, so a view either gets a loaded one at once or waits as the single pending
 * receiver. The reward flag and the purchase order live in Prefs, apart from the records.
 */
#include "events/EventSaleManager.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "core/GameGlobalData.h"
#include "core/ServerPicture.h"
#include "core/popup/POPUP_DEFINE.h"
#include "economy/LifeManager.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/FileSystem.h"
#include "engine/GameObject.h"
#include "engine/KeyValueStore.h"
#include "engine/StringFormat.h"
#include "server/NetworkManager.h"

namespace {

struct PidRow {
    int pid;
    EventSaleManager::BUNDLE_ID product;
};

using B = EventSaleManager::BUNDLE_ID;

// 18 and 19 sell each other's price points, and 20 and 23 share one product: the store was set
// up that way, and receipts already carry these products.
constexpr std::array<PidRow, 10> kPidProducts = {{
    {17, B::dv2_exclusive_199},
    {18, B::dv2_exclusive_399},
    {19, B::dv2_exclusive_299},
    {20, B::dv2_exclusive_599},
    {21, B::dv2_exclusive_499},
    {22, B::dv2_exclusive_899},
    {23, B::dv2_exclusive_599},
    {24, B::dv2_exclusive_999},
    {25, B::dv2_exclusive_1499},
    {26, B::dv2_exclusive_2999},
}};

// Indexed by the number of a BUNDLE_ID, so the order must match the enum: 18 maps to
// dv2_exclusive_399, whose value 2 picks the third name. The lookup has no range check; a product
// added to the enum needs its name at the same place here.
constexpr std::array<std::string_view, 12> kProductNames = {
    "dv2_exclusive_199", "dv2_exclusive_299", "dv2_exclusive_399", "dv2_exclusive_499",
    "dv2_exclusive_599", "dv2_exclusive_699", "dv2_exclusive_899", "dv2_exclusive_999",
    "dv2_exclusive_1499", "dv2_exclusive_1999", "dv2_exclusive_2999", "dv2_exclusive_3999",
};

} // namespace

void EventSaleManager::Awake() { engine::DontDestroyOnLoad(gameObject()); }

void EventSaleManager::Initialize(EventSaleExposeInfo* exposeInfo, std::vector<EventSalePurchasedInfo>* purchasedInfo,
                                  std::vector<PackageList_Json>* listPackage) {
    // The pointer is null until the first call, which is why the other methods still test it.
    // After any call it points to a record, either the one handed in or the empty one.
    if (!exposeInfo) {
        ownExposeInfo_ = {};
        exposeInfo_ = &ownExposeInfo_;
        return;
    }
    exposeInfo_ = exposeInfo;
    listPurchasedInfo_ = purchasedInfo;
    listEventSalePackages_ = listPackage;
}

// ---- set-up ----

void EventSaleManager::StartUp() {
    if (isStartUp) return;
    isStartUp = true;   // whatever follows, the sale starts at most once a run
    // Leaving here or after a failed check keeps isVerified false, so IsEventOn answers no
    // although the records may hold a sale.
    if (!exposeInfo_ || exposeInfo_->pack_remain_time < 1) return;
    if (!Verification()) return;
    CheckImagesDownloaded();
    // Offered here and withdrawn by OnTick when the time runs out, so the two calls must name the
    // same popup.
    GameGlobalData::showBeforeCoinshop.AddPopup(POPUP_DEFINE::POPUP_EVENT_SALE,
                                                ShowBeforeCoinshop::USE_POPUP_TYPE::LOBBY_ONLY);
    if (LifeManager* lives = LifeManager::Instance()) {
        engine::Ref<EventSaleManager> self(this);
        timer_ = lives->CreateTimer([self](int sec) {
            if (EventSaleManager* live = self.get()) live->OnTick(sec);
        });
    }
}

bool EventSaleManager::Verification() {
    // Only the first missing setting is reported, in the order url, title, background, button.
    const char* missing = url.empty()               ? "url missing..."
                          : titleImageName.empty()  ? "title image name missing..."
                          : bgImageName.empty()     ? "bg image name missing..."
                          : buttonImageName.empty() ? "button Image name missing..."
                                                    : nullptr;
    if (missing) {
        engine::Debug::LogError(std::string("[EventSale] Integrity Check failed : ") + missing);
        return false;
    }
    // A missing list counts as zero packages and fails like a wrong number. The popup has three
    // slots, one for each package.
    const std::size_t count = listEventSalePackages_ ? listEventSalePackages_->size() : 0;
    if (count != 3) {
        engine::Debug::LogError(engine::Format(
            "[EventSale] Integrity Check failed : package count is {0}, three are needed...", count));
        return false;
    }
    isVerified = true;
    return true;
}

// ---- questions ----

bool EventSaleManager::IsEventOn() const {
    if (!isVerified || !exposeInfo_) return false;
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    if (!user || user->game_level < kMinLevel) return false;
    // Owning every package ends the sale, except while its reward is still to be drawn. Even then
    // the remaining time below must be above zero.
    if (IsPurchasedAll() && !NeedToReward()) return false;
    return exposeInfo_->pack_remain_time > 0;
}

bool EventSaleManager::IsPurchasedAll() const {
    // No list means nothing is left to buy, so the answer is yes, as for an empty list. Without
    // purchase records, by contrast, any listed package counts as not owned. With packages 17, 19
    // and 22 and purchases of 17 and 19, the search stops at 22 and returns false.
    if (!listEventSalePackages_) return true;
    for (const PackageList_Json& package : *listEventSalePackages_) {
        const bool owned = listPurchasedInfo_ &&
                           std::any_of(listPurchasedInfo_->begin(), listPurchasedInfo_->end(),
                                       [&](const EventSalePurchasedInfo& row) { return row.pay_id == package.pid; });
        if (!owned) return false;
    }
    return true;
}

// Read from Prefs on each call, so a reward earned in an earlier run is still found. Only the
// value 1 counts as pending.
bool EventSaleManager::NeedToReward() const { return engine::Prefs::GetInt(KEY_EVENT_SALE_REWARD, 0) == 1; }

int EventSaleManager::GroupInterval(std::string_view group) {
    if (group == "c" || group == "f") return 3;
    if (group == "d" || group == "g") return 4;
    if (group == "e" || group == "h") return 5;
    return 2;
}

bool EventSaleManager::IsPlayCountReachToShowPopup() const {
    // The test for zero is needed because 0 modulo any interval is 0, which would offer the popup
    // before the first play. For group "c" the interval is 3, so counts 3, 6 and 9 answer yes.
    if (!IsEventOn() || exposeInfo_->group.empty() || playCount <= 0) return false;
    return playCount % GroupInterval(exposeInfo_->group) == 0;
}

std::string EventSaleManager::GetIAPBundleIDByPid(int pid) {
    for (const PidRow& row : kPidProducts)
        if (row.pid == pid) return std::string(kProductNames[static_cast<std::size_t>(row.product)]);
    return "N/A";
}

// Turns the server's group letter into the label for a to e; another letter or a missing record
// gives "N/A".
std::string EventSaleManager::GetUserGroup() const {
    if (!exposeInfo_) return "N/A";
    const std::string& group = exposeInfo_->group;
    if (group == "a") return "1";
    if (group == "b") return "2";
    if (group == "c") return "3-1";
    if (group == "d") return "3-2";
    if (group == "e") return "3-3";
    return "N/A";
}

// Hands out a copy, so later purchases do not show in it. On false, out keeps what it held.
bool EventSaleManager::TryToGetPurchasedInfo(std::vector<EventSalePurchasedInfo>& out) const {
    if (!listPurchasedInfo_) return false;
    out = *listPurchasedInfo_;
    return true;
}

bool EventSaleManager::TryToGetEventSalePackageList(std::vector<PackageList_Json>& out) const {
    if (!listEventSalePackages_) return false;
    out = *listEventSalePackages_;
    return true;
}

// ---- changes ----

void EventSaleManager::RegistPurchasedItem(int pid) {
    // The rows are those of the game data, so a purchase added here is part of what gets saved.
    // Adding may move the vector's storage, so pointers to its rows do not survive this call.
    if (!listPurchasedInfo_) return;
    const bool known = std::any_of(listPurchasedInfo_->begin(), listPurchasedInfo_->end(),
                                   [pid](const EventSalePurchasedInfo& row) { return row.pay_id == pid; });
    // A product reported twice keeps one row.
    if (known) return;
    EventSalePurchasedInfo row;
    row.pay_id = pid;
    listPurchasedInfo_->push_back(std::move(row));
}

void EventSaleManager::RewardComplete() {
    // Zero time makes IsEventOn false at once. A running timer then ends on its next tick: 0 minus
    // 1 gives -1, which OnTick treats as run out, and that is also where the popup offer before
    // the coin shop is removed.
    if (exposeInfo_) exposeInfo_->pack_remain_time = 0;
    engine::Prefs::SetInt(KEY_EVENT_SALE_REWARD, 0);
}

void EventSaleManager::SaveNeedToReward() { engine::Prefs::SetInt(KEY_EVENT_SALE_REWARD, 1); }

std::string EventSaleManager::AddPurchaseOrder(int position) {
    const std::string old = engine::Prefs::GetString(KEY_PURCHASE_ORDER);
    // Positions are joined in the order of the calls: 2 and then 3 are stored as "2,3". Repeats
    // are kept.
    const std::string text = old.empty() ? std::to_string(position) : old + "," + std::to_string(position);
    engine::Prefs::SetString(KEY_PURCHASE_ORDER, text);
    return text;
}

void EventSaleManager::ClearPurchaseOrder() { engine::Prefs::DeleteKey(KEY_PURCHASE_ORDER); }

void EventSaleManager::SetPurchaseComplete() { engine::Prefs::DeleteKey(KEY_PURCHASE_ORDER); }

void EventSaleManager::IncreasePlayCount() {
    if (!IsEventOn()) return;
    // Both counters stop at the largest int, since a signed overflow is undefined. ResetPlayCount
    // clears only playCount, so totalPlayCount keeps growing over several popup intervals.
    if (playCount < std::numeric_limits<int>::max()) ++playCount;
    if (totalPlayCount < std::numeric_limits<int>::max()) ++totalPlayCount;
}

// ---- countdown ----

std::uint64_t EventSaleManager::SubscribeRemainTimeChangeEvent(const engine::Object* owner,
                                                               RemainTimeCallback callback) {
    // Handles start at 1, so a caller can use 0 for "not subscribed", as EventSalePopup does.
    const std::uint64_t handle = nextSubscriber_++;
    Subscriber subscriber{handle, owner ? owner->lifeToken() : std::weak_ptr<const void>(), owner != nullptr,
                          std::move(callback)};
    // A copy goes into the list and the local one is called, because the callback may subscribe
    // others and move the list's storage. This first call happens before the caller has its
    // handle. A null owner sets hasOwner to false, and such a subscriber stays until it is
    // unsubscribed.
    notificationOnRemainTimerChange_.push_back(subscriber);
    if (subscriber.callback) subscriber.callback(exposeInfo_ ? exposeInfo_->pack_remain_time : 0);
    return handle;
}

void EventSaleManager::UnsubscribeRemainTimeChangeEvent(std::uint64_t handle) {
    std::erase_if(notificationOnRemainTimerChange_, [handle](const Subscriber& s) { return s.handle == handle; });
}

void EventSaleManager::OnTick(int sec) {
    if (!exposeInfo_) return;
    // Changes the shared record, so the remaining time is saved with the game data. The result may
    // drop below zero: 1 second left and a tick of 3 give -2, and subscribers receive that value.
    exposeInfo_->pack_remain_time -= sec;
    const int left = exposeInfo_->pack_remain_time;
    std::erase_if(notificationOnRemainTimerChange_,
                  [](const Subscriber& s) { return s.hasOwner && s.life.expired(); });
    // A snapshot: a subscriber may leave while it is told.
    const std::vector<Subscriber> subscribers = notificationOnRemainTimerChange_;
    for (const Subscriber& s : subscribers) {
        // The snapshot may hold someone whom an earlier callback in this round removed or whose
        // owner it destroyed, so both are tested again just before the call.
        const bool still = std::any_of(notificationOnRemainTimerChange_.begin(), notificationOnRemainTimerChange_.end(),
                                       [&](const Subscriber& o) { return o.handle == s.handle; });
        if (still && s.callback && !(s.hasOwner && s.life.expired())) s.callback(left);
    }
    // Runs after the subscribers have been told, so they see the final value before the timer
    // ends.
    if (left <= 0) {
        GameGlobalData::showBeforeCoinshop.RemovePopup(POPUP_DEFINE::POPUP_EVENT_SALE);
        if (LifeManager* lives = LifeManager::Instance()) lives->KillTimer(timer_);
        timer_.Stop();
    }
}

// ---- pictures ----

std::optional<std::string>& EventSaleManager::Texture(Picture which) {
    return which == Picture::Button ? texButton : which == Picture::Title ? texTitle : texBG;
}

EventSaleManager::Pending& EventSaleManager::PendingOf(Picture which) {
    return which == Picture::Button  ? delayedAssignButtonImage_
           : which == Picture::Title ? delayedAssignTitleImage_
                                     : delayedAssignBGImage_;
}

void EventSaleManager::Assign(Picture which, const engine::Object* owner, ImageReceiver receiver) {
    if (!receiver) return;
    // A loaded picture is delivered once and the receiver is not kept, so a later SetTexture will
    // not reach it. Only a receiver that had to wait is stored.
    if (const std::optional<std::string>& loaded = Texture(which)) {
        receiver(*loaded);
        return;
    }
    PendingOf(which) = {owner, owner ? owner->lifeToken() : std::weak_ptr<const void>(), std::move(receiver)};
}

void EventSaleManager::CancelAssign(Picture which, const engine::Object* owner) {
    Pending& pending = PendingOf(which);
    // A view that closes late must not remove the receiver of the view that replaced it, so only
    // the current owner can cancel.
    if (pending.owner == owner) pending = {};
}

void EventSaleManager::SetTexture(Picture which, const std::string& sprite) {
    // Stored before anyone is told, so an Assign made from inside the receiver already finds the
    // picture.
    Texture(which) = sprite;
    Pending& pending = PendingOf(which);
    if (!pending.receiver) return;
    if (pending.owner && pending.life.expired()) {
        pending = {};
        return;
    }
    // The receiver stays pending: a view that asked once keeps what it asked for.
    const ImageReceiver receiver = pending.receiver;
    // Called through a copy, because the receiver may assign or cancel and so replace the pending
    // entry while it is running.
    receiver(sprite);
}

void EventSaleManager::AssignButtonImage(const engine::Object* owner, ImageReceiver receiver) {
    Assign(Picture::Button, owner, std::move(receiver));
}
void EventSaleManager::AssignBGImage(const engine::Object* owner, ImageReceiver receiver) {
    Assign(Picture::BG, owner, std::move(receiver));
}
void EventSaleManager::AssignTitleImage(const engine::Object* owner, ImageReceiver receiver) {
    Assign(Picture::Title, owner, std::move(receiver));
}
void EventSaleManager::CancelAssignButtonImage(const engine::Object* owner) { CancelAssign(Picture::Button, owner); }
void EventSaleManager::CancelAssignBGImage(const engine::Object* owner) { CancelAssign(Picture::BG, owner); }
void EventSaleManager::CancelAssignTitleImage(const engine::Object* owner) { CancelAssign(Picture::Title, owner); }
void EventSaleManager::SetButtonTexture(const std::string& sprite) { SetTexture(Picture::Button, sprite); }
void EventSaleManager::SetBGTexture(const std::string& sprite) { SetTexture(Picture::BG, sprite); }
void EventSaleManager::SetTitleTexture(const std::string& sprite) { SetTexture(Picture::Title, sprite); }

void EventSaleManager::CheckImagesDownloaded() {
    CheckImage(Picture::Button, buttonImageName);
    CheckImage(Picture::Title, titleImageName);
    CheckImage(Picture::BG, bgImageName);
}

bool EventSaleManager::IsImageExistInDevice(std::string_view fileName) const {
    if (!ServerPicture::IsPlainName(fileName)) return false;
    return engine::FileSystem::Exists(engine::FileSystem::persistentDataPath() / kImageFolder /
                                      std::string(fileName));
}

std::string EventSaleManager::ImageUrl(std::string_view fileName) const {
    // Any number of trailing slashes is cut so that exactly one stands between the base and the
    // encoded name.
    std::string base = url;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/" + ServerPicture::EncodeForUrl(fileName);
}

void EventSaleManager::CheckImage(Picture which, const std::string& fileName) {
    // A server name that is not a plain file name never becomes a path.
    if (!ServerPicture::IsPlainName(fileName)) {
        engine::Debug::LogError("[EventSale] Image name refused: " + engine::FileSystem::PrintableName(fileName));
        return;
    }
    DownloadAndSaveImage(which, fileName);
}

void EventSaleManager::DownloadAndSaveImage(Picture which, const std::string& fileName) {
    engine::Ref<EventSaleManager> self(this);
    // The lambda copies the file name, since the answer may come long after this call. A failure
    // leads to RetryLater, which comes back here; there is no limit on the tries. A name refused
    // in CheckImage never enters this loop.
    ServerPicture::Fetch(ImageUrl(fileName), std::string(kImageFolder), fileName, lifeToken(),
                         [self, which, fileName](std::optional<std::string> sprite) {
                             EventSaleManager* live = self.get();
                             if (!live) return;
                             if (sprite) {
                                 live->SetTexture(which, *sprite);
                                 return;
                             }
                             engine::Debug::LogError(
                                 engine::Format("[EventSale] Image {0} download failed {1}", fileName, "no picture"));
                             live->StartCoroutine(live->RetryLater(which, fileName));
                         });
}

// The name is taken by value because the coroutine outlives the call that started it; a reference
// could dangle during the wait.
engine::Routine EventSaleManager::RetryLater(Picture which, std::string fileName) {
    co_await engine::WaitForSecondsRealtime(kImageRetrySeconds);
    DownloadAndSaveImage(which, fileName);
}

void EventSaleManager::PrintInfo() const {
    engine::Debug::LogError(
        engine::Format("ExposeInfo - remainTime:{0}", exposeInfo_ ? exposeInfo_->pack_remain_time : 0));
    engine::Debug::LogError(engine::Format("ImageInfo - URL:{0} Title:{1} BG:{2} Button:{3}", url, titleImageName,
                                           bgImageName, buttonImageName));
    engine::Debug::LogError("-- PACAKGE --");
    if (!listEventSalePackages_) return;
    for (std::size_t i = 0; i < listEventSalePackages_->size(); ++i)
        engine::Debug::LogError(engine::Format("{0} : [{1}] {2}", i, (*listEventSalePackages_)[i].pid,
                                               (*listEventSalePackages_)[i].name));
}
