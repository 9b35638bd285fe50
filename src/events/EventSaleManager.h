#pragma once
// The event sale: three packages on offer for a limited time, the first free. This model keeps
// the sale's records, checks once per run that the server's set-up is complete, caches the
// sale's three pictures, counts the time down once a second for its subscribers, offers the
// sale popup before the coin shop, and answers what the lobby, the popups, the shops and
// analytics ask of it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Singleton.h"
#include "core/records/EventSaleRecords.h"
#include "core/records/ShopRecords.h"
#include "engine/Json.h"
#include "engine/Routine.h"

namespace engine {
class Object;
}

class EventSaleManager : public Singleton<EventSaleManager> {
public:
    static constexpr std::string_view KEY_PURCHASE_ORDER = "EVENTSALE_PURCHASE_ORDER";
    static constexpr std::string_view KEY_EVENT_SALE_REWARD = "EVENTSALE_NEED_REWARD";
    // The sale's pictures are kept in this folder of the data folder.
    static constexpr std::string_view kImageFolder = "event_sale";
    static constexpr double kImageRetrySeconds = 30.0;
    static constexpr int kMinLevel = 16;

    enum class BUNDLE_ID : int {
        NONE = -1,
        dv2_exclusive_199 = 0,
        dv2_exclusive_299 = 1,
        dv2_exclusive_399 = 2,
        dv2_exclusive_499 = 3,
        dv2_exclusive_599 = 4,
        dv2_exclusive_699 = 5,
        dv2_exclusive_899 = 6,
        dv2_exclusive_999 = 7,
        dv2_exclusive_1499 = 8,
        dv2_exclusive_1999 = 9,
        dv2_exclusive_2999 = 10,
        dv2_exclusive_3999 = 11,
        BUNDLE_ID_END = 12,
    };

    bool isStartUp = false;
    bool isVerified = false;
    bool isShowThisSession = false;
    bool isShownPreviousCoinsShop = false;
    int playCount = 0;
    int totalPlayCount = 0;

    // The records of the run's game data, not copies: the countdown and the purchases
    // change what the state cache saves. GameDataManager hands them over at every load,
    // so they always point into the current record.
    EventSaleExposeInfo* exposeInfo() const { return exposeInfo_; }
    std::vector<EventSalePurchasedInfo>* listPurchasedInfo() const { return listPurchasedInfo_; }
    std::vector<PackageList_Json>* listEventSalePackages() const { return listEventSalePackages_; }

    // Keeps the three. Without exposure info it exposes an empty record of its own
    // (remaining 0, no group) and leaves the lists as they were.
    void Initialize(EventSaleExposeInfo* exposeInfo, std::vector<EventSalePurchasedInfo>* purchasedInfo,
                    std::vector<PackageList_Json>* listPackage);

    // Image names from the server options.
    void set_Url(std::string value) { url = std::move(value); }
    void set_TitleImageName(std::string value) { titleImageName = std::move(value); }
    void set_BGImageName(std::string value) { bgImageName = std::move(value); }
    void set_ButtonImageName(std::string value) { buttonImageName = std::move(value); }

    std::string url;              // base address of the image files
    std::string titleImageName;
    std::string bgImageName;
    std::string buttonImageName;
    // Loaded pictures, as runtime sprite names; none until loaded.
    std::optional<std::string> texTitle;
    std::optional<std::string> texBG;
    std::optional<std::string> texButton;

    // ---- set-up ----
    // Once per run, from the lobby's start: verifies, loads the pictures, offers popup 83 before
    // the coin shop and starts the countdown, when the sale has time left.
    void StartUp();
    bool Verification();

    // ---- questions ----
    bool IsEventOn() const;
    bool IsPurchasedAll() const;
    bool NeedToReward() const;
    bool IsPlayCountReachToShowPopup() const;
    static std::string GetIAPBundleIDByPid(int pid);
    std::string GetUserGroup() const;
    bool TryToGetPurchasedInfo(std::vector<EventSalePurchasedInfo>& out) const;
    bool TryToGetEventSalePackageList(std::vector<PackageList_Json>& out) const;
    // The play-count interval of the group (2 for an unknown one).
    static int GroupInterval(std::string_view group);

    // ---- changes ----
    void RegistPurchasedItem(int pid);
    void RewardComplete();
    void SaveNeedToReward();
    std::string AddPurchaseOrder(int position);
    void ClearPurchaseOrder();
    void SetPurchaseComplete();
    void IncreasePlayCount();
    void ResetPlayCount() { playCount = 0; }

    // ---- countdown ----
    using RemainTimeCallback = std::function<void(int)>;
    // Calls `callback` at once with the time left, then at every tick, while `owner` lives.
    // Returns the handle to unsubscribe with.
    std::uint64_t SubscribeRemainTimeChangeEvent(const engine::Object* owner, RemainTimeCallback callback);
    void UnsubscribeRemainTimeChangeEvent(std::uint64_t handle);
    void OnTick(int sec);
    bool IsTimerRunning() const { return static_cast<bool>(timer_); }

    // ---- pictures ----
    // A receiver gets the picture's sprite name at once when it is loaded, else becomes the one
    // pending receiver of it (replacing an earlier one). Receivers are keyed by their owner.
    using ImageReceiver = std::function<void(const std::string& sprite)>;
    void AssignButtonImage(const engine::Object* owner, ImageReceiver receiver);
    void AssignBGImage(const engine::Object* owner, ImageReceiver receiver);
    void AssignTitleImage(const engine::Object* owner, ImageReceiver receiver);
    void CancelAssignButtonImage(const engine::Object* owner);
    void CancelAssignBGImage(const engine::Object* owner);
    void CancelAssignTitleImage(const engine::Object* owner);
    void SetButtonTexture(const std::string& sprite);
    void SetBGTexture(const std::string& sprite);
    void SetTitleTexture(const std::string& sprite);
    void CheckImagesDownloaded();
    bool IsImageExistInDevice(std::string_view fileName) const;
    void PrintInfo() const;


protected:
    void Awake() override;

private:
    struct Pending {
        const engine::Object* owner = nullptr;
        std::weak_ptr<const void> life;
        ImageReceiver receiver;
    };
    struct Subscriber {
        std::uint64_t handle = 0;
        std::weak_ptr<const void> life;
        bool hasOwner = false;
        RemainTimeCallback callback;
    };
    enum class Picture { Button, Title, BG };

    void Assign(Picture which, const engine::Object* owner, ImageReceiver receiver);
    void CancelAssign(Picture which, const engine::Object* owner);
    void SetTexture(Picture which, const std::string& sprite);
    std::optional<std::string>& Texture(Picture which);
    Pending& PendingOf(Picture which);
    // Reads the stored picture, else downloads it, retrying every 30 s until it arrives.
    void CheckImage(Picture which, const std::string& fileName);
    void DownloadAndSaveImage(Picture which, const std::string& fileName);
    std::string ImageUrl(std::string_view fileName) const;
    engine::Routine RetryLater(Picture which, std::string fileName);

    EventSaleExposeInfo ownExposeInfo_;
    EventSaleExposeInfo* exposeInfo_ = nullptr;
    std::vector<EventSalePurchasedInfo>* listPurchasedInfo_ = nullptr;
    std::vector<PackageList_Json>* listEventSalePackages_ = nullptr;

    std::vector<Subscriber> notificationOnRemainTimerChange_;
    std::uint64_t nextSubscriber_ = 1;
    engine::RoutineHandle timer_;
    Pending delayedAssignButtonImage_;
    Pending delayedAssignBGImage_;
    Pending delayedAssignTitleImage_;
};
