/*
 * Holds one targeted offer and decides when its popup may appear. Manager::Initialize hands the
 * offer to DataManager, which starts a countdown on the LifeManager clock; OnTick lowers
 * pack_remain_time, and the show and play-count checks read that value to tell whether the offer
 * still runs. When it runs out, or SetOfferSpent is called, the offer leaves the before-coin-shop
 * list and the timer is killed. The play counter and the messages to the server work beside this
 * path.
 */
#include "events/OptimoveTargeting.h"

#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/StringFormat.h"
#include "events/MetaContentsManager.h"
#include "lobby/Lobby.h"
#include "server/NetworkManager.h"

namespace OptimoveTargeting {

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

// Asks for a current engine first and gives null without one; callers then skip their timer work.
LifeManager* Clock() { return engine::Engine::HasCurrent() ? LifeManager::Instance() : nullptr; }

} // namespace

void DataManager::Initialize(const OptimoveExposeInfo& info, const std::vector<PackageList_Json>& listPacakge) {
    exposeInfo = info;
    // Needs a list that is not empty, which Manager::Initialize checks beforehand. Only the first
    // package is used.
    packageInfo = listPacakge.front();
    engine::Debug::Log(engine::Format(
        "[OptiMove] Segment:{0}  action_id:{1}   is_view:{2}   is_once:{3} is_before_coinshop:{4} "
        "is_show_playcount:{5}",
        exposeInfo.target_group, exposeInfo.action_id, exposeInfo.is_view, exposeInfo.is_once,
        exposeInfo.is_before_coinshop, exposeInfo.show_playcount));
    engine::Debug::Log(engine::Format("[OptiMove] Package pid:{0} type:{1} name:{2} price:{3} ID_1:{4}  ID_1_Cnt:{5}",
                                      packageInfo.pid, packageInfo.package_type, packageInfo.name, packageInfo.price,
                                      packageInfo.bundle_1_id, packageInfo.bundle_1_cnt));
    // A second offer would otherwise overwrite the handle and leave the old timer running, so the
    // time would fall twice per tick.
    StopCountdown();
    if (LifeManager* clock = Clock()) {
        // The timer runs on the app clock; it reaches this manager only while the manager lives.
        countdown = clock->CreateTimer([this, alive = std::weak_ptr<int>(alive_)](int sec) {
            if (!alive.expired()) OnTick(sec);
        });
    } else {
        engine::Debug::LogWarning("[OptiMove] no app clock: the offer's time does not count down");
    }
}

void DataManager::OnTick(int sec) {
    // The result can drop below zero: 3 s left and a tick of 5 s give -2. That is why the checks
    // compare with 0 by order and not by equality.
    exposeInfo.pack_remain_time -= sec;
    // Told before the end check, so listeners also see the value that ends the offer.
    if (OnReaminTimeChange) OnReaminTimeChange(exposeInfo.pack_remain_time);
    if (exposeInfo.pack_remain_time > 0) return;
    G::showBeforeCoinshop.RemovePopup(D::POPUP_OPTIMOVE_TARGETING);
    StopCountdown();
}

void DataManager::StopCountdown() {
    if (!countdown) return;
    if (LifeManager* clock = Clock()) clock->KillTimer(countdown);
    // Cleared even when there was no clock to kill it on, so a repeated call returns at once.
    countdown = {};
}

std::array<std::pair<int, int>, 8> DataManager::Bundles(const PackageList_Json& p) {
    return {{{p.bundle_1_id, p.bundle_1_cnt},
             {p.bundle_2_id, p.bundle_2_cnt},
             {p.bundle_3_id, p.bundle_3_cnt},
             {p.bundle_4_id, p.bundle_4_cnt},
             {p.bundle_5_id, p.bundle_5_cnt},
             {p.bundle_6_id, p.bundle_6_cnt},
             {p.bundle_7_id, p.bundle_7_cnt},
             {p.bundle_8_id, p.bundle_8_cnt}}};
}

int DataManager::UnlimitedLifeSeconds(const PackageList_Json& package) {
    int seconds = 0;
    // Entries of the same item add up: 1800 and 3600 give 5400. Counts of zero or less are left
    // out and cannot lower the sum.
    for (const auto& [id, count] : Bundles(package))
        if (id == kUnlimitedLifeItem && count > 0) seconds += count;
    return seconds;
}

void Manager::Initialize(const OptimoveExposeInfo* exposeInfo, const std::vector<PackageList_Json>* listPackage) {
    if (!exposeInfo || !listPackage || listPackage->empty()) return;
    optimoveData.Initialize(*exposeInfo, *listPackage);
    if (IsBeforeCoinShop())
        G::showBeforeCoinshop.AddPopup(D::POPUP_OPTIMOVE_TARGETING, ShowBeforeCoinshop::USE_POPUP_TYPE::ALL);
    isInitialize = true;
}

void Manager::ShowPopup() {
    if (optimoveData.exposeInfo.is_view == 1 || optimoveData.exposeInfo.pack_remain_time <= 0) return;
    // In the lobby, before the start-up popups have been checked, the offer joins the lobby's own
    // list. If no lobby object exists it is queued directly.
    if (G::CURRENT_SCENE == G::LOBBY_SCENE && !G::isCheckedGameStartUpPopup) {
        if (Lobby* lobby = Lobby::Existing()) {
            lobby->AddFirstShowPopupList(D::POPUP_OPTIMOVE_TARGETING);
            return;
        }
    }
    D::Add(D::POPUP_OPTIMOVE_TARGETING);
}

void Manager::SetOfferSpent() {
    // Zero time makes ShowPopup, IncreasePlayCount and IsPlayCountReachToShowPopup all refuse the
    // offer from here on.
    optimoveData.exposeInfo.pack_remain_time = 0;
    G::showBeforeCoinshop.RemovePopup(D::POPUP_OPTIMOVE_TARGETING);
    optimoveData.StopCountdown();
}

void Manager::IncreasePlayCount() {
    if (isInitialize && optimoveData.exposeInfo.pack_remain_time > 0 && IsShowWhenPlayCount()) ++playCount;
}

bool Manager::IsPlayCountReachToShowPopup() const {
    // With show_playcount at 3 this turns true when playCount reaches 3 and stays true for higher
    // counts while the offer runs.
    return isInitialize && optimoveData.exposeInfo.pack_remain_time > 0 && IsShowWhenPlayCount() &&
           playCount >= optimoveData.exposeInfo.show_playcount;
}

void Manager::SendPopupShowed() {
    // Marked locally first, so the mark is set even when there is no network manager to tell.
    optimoveData.SetPopupShowed();
    if (NetworkManager* network = NetworkManager::Instance()) network->SendOptivmovePopupShow();
}

void Manager::SendBonusClaimed(int pid, std::function<void(bool accepted)> onComplete) {
    NetworkManager* network = NetworkManager::Instance();
    if (!network) {
        // Answers false at once, so the caller is not left waiting for a request that was never
        // sent.
        if (onComplete) onComplete(false);
        return;
    }
    network->SendOptivmoveBonusEarn(pid, std::move(onComplete));
}

} // namespace OptimoveTargeting
