/*
 * Runs the targeted offer's popup from opening to closing. ShowPopup copies the offer's package,
 * InitPopup derives the layout type and the store product from that copy, and the buttons then
 * lead either to the server's bonus grant or to a store purchase. Replies arrive later as
 * callbacks, so the flags isTween, isClaiming and isCounting decide which presses and closes are
 * accepted meanwhile. InitPopup has to run before anything else here, since claiming, buying and
 * the analytics read packageInfo, type and productID. BuildTemplate creates the objects and the
 * view that InitPopup fills.
 */
#include "events/OptimoveTargetingPopup.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "analytics/events/AppEventParameters.h"
#include "core/GameConstant.h"
#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/LocalDataManager.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "core/records/CoinPurchaseEventInfo.h"
#include "core/ui/ImageManager.h"
#include "economy/GoodsEarnManager.h"
#include "economy/StoreService.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/StringFormat.h"
#include "engine/Time.h"
#include "events/MetaContentsManager.h"
#include "lobby/Lobby.h"
#include "platform/InAppStore.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;
using Type = OptimoveTargetingPopup::PopupType;
using Event = OptimoveTargetingPopup::EnumAppEventList;
using Reached = OptimoveTargetingPopup::EnumPurchaseStepReached;
using AppEventParam::AppEventParameters;
using AppEventParam::ParamType;

// The bundle item id that means coins. It selects the coin picture and coin text, and sends a
// bonus through CoinCount instead of GameUtils::EarnItemByIID.
constexpr int kCoinItem = 9;
constexpr int kCoinPicture = 8; // the coins' picture among the package pictures
constexpr int kCoinsPerStep = 10;
// Seconds CoinCount waits in the lobby before the first coins are added, so the balance does not
// rise the moment the coins set off.
constexpr float kCoinFlightWait = 1.1f;
constexpr float kCoinWander = 0.15f;
constexpr float kCoinFlight = 1.f;
constexpr int kExclusivePackFirst = 200;
constexpr int kExclusivePackLast = 245;
// Shared by BuildTemplate, which makes this many slots, and InitPopup, which reads no bundle past
// it. Change the layout positions along with it.
constexpr std::size_t kPackageSlots = 5;

void ShowWait(bool show, bool useLoadingBlocker) {
    if (NetworkManager* network = NetworkManager::Instance()) network->ShowLoadingAnimation(show, useLoadingBlocker);
}

// Without a locale manager the key itself is shown instead of an empty label.
std::string Str(std::string_view key) {
    const LocaleManager* locale = LocaleManager::Instance();
    return locale ? locale->GetStr(key) : std::string(key);
}

std::string CoinText(int coins) { return GameUtils::RewardCountToString(coins, true); }
std::string CountText(int count) { return GameUtils::RewardCountToString(count, false); }

// Coins take their picture from the package picture list, other items from GameUtils. Without an
// image manager the coin icon's name is empty.
std::string ItemIcon(int id) {
    if (id != kCoinItem) return GameUtils::GetItemIcon(id);
    ImageManager* images = ImageManager::Instance();
    return images ? images->SpriteAt(images->PackageItemImage, "PackageItemImage", kCoinPicture) : std::string();
}

// An object that is already gone gives a default vector, so callers need no null check.
engine::Vector3 WorldPosition(const engine::Ref<engine::GameObject>& object) {
    const engine::GameObject* live = object.get();
    return live ? live->transform().position() : engine::Vector3{};
}

// Returns a reference, so the fallback is a static that outlives the call.
const GameVariables& Tuning() {
    static const GameVariables defaults;
    const LocalDataManager* local = LocalDataManager::Instance();
    return local ? local->var : defaults;
}

// Both ends count: 200 and 245 mark an exclusive pack, while 199 and 246 leave productType as it
// was before.
void MarkProductKind(int pid) {
    if (pid >= kExclusivePackFirst && pid <= kExclusivePackLast) G::productType = G::eProductType::EXCLUSIVE_PACK;
}

// The purchase context failed and dropped.
void FailPurchaseContext(const PackageList_Json& package) {
    // The product globals are written only while a context exists; the reset below runs either way
    // and does nothing on an empty one.
    if (G::coinPurchaseInfo) {
        G::coinPurchaseInfo->purchaseStep = std::string(GameConstant::PURCHASE_COIN_PURCHASE_FAIL);
        MarkProductKind(package.pid);
        G::productSpecific = package.name;
    }
    G::coinPurchaseInfo.reset();
}

} // namespace

// Null when there is no MetaContentsManager, so each caller checks it. The pointer leads into that
// manager's own member, which is why it is fetched anew for each use and not kept.
OptimoveTargeting::Manager* OptimoveTargetingPopup::Manager() {
    MetaContentsManager* meta = MetaContentsManager::Instance();
    return meta ? &meta->optimoveManager : nullptr;
}

// Fills the view before BeginShow starts the opening tween; TweenComp then clears isTween, and
// until that the buttons do nothing.
void OptimoveTargetingPopup::ShowPopup() {
    if (isTween) return;
    OptimoveTargeting::Manager* manager = Manager();
    if (!manager || !manager->IsInitialized()) {
        engine::Debug::LogWarning("[OptiMove] no offer on hand: popup 85 stays shut");
        return;
    }
    // The same object may be shown again, and a flag left from an earlier showing would make Close
    // and ClaimBonus return at once.
    isClaiming = false;
    isCounting = false;
    InitPopup();
    popupOpenTime = engine::Time::realtimeSinceStartup();
    nPurchaseClickCount = 0;
    BeginShow(popupID, PopupBlocker::Scene, &OptimoveTargetingPopup::TweenComp);
}

void OptimoveTargetingPopup::TweenComp() { isTween = false; }

void OptimoveTargetingPopup::Close() {
    // Refuses while a server reply is awaited or coins are being counted. Those paths clear their
    // own flag first and then call Close themselves; a refused claim clears the flag and leaves
    // the popup open.
    if (isTween || isClaiming || isCounting) return;
    BeginClose(&OptimoveTargetingPopup::TweenCompClose);
}

void OptimoveTargetingPopup::TweenCompClose() {
    FinishClose();
    // Zero means no purchase attempt got as far as the count in Buy, so the conversion is reported
    // as stopped at the opening. A press that found no product does not raise the count and still
    // ends here.
    if (nPurchaseClickCount == 0)
        SendAppEvent(Event::OPTIMOVE_OFFER_CONVERSION_RATE_M, Reached::PopupOpend);
    HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
}

void OptimoveTargetingPopup::InitPopup() {
    OptimoveTargeting::Manager* manager = Manager();
    UIOptimovePopup* view = ui.get();
    if (!manager || !view) return;
    // A copy, so a later Initialize of the manager cannot change the package that an open popup
    // sells and reports.
    packageInfo = manager->DataMgr().PackageInfo();
    // Drops the product of an earlier showing. A bonus sets none, and Buy refuses to run while
    // this is empty.
    productID.reset();
    // The order decides: package type 4 wins whatever the bundles hold, and after that only the
    // first bundle counts. Id 0 gives COIN, 10 gives COIN_LIFE, any other PACKAGE; lives in the
    // second bundle behind another item therefore still give PACKAGE.
    if (manager->IsBonus())
        type = Type::BONUS;
    else if (packageInfo.bundle_1_id == 0)
        type = Type::COIN;
    else if (packageInfo.bundle_1_id == OptimoveTargeting::DataManager::kUnlimitedLifeItem)
        type = Type::COIN_LIFE;
    else
        type = Type::PACKAGE;

    if (type == Type::BONUS) {
        view->SetTitle(Str("Popup_Title_Segment_Sale_Free"));
        view->SetClaimButtonText(Str("Popup_Button_Segment_Sale_Free"));
        view->SetBonusItemIcon(ItemIcon(packageInfo.bundle_1_id));
        view->SetBonusCount(packageInfo.bundle_1_id == kCoinItem ? CoinText(packageInfo.bundle_1_cnt)
                                                                  : CountText(packageInfo.bundle_1_cnt));
        view->SetActivePriceField(false);
    } else {
        view->SetTitle(Str("Popup_Title_Segment_Sale_Exclusive_Offer"));
        view->SetClaimButtonText(Str("Popup_Button_Segment_Sale_Exclusive_Offer"));
        if (type == Type::COIN) {
            view->SetCoinOnlyCount(CoinText(packageInfo.coin));
        } else if (type == Type::COIN_LIFE) {
            view->SetCoinCount(CoinText(packageInfo.coin));
            view->SetLifeCount(CountText(packageInfo.bundle_1_cnt));
        } else {
            view->SetPackageCoinCount(CoinText(packageInfo.coin));
            const auto bundles = OptimoveTargeting::DataManager::Bundles(packageInfo);
            auto& slots = view->PackageImageTextList();
            // Bundle k goes to slot k without closing gaps: first ids of 5, 0 and 7 fill the first
            // and third slots and hide the second. The test on k comes first and also keeps the
            // index inside the bundles when the view has more slots.
            for (std::size_t k = 0; k < slots.size(); ++k) {
                if (k < kPackageSlots && bundles[k].first != 0)
                    slots[k].Init(GameUtils::GetItemIcon(bundles[k].first), CountText(bundles[k].second));
                else
                    slots[k].SetActive(false);
            }
        }
        view->SetActivePriceField(true);
        // The store product is chosen by the package's price, not by its pid; Buy passes the pid
        // to the store beside it.
        productID = MetaContentsManager::GetExclusiveBundleIDByPrice(packageInfo.price);
        FillPrices();
    }

    // A bonus or show-once offer counts as viewed as soon as it opens. Other offers are marked
    // after a purchase, so closing one unbought leaves it able to appear again.
    if (type == Type::BONUS || manager->IsShowOnce()) manager->SendPopupShowed();
    SendAppEvent(type == Type::BONUS ? Event::OPTIMOVE_REWARD_POPUP_OPENED_M : Event::OPTIMOVE_OFFER_POPUP_OPENED_M,
                 Reached::None);
    // All four tabs are set from the one type, so exactly one is on and a tab left from an earlier
    // showing goes off.
    view->SetActiveBonusTab(type == Type::BONUS);
    view->SetActivePackageTab(type == Type::PACKAGE);
    view->SetActiveCoinLifeTab(type == Type::COIN_LIFE);
    view->SetActiveCoinTab(type == Type::COIN);
}

// Prices come from the store's product, so they carry the player's currency. When the store has no
// such product yet, just the labels are emptied; productID stays set and the claim button still
// tries the purchase.
void OptimoveTargetingPopup::FillPrices() {
    UIOptimovePopup* view = ui.get();
    if (!view || !productID) return;
    const StoreService* store = StoreService::Instance();
    const std::optional<platform::StoreProduct> product = store ? store->FindProduct(*productID) : std::nullopt;
    if (!product) {
        engine::Debug::LogWarning("[OptiMove] the store does not know " + *productID + " yet: no prices");
        view->SetOriginalPrice("");
        view->SetSalePrice("");
        return;
    }
    const double sale = product->cents * 0.01;
    // A discount of 100 % or more has no price before it: the sale price stands alone.
    const int discount = packageInfo.discountrate_tag;
    const bool hasOriginal = discount < 100;
    // Works back from the sale price: 4.99 with a tag of 50 gives 4.99 / 0.5 = 9.98. A tag of 0 or
    // below gives the sale price itself, and the test for 100 keeps the divisor above zero.
    const double original = discount > 0 && hasOriginal ? sale / (1.0 - discount * 0.01) : sale;
    engine::Debug::Log(engine::Format(">>>> BundleID:{0}  PRICE:{1}   CODE:{2}   ORIGINAL:{3}   SALE:{4}", *productID,
                                      packageInfo.price, product->currencyCode, original, sale));
    view->SetOriginalPrice(hasOriginal ? engine::Format("{0} {1:0.00}", product->currencyCode, original)
                                       : std::string());
    // The strike image is a child of this text, so switching the object hides both. It is set in
    // both directions because an earlier showing may have turned it off.
    if (engine::Text* text = view->txtOriginalPrice.get()) text->gameObject()->SetActive(hasOriginal);
    view->SetSalePrice(engine::Format("{0} {1:0.00}", product->currencyCode, sale));
}

void OptimoveTargetingPopup::OnClaimButton() {
    if (isTween) return;
    if (type == Type::BONUS)
        ClaimBonus();
    else
        Buy();
}

// Closing a bonus popup claims the bonus too, so the player does not lose it by pressing the wrong
// button. After a refusal the popup is still open and either button tries again.
void OptimoveTargetingPopup::OnCloseButton() {
    if (isTween) return;
    if (type == Type::BONUS)
        ClaimBonus();
    else
        Close();
}

// ---- the free bonus ----

void OptimoveTargetingPopup::ClaimBonus() {
    // Keeps a second press from sending another claim while the first is unanswered or its coins
    // are still being counted.
    if (isTween || isClaiming || isCounting) return;
    OptimoveTargeting::Manager* manager = Manager();
    if (!manager) return;
    // Set before the request goes out. If the reply came within that call, setting the flag
    // afterwards would leave the popup locked.
    isClaiming = true;
    ShowWait(true, false);
    // The reply may come after the popup is destroyed, so the callback holds a Ref and asks it for
    // the popup instead of using a raw pointer.
    const engine::Ref<OptimoveTargetingPopup> self(this);
    manager->SendBonusClaimed(packageInfo.pid, [self](bool accepted) {
        if (OptimoveTargetingPopup* popup = self.get()) {
            popup->OnBonusReply(accepted);
            return;
        }
        // With the popup gone, OnBonusReply cannot run, so the waiting animation raised above is
        // taken down here.
        ShowWait(false, false);
    });
}

void OptimoveTargetingPopup::OnBonusReply(bool accepted) {
    // Cleared first, because the Close that ends EarnBonus refuses while a claim is open.
    isClaiming = false;
    ShowWait(false, false);
    if (!accepted) {
        // Nothing granted: the offer stays open for another try.
        engine::Debug::LogWarning("[OptiMove] the bonus was not granted; the offer stays");
        return;
    }
    // The bonus is spent: it is offered nowhere again in this run.
    if (OptimoveTargeting::Manager* manager = Manager()) manager->SetOfferSpent();
    // Goes out before EarnBonus changes the coin balance, which this event carries as a parameter.
    SendAppEvent(Event::OPTIMOVE_REWARD_CLAIMED_M, Reached::None);
    EarnBonus(packageInfo.bundle_1_id, packageInfo.bundle_1_cnt);
}

void OptimoveTargetingPopup::EarnBonus(int id, int count) {
    // Items other than coins are granted at once and the popup closes. Coins go through CoinCount,
    // which adds them in steps and closes the popup at its end.
    if (id != kCoinItem) {
        GameUtils::EarnItemByIID(id, count);
        Close();
        return;
    }
    // At least one step, because CoinCount divides by n. A count of 0 runs a single step that adds
    // nothing and then closes.
    const int n = std::max(1, count);
    const float total = GoodsEarnManager::GetTotalEmmisionTime(n);
    Lobby* lobby = G::CURRENT_SCENE == G::LOBBY_SCENE ? Lobby::Existing() : nullptr;
    if (lobby) {
        if (GoodsEarnManager* goods = GoodsEarnManager::Instance()) {
            const engine::Vector3 from = ui ? ui->BonusItemIconWorldPos() : engine::Vector3{};
            engine::Vector3 to = WorldPosition(lobby->CoinPos);
            // Keeps the flight in the icon's depth plane, whatever depth the lobby's counter has.
            to.z = from.z;
            goods->ShowEarnEffect(lobby->EarnParent.get(), Goods::Type::COIN, n, Tuning().EarnCoinScaleLobby, from, to,
                                  total, kCoinWander, kCoinFlight);
        }
    }
    // Set before the coroutine starts: outside the lobby it reaches its end without waiting, and a
    // flag set after that would never be cleared.
    isCounting = true;
    StartCoroutine(CoinCount(std::max(0, count), n, total));
}

engine::Routine OptimoveTargetingPopup::CoinCount(int coins, int n, float total) {
    // Whatever stops the count (a scene change), the coins still to add are added.
    struct Remainder {
        int left;
        // The object lives in the coroutine's frame, so destroying a suspended count runs this.
        // Each step lowers left before the next wait, so nothing is added twice: stopped after the
        // first 10 of 25 coins, it adds 15.
        ~Remainder() {
            if (left <= 0) return;
            if (NetworkManager* network = NetworkManager::Instance())
                if (UserInfo_Jons* user = network->userInfo()) user->coin += left;
        }
    } remainder{coins};
    // Read once, so the waits and both changes of the top UI depth follow the same answer for the
    // whole count.
    const bool inLobby = G::CURRENT_SCENE == G::LOBBY_SCENE;
    if (inLobby) {
        co_await engine::WaitForSeconds(kCoinFlightWait);
        // Asked for again after the wait, since the lobby may have gone in the meantime.
        if (Lobby* lobby = Lobby::Existing()) lobby->SetTopUIDepth(6);
    }
    // Each step adds up to ten coins, yet there are as many steps as coins. For 25 coins the first
    // three add 10, 10 and 5, and the other 22 just wait, so the popup stays for the full emission
    // time.
    for (int i = 0; i < n; ++i) {
        const int add = std::min(kCoinsPerStep, remainder.left);
        if (add > 0) {
            if (NetworkManager* network = NetworkManager::Instance())
                if (UserInfo_Jons* user = network->userInfo()) user->coin += add;
            remainder.left -= add;
        }
        // The play scene has no lobby counter to fly to: the coins count up at once there.
        if (inLobby) co_await engine::WaitForSeconds(total / static_cast<float>(n));
    }
    // Already 0 at this point, since n steps of ten cover at least n coins; it keeps the
    // destructor from adding more.
    remainder.left = 0;
    if (inLobby)
        if (Lobby* lobby = Lobby::Existing()) lobby->SetTopUIDepth(1);
    // Has to precede Close, which refuses while the count is on.
    isCounting = false;
    Close();
}

// ---- the paid package ----

void OptimoveTargetingPopup::Buy() {
    // A purchase has two stages: BuyProduct deals with the store, then OnIAPSuccessed passes the
    // result to FinishPurchase. Only success of the second stage calls Close; the failure handlers
    // leave the popup open.
    if (isTween || isClaiming) return;
    AudioManager::PlayEffect(SoundCommon::BUTTON_CLICK, false);
    // Returns before the click count, the purchase context and the blocker are touched, so there
    // is nothing to undo.
    if (!productID) {
        engine::Debug::LogError("[OptiMove] no product for price " + std::to_string(packageInfo.price) + ": not sold");
        return;
    }
    // From here on TweenCompClose no longer reports the popup as merely opened.
    ++nPurchaseClickCount;
    G::productID = *productID;
    SetPurchaseContext(std::string(GameConstant::PURCHASE_COIN_USER_CLICK));
    ShowWait(true, true);
    StoreService* store = StoreService::Instance();
    if (!store) {
        engine::Debug::LogWarning("[OptiMove] no store service: nothing bought");
        ShowWait(false, false);
        return;
    }
    const engine::Ref<OptimoveTargetingPopup> self(this);
    store->BuyProduct(
        *productID, packageInfo.pid, this,
        [self](const StorePurchase& purchase) {
            if (OptimoveTargetingPopup* popup = self.get()) popup->OnIAPSuccessed(purchase);
        },
        [self](const std::string& reason) {
            if (OptimoveTargetingPopup* popup = self.get()) popup->OnIAPFailed(reason);
        });
}

// Builds a new context for each click, so no step of an earlier attempt carries over.
// OnIAPSuccessed moves its step on, and the final success or failure drops it.
void OptimoveTargetingPopup::SetPurchaseContext(const std::string& step) {
    G::coinPurchaseInfo.reset();
    G::coinPurchaseInfo.emplace(packageInfo.coin, GameUtils::PackagePriceInDollarText(packageInfo.price), packageInfo.pid,
                                step, true);
    MarkProductKind(packageInfo.pid);
    G::productSpecific = packageInfo.name;
}

// The store has reported success but the goods are not delivered yet, so the waiting animation
// stays up and no purchase event is sent. A missing store service is treated as a failed
// finishing.
void OptimoveTargetingPopup::OnIAPSuccessed(const StorePurchase& purchase) {
    if (G::coinPurchaseInfo) G::coinPurchaseInfo->purchaseStep = std::string(GameConstant::PURCHASE_COIN_STORE_SUCCESS);
    StoreService* store = StoreService::Instance();
    if (!store) {
        OnSendBuyPacakgeFail();
        return;
    }
    const engine::Ref<OptimoveTargetingPopup> self(this);
    store->FinishPurchase(
        purchase, this,
        [self] {
            if (OptimoveTargetingPopup* popup = self.get()) popup->OnSendBuyPackageSuccess();
        },
        [self] {
            if (OptimoveTargetingPopup* popup = self.get()) popup->OnSendBuyPacakgeFail();
        });
}

void OptimoveTargetingPopup::OnSendBuyPackageSuccess() {
    ShowWait(false, false);
    // Both reports go out before Close and while the purchase context still exists; it is dropped
    // further down.
    SendAppEvent(Event::OPTIMOVE_OFFER_PURCHASED_M, Reached::None);
    SendAppEvent(Event::OPTIMOVE_OFFER_CONVERSION_RATE_M, Reached::Purchased);
    if (G::coinPurchaseInfo) {
        // Written again as at the click, because these globals are shared and may have changed
        // while the store was working.
        MarkProductKind(packageInfo.pid);
        G::productSpecific = packageInfo.name;
        G::productTypeSpecific = packageInfo.name;
        G::coinPurchaseInfo->purchaseStep = std::string(GameConstant::PURCHASE_COIN_PURCHASE_SUCCESS);
        if (packageInfo.coin > 0)
            if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventPlayerCoinPurchase(false);
        G::coinPurchaseInfo.reset();
    }
    // The unlimited lives of the package came with the store service's finishing.
    OptimoveTargeting::Manager* manager = Manager();
    // Offers of this kind were registered to show ahead of the coin shop; without the removal a
    // bought package would come up there again.
    if (manager && manager->IsBeforeCoinShop()) G::showBeforeCoinshop.RemovePopup(popupID);
    // Ordinary offers become viewed here, which stops the session-start show from offering the
    // package once more.
    if (manager) manager->SendPopupShowed();
    Close();
}

void OptimoveTargetingPopup::OnIAPFailed(const std::string& reason) {
    ShowWait(false, false);
    // Comes before FailPurchaseContext, so the context of this attempt still exists while the
    // failure is reported.
    if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventIAPFail(reason);
    FailPurchaseContext(packageInfo);
    SendAppEvent(Event::OPTIMOVE_OFFER_CONVERSION_RATE_M, Reached::ClickedPurchaseButton);
    if (StoreService* store = StoreService::Instance()) store->ShowPurchaseFailPopup(StoreFailForm::Store);
}

// The store stage succeeded and the finishing did not. The player gets a different message from
// the one for a store failure, and no conversion step is reported.
void OptimoveTargetingPopup::OnSendBuyPacakgeFail() {
    ShowWait(false, false);
    FailPurchaseContext(packageInfo);
    if (StoreService* store = StoreService::Instance()) store->ShowPurchaseFailPopup(StoreFailForm::Finishing);
}

// ---- analytics ----

const char* OptimoveTargetingPopup::EventName(EnumAppEventList event) {
    // There is no default case, so a compiler that checks enum switches can point out a new event
    // without a name.
    switch (event) {
    case Event::OPTIMOVE_OFFER_POPUP_OPENED_M: return "OPTIMOVE_OFFER_POPUP_OPENED_M";
    case Event::OPTIMOVE_OFFER_PURCHASED_M: return "OPTIMOVE_OFFER_PURCHASED_M";
    case Event::OPTIMOVE_OFFER_CONVERSION_RATE_M: return "OPTIMOVE_OFFER_CONVERSION_RATE_M";
    case Event::OPTIMOVE_REWARD_POPUP_OPENED_M: return "OPTIMOVE_REWARD_POPUP_OPENED_M";
    case Event::OPTIMOVE_REWARD_CLAIMED_M: return "OPTIMOVE_REWARD_CLAIMED_M";
    }
    return "";
}

// Reads packageInfo, so InitPopup must have copied the package first. The step matters to the
// conversion event alone; the others pass None.
void OptimoveTargetingPopup::SendAppEvent(EnumAppEventList event, EnumPurchaseStepReached step) {
    FacebookManager* social = FacebookManager::Instance();
    if (!social) return;
    platform::EventParameters parameters;
    parameters.Set("OPTIMOVE_SEGMENT", packageInfo.target_group_name);
    parameters.Set("PRODUCT_CODE", packageInfo.pid);
    for (ParamType standard : {ParamType::PLAYER_UID, ParamType::PLAYER_LOGGED_IN_AS, ParamType::PLATFORM,
                               ParamType::PLAYER_VIP_TIER, ParamType::PLAYER_COIN_BALANCE_BEFORE_EVENT,
                               ParamType::PLAYER_DAYS_SINCE_INSTALL, ParamType::DID_PLAYER_EVER_PAY,
                               ParamType::PLAYER_DAYS_SINCE_LAST_PURCHASE, ParamType::PLAYER_LEVEL_HIGHEST_PLAYABLE,
                               ParamType::PLAYER_STAGE_HIGHEST_PLAYABLE})
        AppEventParameters::SetParam(parameters, standard);
    // Kept apart from the standard parameters because the offer events carry these two and the
    // reward events do not.
    const auto where = [&parameters] {
        AppEventParameters::SetParam(parameters, ParamType::WHERE);
        AppEventParameters::SetParam(parameters, ParamType::NEEDED_COINS_FOR_WHAT);
    };
    float value = 0.f;
    switch (event) {
    case Event::OPTIMOVE_OFFER_POPUP_OPENED_M:
    case Event::OPTIMOVE_OFFER_PURCHASED_M:
        where();
        parameters.Set("PRICE_IN_DOLLAR", packageInfo.price);
        if (event == Event::OPTIMOVE_OFFER_PURCHASED_M) value = static_cast<float>(packageInfo.price);
        break;
    case Event::OPTIMOVE_OFFER_CONVERSION_RATE_M: {
        const char* reached = step == Reached::PopupOpend              ? "1. Popup Opened"
                              : step == Reached::ClickedPurchaseButton ? "2. Clicked Purchase Button"
                              : step == Reached::Purchased             ? "3. Purchased"
                                                                    : "";
        parameters.Set("PURCHASE_STEP_REACHED", std::string(reached));
        where();
        parameters.Set("PRICE_IN_DOLLAR", packageInfo.price);
        // The cast cuts the fraction off: 12.9 seconds are sent as 12.
        parameters.Set("TIME_ELAPSED_SINCE_POPUP_OPENED",
                       static_cast<int>(engine::Time::realtimeSinceStartup() - popupOpenTime));
        // With 1 for a purchase and 0 otherwise, the average over the reports is the conversion
        // rate: one purchase in four reports gives 0.25.
        value = step == Reached::Purchased ? 1.f : 0.f;
        break;
    }
    case Event::OPTIMOVE_REWARD_POPUP_OPENED_M: break;
    case Event::OPTIMOVE_REWARD_CLAIMED_M: value = static_cast<float>(packageInfo.price); break;
    }
    social->SendAppEvent(EventName(event), value, parameters);
}

// ---- the template ----

void OptimoveTargetingPopup::BuildTemplate(engine::GameObject& root) {
    // The bonus and package pictures, named once for the run.
    if (ImageManager* images = ImageManager::Instance()) images->PlaceRewardSprites();
    // Created before the frame and the buttons, since both are given this component.
    auto* popup = root.AddComponent<OptimoveTargetingPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {640.f, 860.f});
    engine::GameObject& body = *frame.MainBG;
    auto* view = body.AddComponent<UIOptimovePopup>();
    popup->ui = view;
    view->txtTitle = PopupLayout::AddText(body, "txtTitle", "", {0.f, 360.f}, {520.f, 70.f}, 40);

    // The four tabs share one place and size and would cover each other, so they start switched
    // off and InitPopup turns one on.
    const auto tab = [&body](const char* name) {
        engine::GameObject* object = PopupLayout::Place(body, name, {0.f, 60.f}, {580.f, 460.f});
        object->SetActive(false);
        return object;
    };
    const auto icon = [](engine::GameObject& parent, const char* name, const char* sprite, engine::Vector2 at,
                         float size) {
        engine::Image* image = PopupLayout::Place(parent, name, at, {size, size})->AddComponent<engine::Image>();
        image->sprite = sprite;
        return image;
    };

    engine::GameObject* bonus = tab("goBonusTab");
    view->goBonusTab = bonus;
    view->imgBonusItem = icon(*bonus, "imgBonusItem", "icon_coin", {0.f, 60.f}, 200.f);
    view->txtBonusCount = PopupLayout::AddText(*bonus, "txtBonusCount", "", {0.f, -110.f}, {300.f, 70.f}, 48);

    engine::GameObject* package = tab("goPackageTab");
    view->goPackageTab = package;
    icon(*package, "IconCoin", "icon_coin", {0.f, 150.f}, 130.f);
    view->txtPackageCoin = PopupLayout::AddText(*package, "txtPackageCoin", "", {0.f, 50.f}, {300.f, 60.f}, 40);
    // Five slots across the inner panel, the outer ones clear of the frame.
    for (std::size_t k = 0; k < kPackageSlots; ++k) {
        // Gives -212, -106, 0, 106 and 212. With slots 110 wide the outer edges lie at 267 either
        // side, inside the tab's half width of 290; neighbours overlap by 4.
        const float x = -212.f + 106.f * static_cast<float>(k);
        engine::GameObject* slotObject =
            PopupLayout::Place(*package, "Slot" + std::to_string(k + 1), {x, -110.f}, {110.f, 150.f});
        UIImageTextPair slot;
        slot.root = slotObject;
        slot.image = icon(*slotObject, "imgIcon", "", {0.f, 25.f}, 90.f);
        slot.text = PopupLayout::AddText(*slotObject, "txtCount", "", {0.f, -50.f}, {110.f, 44.f}, 28);
        // The order of this list is the bundle order, because InitPopup matches slots and bundles
        // by index.
        view->listPackageImgText.push_back(slot);
    }

    engine::GameObject* coinLife = tab("goCoinLifeTab");
    view->goCoinLifeTab = coinLife;
    icon(*coinLife, "IconCoin", "icon_coin", {-140.f, 60.f}, 170.f);
    view->txtCoin = PopupLayout::AddText(*coinLife, "txtCoin", "", {-140.f, -90.f}, {240.f, 64.f}, 44);
    icon(*coinLife, "IconLife", "icon_heart", {140.f, 60.f}, 170.f);
    view->txtLife = PopupLayout::AddText(*coinLife, "txtLife", "", {140.f, -90.f}, {240.f, 64.f}, 44);

    engine::GameObject* coin = tab("goCoinTab");
    view->goCoinTab = coin;
    icon(*coin, "IconCoin", "icon_coin", {0.f, 60.f}, 220.f);
    view->txtCoinOnly = PopupLayout::AddText(*coin, "txtCoinOnly", "", {0.f, -110.f}, {300.f, 70.f}, 48);

    // Fits between the tabs, which end at -170, and the claim button, whose top is at -285: this
    // field spans -190 to -260.
    engine::GameObject* price = PopupLayout::Place(body, "goPriceField", {0.f, -225.f}, {520.f, 70.f});
    view->goPriceField = price;
    view->txtOriginalPrice = PopupLayout::AddText(*price, "txtOriginalPrice", "", {-130.f, 0.f}, {240.f, 60.f}, 32);
    // The strike goes with the price it crosses out.
    PopupLayout::Place(*view->txtOriginalPrice->gameObject(), "Strike", {0.f, 0.f}, {180.f, 5.f})
        ->AddComponent<engine::Image>()
        ->sprite = "line_strike";
    view->txtSalePrice = PopupLayout::AddText(*price, "txtSalePrice", "", {130.f, 0.f}, {240.f, 60.f}, 40);

    engine::Button* claim = PopupLayout::AddButton(body, "ClaimButton", "btn_buy", {0.f, -340.f}, {340.f, 110.f},
                                                   *popup, &OptimoveTargetingPopup::OnClaimButton);
    view->btnClaim = claim;
    view->txtClaimButton =
        PopupLayout::AddText(*claim->gameObject(), "txtClaimButton", "", {0.f, 0.f}, {320.f, 100.f}, 38);
    frame.tween->Button1 = claim->gameObject();
    // Bound to OnCloseButton and not to Close, so that a bonus is claimed on the way out. At this
    // position it reaches 10 units past the 640 by 860 frame's corner.
    engine::Button* close = PopupLayout::AddButton(body, "CloseButton", "btn_close", {290.f, 400.f}, {80.f, 80.f},
                                                   *popup, &OptimoveTargetingPopup::OnCloseButton);
    view->btnClose = close;
    frame.tween->CloseButton = close->gameObject();
}
