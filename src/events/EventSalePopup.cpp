/*
 * Shows the three sale packages and carries a purchase from the click to the closing of the popup.
 * An opening copies the records, subscribes to the pictures and the countdown, and fills each slot
 * with a package view or a completion mark. A click goes to the store when the package contains
 * coins and straight to the server when it does not; both ways end in the same success or failure
 * handler. Success records the purchase before the effects run, because the end of the effects
 * asks whether everything is owned. While blockedBySFX is set, neither buying nor closing is
 * possible.
 */
#include "events/EventSalePopup.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "core/records/CoinPurchaseEventInfo.h"
#include "core/ui/AssetManager.h"
#include "core/ui/ImageManager.h"
#include "economy/StoreService.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/KeyValueStore.h"
#include "engine/StringFormat.h"
#include "engine/Templates.h"
#include "engine/Tween.h"
#include "events/EventSaleManager.h"
#include "events/UIEventSaleViews.h"
#include "platform/InAppStore.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"

namespace {

using G = GameGlobalData;

constexpr engine::Vector2 kBodySize{680.f, 1120.f};
constexpr engine::Vector2 kSlotSize{640.f, 260.f};
// The slots stand 280 apart and are 260 high, which leaves a gap of 20 between neighbours.
constexpr float kSlotY[3] = {220.f, -60.f, -340.f};

// "{0}.{1:00}" of a whole-cent amount.
std::string TwoDecimals(long long cents) {
    // 599 splits into 5 and 99 and gives "5.99"; 1005 splits into 10 and 5, and the padding makes
    // it "10.05". Callers must pass zero or more, since a negative amount would put a minus sign
    // into both parts.
    const long long whole = cents / 100;
    const long long part = cents % 100;
    return std::to_string(whole) + "." + (part < 10 ? "0" : "") + std::to_string(part);
}


// True for 17 to 32, both included.
bool IsLaborPack(int pid) { return pid > 16 && pid <= 32; }

int BundleId(const PackageList_Json& p, int k) {
    // k counts from 0, so k = 0 reads bundle_1_id and k = 7 reads bundle_8_id. There is no range
    // check. BundleCount uses the same numbering, so one k names an item and its amount.
    const int ids[8] = {p.bundle_1_id, p.bundle_2_id, p.bundle_3_id, p.bundle_4_id,
                        p.bundle_5_id, p.bundle_6_id, p.bundle_7_id, p.bundle_8_id};
    return ids[k];
}

int BundleCount(const PackageList_Json& p, int k) {
    const int counts[8] = {p.bundle_1_cnt, p.bundle_2_cnt, p.bundle_3_cnt, p.bundle_4_cnt,
                           p.bundle_5_cnt, p.bundle_6_cnt, p.bundle_7_cnt, p.bundle_8_cnt};
    return counts[k];
}

void SetProductFields(const PackageList_Json& package) {
    // Outside the labor pack range productType keeps its earlier value; only the name is always
    // written.
    if (IsLaborPack(package.pid)) G::productType = G::eProductType::LABOR_PACK;
    G::productSpecific = package.name;
}

void ShowWait(bool show) {
    if (NetworkManager* network = NetworkManager::Instance()) network->ShowLoadingAnimation(show, true);
}

void RegisterCompleteFX() {
    const std::string path = engine::Format(AssetManager::FXPathFormat, EventSalePopup::kCompleteFX);
    // BuildTemplate may run more than once, but the effect is registered under its path a single
    // time. ShowCompleteFX creates it later by kCompleteFX.
    if (engine::Templates::Has(path)) return;
    engine::Templates::Register(path, [](engine::GameObject& root) {
        PopupLayout::Stretch(root);
        root.AddComponent<engine::Image>()->sprite = "fx_complete_burst";
    });
}

} // namespace

void EventSalePopup::BuildTemplate(engine::GameObject& root) {
    // InitPopup creates the package views by asset name, so their templates are registered before
    // a popup can open.
    RegisterEventSaleTemplates();
    RegisterCompleteFX();
    // The bundle rows' item pictures, named once for the run.
    if (ImageManager* images = ImageManager::Instance()) images->PlaceRewardSprites();
    auto* popup = root.AddComponent<EventSalePopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, kBodySize);
    engine::GameObject& body = *frame.MainBG;
    engine::GameObject* view = PopupLayout::Place(body, std::string(kAssetName), {0.f, 0.f}, kBodySize);
    auto* ui = view->AddComponent<UIEventSalePopup>();
    ui->tween = frame.tween;
    ui->imgBG = PopupLayout::AddImage(*view, "imgBG", "event_sale_bg", {0.f, 0.f}, kBodySize);
    ui->imgTitle = PopupLayout::AddImage(*view, "imgTitle", "event_sale_title", {0.f, 470.f}, {560.f, 110.f});
    ui->txtReaminTime = PopupLayout::AddText(*view, "txtReaminTime", "", {0.f, 395.f}, {400.f, 44.f}, 30);
    ui->btnClose = PopupLayout::AddButton(*view, "CloseButton", "btn_close", {300.f, 520.f}, {80.f, 80.f},
                                          *popup, &EventSalePopup::Close);
    // Each slot gets three objects at the same place: the slot itself, a completion mark that
    // starts hidden, and a pivot on which the purchase effect is shown. Their index is the
    // package's index in the sale list.
    for (std::size_t i = 0; i < 3; ++i) {
        const engine::Vector2 at{0.f, kSlotY[i]};
        engine::GameObject* slot = PopupLayout::Place(*view, "Slot" + std::to_string(i), at, kSlotSize);
        ui->listSlots[i] = slot;
        engine::GameObject* mark = PopupLayout::Place(*view, "CompleteMark" + std::to_string(i), at, kSlotSize);
        mark->AddComponent<engine::Image>()->sprite = "event_sale_slot_done";
        PopupLayout::AddLocaleText(*mark, "Label", "Popup_EventSale_Purchased", {0.f, 0.f}, {260.f, 60.f}, 34);
        mark->SetActive(false);
        ui->listCompleteMark[i] = mark;
        ui->listPivotCompleteMark[i] =
            PopupLayout::Place(*view, "PivotCompleteMark" + std::to_string(i), at, kSlotSize);
    }
    popup->ui = ui;
    frame.tween->Button1 = ui->btnClose->gameObject();
}

// ---- opening ----

void EventSalePopup::ShowPopup() {
    if (isTween) return;
    // Clears the choice of an earlier opening, so a late answer cannot be credited to a package
    // picked back then.
    purchaseItemInfo.reset();
    packagePositionInList = 0;
    if (!BeginShow(popupID, PopupBlocker::Scene, &EventSalePopup::TweenComp)) return;
    InitPopup();
    if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventSpecialPackOpen();
}

void EventSalePopup::InitPopup() {
    EventSaleManager* sale = EventSaleManager::Instance();
    if (!sale || !sale->listEventSalePackages() || !sale->listPurchasedInfo()) {
        engine::Debug::LogError("[EventSalePopup] Get sale dat from EventSaleManager failded");
        // Close does nothing while isTween is set, and the opening has only just begun, so the
        // flag is cleared first. The same holds for the missing view below.
        isTween = false;
        Close();
        return;
    }
    // Copies, so the slot numbers and the package lookup stay fixed while the popup is open, even
    // if the game data is loaded again. OnSendBuyPackageSuccess therefore has to record a purchase
    // both here and in the manager.
    listPackages = *sale->listEventSalePackages();
    listPurchasedInfo = *sale->listPurchasedInfo();
    UIEventSalePopup* view = ui.get();
    if (!view) {
        engine::Debug::LogError("[EventSalePopup] Create popup failed");
        isTween = false;
        Close();
        return;
    }
    for (const auto& slot : view->listSlots)
        if (engine::GameObject* live = slot.get()) live->SetActive(true);
    const engine::Ref<UIEventSalePopup> viewRef(view);
    // The view is the owner, not the popup. Unbind must cancel with the same pointer, or the
    // manager would keep the receiver.
    sale->AssignTitleImage(view, [viewRef](const std::string& sprite) {
        if (UIEventSalePopup* live = viewRef.get()) live->SetTitleImage(sprite);
    });
    sale->AssignBGImage(view, [viewRef](const std::string& sprite) {
        if (UIEventSalePopup* live = viewRef.get()) live->SetBGImage(sprite);
    });
    const engine::Ref<EventSalePopup> self(this);
    // Drops a subscription left from an earlier opening, so the countdown is not delivered twice.
    // Subscribing calls back at once, which fills in the time text without waiting for a tick.
    if (remainSubscription_ != 0) sale->UnsubscribeRemainTimeChangeEvent(remainSubscription_);
    remainSubscription_ = sale->SubscribeRemainTimeChangeEvent(this, [self](int remain) {
        if (EventSalePopup* live = self.get()) live->OnEventSaleRemainTimeChange(remain);
    });

    // Stops at the shorter of the package list and the slots, so extra packages are not shown.
    for (std::size_t i = 0; i < listPackages.size() && i < goSlots.size(); ++i) {
        const PackageList_Json& package = listPackages[i];
        const int slot = static_cast<int>(i);
        const bool owned = std::any_of(listPurchasedInfo.begin(), listPurchasedInfo.end(),
                                       [&](const EventSalePurchasedInfo& row) { return row.pay_id == package.pid; });
        // Set both ways, because the view is reused and a mark may still show from an earlier
        // opening. An owned package gets only its mark and no buy button.
        view->SetActiveComplteMark(slot, owned);
        if (owned) continue;
        engine::GameObject* anchor = view->PivotSlot(slot);
        if (!anchor) continue;
        engine::Button* buy = nullptr;
        engine::GameObject* made = nullptr;
        // The position decides first: the first package always uses the free view. Of the others,
        // one without a second item uses the coin view, and one with a second item uses the bundle
        // view.
        if (i == 0) {
            if (auto* free = GameUtils::CreateUI<UIEventSaleFreePackage>(kFreePackageAsset)) {
                FillFree(*free, package);
                buy = free->BuyButton();
                made = free->gameObject();
            }
        } else if (package.bundle_2_id == 0) {
            if (auto* coin = GameUtils::CreateUI<UIEventSaleCoinPackage>(kCoinPackageAsset)) {
                FillCoin(*coin, package);
                buy = coin->BuyButton();
                made = coin->gameObject();
            }
        } else if (auto* bundle = GameUtils::CreateUI<UIEventSaleBundlePackage>(kBundlePackageAsset)) {
            FillBundle(*bundle, package, slot);
            buy = bundle->BuyButton();
            made = bundle->gameObject();
        }
        if (!made) continue;
        // The view joins its slot without keeping its world position; offset and scale are then
        // set so that it sits centred at normal size.
        made->SetParent(anchor, false);
        made->transform().localPosition = {0.f, 0.f, 0.f};
        made->transform().localScale = {1.f, 1.f, 1.f};
        goSlots[i] = made;
        if (buy) {
            buy->onClick.RemoveAllListeners();
            // The listener keeps the number, not the package, since package refers into
            // listPackages, which the next opening replaces.
            const int pid = package.pid;
            buy->onClick.AddListener([self, pid] {
                if (EventSalePopup* live = self.get()) live->OnBuyClick(pid);
            });
        }
    }
}

void EventSalePopup::FillFree(UIEventSaleFreePackage& view, const PackageList_Json& package) {
    constexpr int kMedals = 14;
    constexpr int kUnlimitedLives = 10;
    // The goods line shows what the package gives beside its unlimited lives: medals first,
    // else its first other item, with that item's own icon.
    if (package.bundle_1_id == kMedals) {
        // With medals in both items the first one wins. For a first item of 10 with count 2 and a
        // second of 14 with count 5, the second branch shows 5 medals and the lines at the end
        // show the 2 as unlimited lives.
        view.SetItemIcon("fx_goods_medal");
        view.SetMedalCount(std::to_string(package.bundle_1_cnt));
    } else if (package.bundle_2_id == kMedals) {
        view.SetItemIcon("fx_goods_medal");
        view.SetMedalCount(std::to_string(package.bundle_2_cnt));
    } else {
        for (const auto& [iid, count] : {std::pair{package.bundle_1_id, package.bundle_1_cnt},
                                         std::pair{package.bundle_2_id, package.bundle_2_cnt}}) {
            // Skips empty items and the unlimited lives, which have their own text. If nothing
            // else is left, icon and count stay as the template made them.
            if (iid == 0 || iid == kUnlimitedLives) continue;
            view.SetItemIcon(GameUtils::GetItemIcon(iid));
            view.SetMedalCount(GameUtils::RewardCountToString(count, false));
            break;
        }
    }
    if (package.bundle_1_id == 10)
        view.SetUnlimitLifeHour(GameUtils::RewardCountToString(package.bundle_1_cnt, false));
    else if (package.bundle_2_id == 10)
        view.SetUnlimitLifeHour(GameUtils::RewardCountToString(package.bundle_2_cnt, false));
}

std::string EventSalePopup::SalePriceText(std::string_view currencyCode, int cents) {
    // A negative amount is shown as 0.00.
    return std::string(currencyCode) + " " + TwoDecimals(std::max(0, cents));
}

std::optional<std::string> EventSalePopup::OriginalPriceText(std::string_view currencyCode, int cents,
                                                             int discountTag) {
    if (discountTag >= 100) return std::nullopt;   // no finite price before such a discount
    // A negative tag counts as no discount, so the result equals the sale price. The check above
    // keeps the divisor at 1 or more.
    const int tag = std::max(0, discountTag);
    // cents / (1 - tag / 100), rounded half up to whole cents, in integers.
    const long long keep = 100 - tag;
    // Doubling both sides lets half a cent be added without fractions. For 999 cents and a tag of
    // 30, keep is 70, and (199800 + 70) / 140 gives 1427, shown as "14.27". The factor is a long
    // long, so the product does not overflow an int.
    const long long original = (static_cast<long long>(std::max(0, cents)) * 200 + keep) / (2 * keep);
    return std::string(currencyCode) + " " + TwoDecimals(original);
}

void EventSalePopup::FillCoin(UIEventSaleCoinPackage& view, const PackageList_Json& package) {
    view.SetCoinCount(package.coin);
    view.SetUnlimitLifeHour(GameUtils::RewardCountToString(package.bundle_1_cnt, false));
    const std::string product = EventSaleManager::GetIAPBundleIDByPid(package.pid);
    const std::optional<platform::StoreProduct> sold = platform::InAppStore::Current().FindProduct(product);
    const std::string code = sold ? sold->currencyCode : std::string();
    // The store's own price and currency win when it knows the product; otherwise the package's
    // price is used as cents, with no currency code. Both texts use the same pair, so the original
    // and the sale price stay comparable.
    const int cents = sold ? sold->cents : package.price;
    view.SetSalePrice(SalePriceText(code, cents));
    const std::optional<std::string> original = OriginalPriceText(code, cents, package.discountrate_tag);
    view.SetOriginalPrice(original.value_or(std::string()));
    // Hidden when OriginalPriceText finds no finite price, since the text set above is empty then.
    if (engine::Text* text = view.txtOriginalPrice.get()) text->gameObject()->SetActive(original.has_value());
    view.SetActiveSaleTag(package.discountrate_tag != 0);
    // The rate is written only when its tag is visible; 0 means no discount.
    if (package.discountrate_tag != 0) view.SetSaleRate(std::to_string(package.discountrate_tag) + "%");
}

void EventSalePopup::FillBundle(UIEventSaleBundlePackage& view, const PackageList_Json& package, int slot) {
    view.SetCoinCount(package.coin);
    if (StoreService* store = StoreService::Instance())
        view.SetPrice(store->GetPriceText(EventSaleManager::GetIAPBundleIDByPid(package.pid)));
    view.SetActiveSaleTag(package.discountrate_tag != 0);
    if (package.discountrate_tag != 0) view.SetSaleRate(std::to_string(package.discountrate_tag) + "%");
    if (const ImageManager* images = ImageManager::Instance()) {
        // Bundles use the pictures from index 2 on: slot 1 takes picture 3 and slot 2 takes
        // picture 4. If the list is too short, the template's icon stays.
        const std::size_t icon = static_cast<std::size_t>(slot) + 2;
        if (icon < images->CoinPackageImage.size()) view.SetPackageIcon(images->CoinPackageImage[icon]);
    }
    for (int k = 0; k < UIEventSaleBundlePackage::kItemRows; ++k) {
        const int id = BundleId(package, k);
        // An id of 0 marks an empty item, and its row is hidden. Rows are switched on as well as
        // off, so the result does not depend on the row's earlier state.
        view.SetActiveItem(k, id != 0);
        if (id != 0)
            view.SetItemImageText(k, GameUtils::GetItemIcon(id),
                                  GameUtils::RewardCountToString(BundleCount(package, k), false));
    }
}

void EventSalePopup::OnEventSaleRemainTimeChange(int remainTime) {
    // Called once while subscribing and then from each tick of the manager.
    if (UIEventSalePopup* view = ui.get()) view->SetReaminTime(GameUtils::SecToDHMS(remainTime));
}

// ---- buying ----

void EventSalePopup::OnBuyClick(int pid) {
    engine::Debug::Log("[EventSale] OnBuyClick " + std::to_string(pid));
    AudioManager::PlayEffect(SoundCommon::BUTTON_CLICK, false);
    // Clicks are refused during the success effect and the tweens. The sound above plays even for
    // a refused click.
    if (blockedBySFX || isTween) return;
    purchaseItemInfo.reset();
    packagePositionInList = 0;
    for (std::size_t i = 0; i < listPackages.size(); ++i) {
        if (listPackages[i].pid != pid) continue;
        purchaseItemInfo = listPackages[i];
        // Counted from 1, so 1 is the free package and 0 means that none is chosen. The purchase
        // analytics receive this number.
        packagePositionInList = static_cast<int>(i) + 1;
    }
    if (!purchaseItemInfo) {
        engine::Debug::LogError("[EventSale] Can't find package info " + std::to_string(pid));
        POPUP_DEFINE::Add(POPUP_DEFINE::POPUP_CONNECTION);
        Close();
        return;
    }
    // A local copy, so the rest of this method does not depend on purchaseItemInfo, which the
    // answer handlers use too.
    const PackageList_Json package = *purchaseItemInfo;
    const std::string product = EventSaleManager::GetIAPBundleIDByPid(pid);
    // The purchase details are set before any request goes out, because the handlers look for
    // coinPurchaseInfo when the answer comes.
    G::productID = product;
    G::coinPurchaseInfo =
        CoinPurchaseEventInfo(package.coin, GameUtils::PackagePriceInDollarText(package.price), pid, "User click", true);
    SetProductFields(package);
    // The wait display stays up over the whole purchase. Every way out from here has to reach a
    // handler that calls ShowWait(false), which is why a missing service also goes through the
    // failure handler.
    ShowWait(true);
    const engine::Ref<EventSalePopup> self(this);
    // Coins decide the route: a package with coins is paid for in the store, one without is
    // claimed from the server.
    if (package.coin != 0) {
        StoreService* store = StoreService::Instance();
        if (!store) {
            OnSendBuyPacakgeFail();
            return;
        }
        store->BuyProduct(
            product, pid, this,
            [self](const StorePurchase& purchase) {
                if (EventSalePopup* live = self.get()) live->OnStorePurchased(purchase);
            },
            [self](const std::string& reason) {
                if (EventSalePopup* live = self.get()) live->OnStoreFailed(reason);
            });
        return;
    }
    NetworkManager* network = NetworkManager::Instance();
    if (!network) {
        OnSendBuyPacakgeFail();
        return;
    }
    network->SendBuyFreePacakge(
        pid,
        [self] {
            if (EventSalePopup* live = self.get()) live->OnSendBuyPackageSuccess();
        },
        [self] {
            if (EventSalePopup* live = self.get()) live->OnSendBuyPacakgeFail();
        });
}

// Payment alone does not finish the purchase. The package counts as bought only after
// FinishPurchase reports success, and the wait display stays up until then.
void EventSalePopup::OnStorePurchased(const StorePurchase& purchase) {
    StoreService* store = StoreService::Instance();
    if (!store) {
        OnSendBuyPacakgeFail();
        return;
    }
    // The server credits the package; the service grants its unlimited lives with that credit.
    const engine::Ref<EventSalePopup> self(this);
    store->FinishPurchase(
        purchase, this,
        [self] {
            if (EventSalePopup* live = self.get()) live->OnSendBuyPackageSuccess();
        },
        [self] {
            if (EventSalePopup* live = self.get()) live->OnSendBuyPacakgeFail();
        });
}

// Handles a failure in the store step, before any purchase exists to be finished. It reports the
// reason to analytics and uses the store form of the failure popup, whereas OnSendBuyPacakgeFail
// uses the finishing form.
void EventSalePopup::OnStoreFailed(const std::string& reason) {
    ShowWait(false);
    if (G::coinPurchaseInfo) {
        G::coinPurchaseInfo->purchaseStep = "Purchase fail";
        G::coinPurchaseInfo.reset();
    }
    if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventIAPFail(reason);
    if (StoreService* store = StoreService::Instance()) store->ShowPurchaseFailPopup(StoreFailForm::Store);
}

void EventSalePopup::OnSendBuyPackageSuccess() {
    ShowWait(false);
    // The reset at the end of this block makes the guard false afterwards, so one purchase is
    // reported once. Recording the package below does not depend on it.
    if (G::coinPurchaseInfo && purchaseItemInfo) {
        const PackageList_Json& package = *purchaseItemInfo;
        SetProductFields(package);
        G::productTypeSpecific = package.name;
        G::coinPurchaseInfo->purchaseStep = "Purchase success";
        FacebookManager* social = FacebookManager::Instance();
        if (social && package.coin != 0) social->SendAppEventPlayerCoinPurchase(false);
        int count = GetPurchaseCount();
        // The free package in position 1 does not raise the count. A first paid purchase in
        // position 2 moves it from 0 to 1 and sends 2 and 1; a later free claim sends 1 and the
        // unchanged 1. At the largest int the count stays where it is.
        if (packagePositionInList != 1 && count < std::numeric_limits<int>::max()) {
            ++count;
            SetPurchaseCount(count);
        }
        if (social) social->SendAppEventSpecialPackPurchased(packagePositionInList, count);
        G::coinPurchaseInfo.reset();
    }
    if (purchaseItemInfo) {
        const PackageList_Json& package = *purchaseItemInfo;
        // Must come before the effects: ShowCompleteFX asks the manager whether all packages are
        // owned, and the last purchase has to be in its records by then.
        if (EventSaleManager* sale = EventSaleManager::Instance()) sale->RegistPurchasedItem(package.pid);
        listPurchasedInfo.push_back({});
        listPurchasedInfo.back().pay_id = package.pid;
        // Paid packages get their unlimited lives from the store service, together with the
        // server's credit; only the free claim grants them here.
        if (package.coin == 0)
            for (int k = 0; k < 8; ++k)
                if (BundleId(package, k) == 10) GameUtils::SetInfinityLife(BundleCount(package, k));
    }
    engine::Debug::Log("Purchase Success!!");
    ShowPurchseSuccessFX();
}

// Shared by a missing service, a refused free claim and a store purchase that could not be
// finished. The popup stays open and nothing is recorded, so the package can be tried again.
void EventSalePopup::OnSendBuyPacakgeFail() {
    ShowWait(false);
    if (G::coinPurchaseInfo) {
        G::coinPurchaseInfo->purchaseStep = "Purchase fail";
        if (purchaseItemInfo) SetProductFields(*purchaseItemInfo);
        G::coinPurchaseInfo.reset();
    }
    if (StoreService* store = StoreService::Instance()) store->ShowPurchaseFailPopup(StoreFailForm::Finishing);
}

// ---- effects ----

void EventSalePopup::ShowPurchseSuccessFX() {
    UIEventSalePopup* view = ui.get();
    if (!purchaseItemInfo || !view) return;
    int slot = -1;
    for (std::size_t i = 0; i < listPackages.size(); ++i)
        if (listPackages[i].pid == purchaseItemInfo->pid) {
            slot = static_cast<int>(i);
            break;
        }
    if (slot < 0 || slot >= static_cast<int>(goSlots.size())) return;
    engine::GameObject* slotView = goSlots[static_cast<std::size_t>(slot)].get();
    engine::GameObject* anchor = view->PivotComplteMark(slot);
    if (!slotView || !anchor) return;
    // Set only after all the checks, because from here on it is the effect chain that clears it.
    // Set earlier, a return above would leave the popup unable to buy or close.
    blockedBySFX = true;
    // The view is only moved out of sight now; TweenCompClose destroys it.
    listNeedToDestroy.emplace_back(slotView);
    const engine::Ref<EventSalePopup> self(this);
    const engine::Ref<engine::GameObject> anchorRef(anchor);
    // A slot 640 wide and centred at -800 ends at -480, beyond the left edge of the 680 wide body
    // at -340. The mark and the effect follow only when the slide is complete.
    engine::tween::DOLocalMoveX(slotView->transform(), -800.f, 0.2f)
        .SetEase(engine::Ease::InBack)
        .OnComplete([self, anchorRef] {
            if (EventSalePopup* live = self.get()) live->ShowCompleteFX(anchorRef);
        });
}

void EventSalePopup::ShowCompleteFX(engine::Ref<engine::GameObject> anchor) {
    engine::GameObject* effect = GameUtils::CreateFX(kCompleteFX);
    G::showWelcomebackCompleteFX = false;
    // The effect is optional: without it the mark is still set and the chain goes on, so the block
    // is released in either case.
    if (effect) {
        listNeedToDestroy.emplace_back(effect);
        if (engine::GameObject* at = anchor.get()) effect->SetParent(at, false);
        effect->transform().localPosition = {0.f, 0.f, 0.f};
        effect->transform().localScale = {1.4f, 1.4f, 1.4f};
        effect->SetActive(false);
        effect->SetActive(true);
        AudioManager::PlayEffect(SoundCommon::WELCOMEBACK_COMPLETE, false);
    }
    if (UIEventSalePopup* view = ui.get()) {
        for (std::size_t i = 0; i < listPackages.size(); ++i)
            if (purchaseItemInfo && listPackages[i].pid == purchaseItemInfo->pid)
                view->SetActiveComplteMark(static_cast<int>(i), true);
    }
    const EventSaleManager* sale = EventSaleManager::Instance();
    // The block is kept here, so the popup cannot be closed during the final sequence;
    // showAllPacakgePurchased releases it.
    if (sale && sale->IsPurchasedAll()) {
        StartCoroutine(showAllPacakgePurchased());
        return;
    }
    blockedBySFX = false;
}

// Ends the sale's buying phase after the last purchase: it waits, shows the plain background,
// waits again, then stores the reward and queues the completion popup. The view is fetched again
// after the first wait, since it may be gone by then.
engine::Routine EventSalePopup::showAllPacakgePurchased() {
    co_await engine::WaitForSeconds(kAllBoughtSlotsSeconds);
    if (UIEventSalePopup* view = ui.get()) view->ShowBG();
    co_await engine::WaitForSeconds(kAllBoughtCloseSeconds);
    engine::Prefs::DeleteKey(EventSaleManager::KEY_PURCHASE_ORDER);
    // Close refuses to run while this is set, so it has to be cleared before the call below.
    blockedBySFX = false;
    // Stored before the completion popup is queued, so the reward is still owed if the game ends
    // before the draw. It is the value NeedToReward tests for, and RewardComplete sets it back to
    // 0.
    engine::Prefs::SetInt(EventSaleManager::KEY_EVENT_SALE_REWARD, 1);
    POPUP_DEFINE::Add(POPUP_DEFINE::POPUP_EVENT_SALE_COMPLETE);
    Close();
}

// ---- closing ----

int EventSalePopup::GetPurchaseCount() { return engine::Prefs::GetInt(KEY_SALE_NAME, 0); }

void EventSalePopup::SetPurchaseCount(int count) { engine::Prefs::SetInt(KEY_SALE_NAME, count); }

void EventSalePopup::Close() {
    // A call during the effects or a tween is dropped, not remembered, so the caller has to close
    // again later.
    if (blockedBySFX || isTween) return;
    if (!BeginClose(&EventSalePopup::TweenCompClose)) {
        // Not open (a failed opening): finish at once.
        TweenCompClose();
    }
}

// Undoes what InitPopup registered with the manager. It can run twice without harm: cancelling
// affects only this view's own receivers, and the subscription number is 0 after the first run.
void EventSalePopup::Unbind() {
    EventSaleManager* sale = EventSaleManager::Instance();
    if (!sale) return;
    if (UIEventSalePopup* view = ui.get()) {
        sale->CancelAssignTitleImage(view);
        sale->CancelAssignBGImage(view);
    }
    if (remainSubscription_ != 0) sale->UnsubscribeRemainTimeChangeEvent(remainSubscription_);
    remainSubscription_ = 0;
}

void EventSalePopup::TweenCompClose() {
    if (Switch) Switch->SetActive(false);
    isTween = false;
    // Comes before the objects are destroyed, so the manager no longer delivers pictures or ticks
    // to a closed popup.
    Unbind();
    for (const auto& object : listNeedToDestroy)
        if (engine::GameObject* live = object.get()) engine::Destroy(live);
    listNeedToDestroy.clear();
    // The slots are emptied as well as destroyed, so the next opening starts without views and
    // builds new ones from fresh records.
    for (auto& slot : goSlots) {
        if (engine::GameObject* live = slot.get()) engine::Destroy(live);
        slot = {};
    }
    POPUP_DEFINE::POPUP_STATE(0);
    // Last, after the popup state has been reset; the blocker goes only if no other popup is
    // waiting.
    HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
}
