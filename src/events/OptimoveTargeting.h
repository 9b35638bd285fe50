#pragma once
// The targeted offer: one package an outside marketing service picks for the player's
// segment, passed down with the game-init reply, shown in popup 85 while its time lasts: at
// the session's first lobby, before the coin shop when the offer asks for it, and after a
// number of levels (the lobby's play-count step).
//
// DataManager keeps the records and counts the offer's time down on LifeManager's per-second
// timer; Manager holds the rules that queue the popup and the two reports to the server.
#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/records/OptimoveRecords.h"
#include "core/records/ShopRecords.h"
#include "economy/LifeManager.h"
#include "engine/Json.h"

namespace OptimoveTargeting {

class DataManager {
public:
    OptimoveExposeInfo exposeInfo;
    PackageList_Json packageInfo;
    LifeManager::TimerHandle countdown;            // the running countdown, or none
    std::function<void(int)> OnReaminTimeChange;   // the seconds left after every tick

    DataManager() = default;
    ~DataManager() = default; // a timer left running finds the manager gone and does nothing
    DataManager(const DataManager&) = delete;
    DataManager& operator=(const DataManager&) = delete;

    // Keeps the rules and the list's first package (the list is not empty), logs both and
    // starts the countdown again.
    void Initialize(const OptimoveExposeInfo& info, const std::vector<PackageList_Json>& listPacakge);
    // One countdown step of `sec` whole seconds; at 0 or below the offer leaves the coin shop's
    // front and the countdown stops.
    void OnTick(int sec);
    void StopCountdown();

    // The package's eight bundles in order, (item id, count); id 0 is an empty bundle.
    static std::array<std::pair<int, int>, 8> Bundles(const PackageList_Json& package);
    // The seconds of unlimited lives (item 10) the package's bundles hold together.
    static int UnlimitedLifeSeconds(const PackageList_Json& package);
    static constexpr int kUnlimitedLifeItem = 10;

    const OptimoveExposeInfo& ExposeInfo() const { return exposeInfo; }
    const PackageList_Json& PackageInfo() const { return packageInfo; }
    bool IsPopupShowed() const { return exposeInfo.is_view == 1; }
    void SetPopupShowed() { exposeInfo.is_view = 1; }

private:
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

class Manager {
public:
    bool isInitialize = false;
    DataManager optimoveData;
    bool popupShowOnSessionStart = false;
    int playCount = 0;

    // Takes the offer when both records are there and the list holds a package; otherwise
    // the offer taken earlier in the run stays as it was. An offer shown before the coin shop
    // registers popup 85 there.
    void Initialize(const OptimoveExposeInfo* exposeInfo, const std::vector<PackageList_Json>* listPackage);

    // The session-start show: nothing when viewed or out of time; in the lobby before its
    // start-up ordering a start-up candidate, else queued.
    void ShowPopup();
    bool IsPopupShowedOnSessionStart() const { return popupShowOnSessionStart; }
    void SetPopupShowedOnSessionStart() { popupShowOnSessionStart = true; }

    void IncreasePlayCount();
    bool IsPlayCountReachToShowPopup() const;
    void ResetPlayCount() { playCount = 0; }

    // Marks the offer viewed and tells the server ("set_ev_optimove_view").
    void SendPopupShowed();
    // Tells the server the free bonus was claimed ("set_ev_optimove_bonus"); onComplete(true)
    // once the server accepted it, onComplete(false) when it refused or could not be reached.
    void SendBonusClaimed(int pid, std::function<void(bool accepted)> onComplete);

    // A claimed bonus is spent: its time ends, it leaves the coin shop's front and no rule
    // offers it again until the next game initialisation brings an offer.
    void SetOfferSpent();

    bool IsInitialized() const { return isInitialize; }
    const DataManager& DataMgr() const { return optimoveData; }
    DataManager& DataMgr() { return optimoveData; }
    bool IsBeforeCoinShop() const { return optimoveData.exposeInfo.is_before_coinshop == 1; }
    bool IsShowWhenPlayCount() const { return optimoveData.exposeInfo.show_playcount != 0; }
    bool IsShowOnce() const { return optimoveData.exposeInfo.is_once == 1; }
    bool IsBonus() const { return optimoveData.packageInfo.package_type == kBonusPackageType; }
    bool IsPopupShowed() const { return optimoveData.IsPopupShowed(); }

    static constexpr int kBonusPackageType = 4;
};

} // namespace OptimoveTargeting
