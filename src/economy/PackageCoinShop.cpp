/*
 * Builds and fills the coin shop popup and decides what follows when it closes. ShowPopup stores
 * the close handler, starts the opening animation and lets InitPopup choose the short tier view or
 * the full view; both clear the old rows and build new ones from records held by NetworkManager.
 * Rows come from templates registered on demand, while package effects come from a pool and are
 * tracked in effects_ so that they can be returned. Closing has two halves: Close logs and
 * animates, then TweenCompClose clears the rows and either passes the handler to the free-coin
 * offer or runs it.
 */
#include "economy/PackageCoinShop.h"

#include <algorithm>
#include <utility>

#include "analytics/pipeline/AppEventManager.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "core/ui/ImageManager.h"
#include "economy/AdManager.h"
#include "economy/CoinItem.h"
#include "economy/CoinShopADPopup.h"
#include "economy/LifeManager.h"
#include "economy/PackageItem.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Pool.h"
#include "engine/Renderers.h"
#include "engine/Templates.h"
#include "engine/UIControls.h"
#include "lobby/Lobby.h"
#include "server/NetworkManager.h"
#include "session/IngameStateManager.h"
#include "social/FacebookManager.h"

namespace {

using D = POPUP_DEFINE;
using G = GameGlobalData;

constexpr int kTierPackageRows = 2;
constexpr int kTierCoinRows = 3;
constexpr float kEffectX = 126.52f;
constexpr float kEffectZ = -30.f;

const NetworkManager* Net() { return NetworkManager::Instance(); }

// Null without a NetworkManager, so callers test one pointer instead of two.
const UserInfo_Jons* User() {
    const NetworkManager* network = Net();
    return network ? network->userInfo() : nullptr;
}

// The number is pid - 11: package 12 uses effect 1 and package 16 uses effect 5.
std::string EffectName(int n) { return "FX_CoinPackage" + std::to_string(n); }

// Each registration is guarded by Has, so AddRow can call this before every row; a name already
// registered is left as it is.
void RegisterRowTemplates() {
    if (!engine::Templates::Has(PackageItem::kTemplateName)) PackageItem::RegisterTemplate();
    if (!engine::Templates::Has(CoinItem::kTemplateName)) CoinItem::RegisterTemplate();
    if (!engine::Templates::Has(PackageCoinShop::kMoreButtonTemplate))
        engine::Templates::Register(std::string(PackageCoinShop::kMoreButtonTemplate), [](engine::GameObject& root) {
            engine::RectData& rect = root.transform().rectData();
            rect.sizeDelta = {300.f, 64.f};
            // The shop places it at the coin rows' height; it hangs below the third of them.
            rect.pivot = {0.5f, 4.6f};
            root.AddComponent<engine::Image>()->sprite = "btn_more";
            root.AddComponent<engine::Button>();
            PopupLayout::AddLocaleText(root, "Label", "Popup_Button_More", {0.f, 0.f}, {280.f, 56.f}, 30);
        });
    // The builder runs later, when an effect is spawned, so n is captured by value; a reference
    // would point at a loop variable that is gone by then.
    for (int n = 1; n <= 5; ++n)
        if (!engine::Templates::Has(EffectName(n)))
            engine::Templates::Register(EffectName(n), [n](engine::GameObject& root) {
                engine::GameObject::CreateUI("Glow", &root)->AddComponent<engine::Image>()->sprite =
                    "fx_coin_package_" + std::to_string(n);
                root.transform().rectData().sizeDelta = {120.f, 120.f};
            });
}

// The shop's sprite tables, when the scene has not filled them.
void FillSpriteTables() {
    ImageManager* images = ImageManager::Instance();
    if (!images) return;
    // Filled only while empty, so pictures set by the scene win. Entry i belongs to package 12 +
    // i, the index PackageItem::SetItem uses.
    if (images->CoinPackageImage.empty())
        for (int i = 0; i < 5; ++i) images->CoinPackageImage.push_back("coinshop_package_" + std::to_string(i));
    if (images->CoinTagImage.empty()) images->CoinTagImage = {"coinshop_tag_popular", "coinshop_tag_best"};
    images->PlaceRewardSprites();
}

void ShowLevelCoinCounter(bool show) {
    if (IngameStateManager* state = IngameStateManager::Instance()) state->ShowCoinUI(show, show);
}

} // namespace

void PackageCoinShop::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<PackageCoinShop>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {600.f, 1240.f});
    engine::GameObject& body = *frame.MainBG;
    // No title: the lobby's coin bar stands above the shop's top edge while it is open.
    engine::GameObject* viewport = PopupLayout::Place(body, "Viewport", {0.f, -20.f}, {520.f, 1180.f});
    // Clips the rows, which in the full view reach far beyond the viewport's 1180 units.
    viewport->AddComponent<engine::RectMask2D>();
    viewport->AddComponent<engine::Image>()->sprite = "coinshop_viewport";
    engine::GameObject* content = engine::GameObject::CreateUI("Content", viewport);
    engine::RectData& rect = content->transform().rectData();
    // The views place their rows from a point 200 above the viewport's middle.
    rect.anchorMin = rect.anchorMax = {0.5f, 0.5f + 200.f / 1180.f};
    // The height of 1 is only a start value; each view sets its own size after placing its rows.
    rect.sizeDelta = {470.f, 1.f};
    popup->Content = content;
    auto* scroll = viewport->AddComponent<engine::ScrollRect>();
    scroll->content = content;
    scroll->horizontal = false;
    frame.tween->CloseButton = PopupLayout::AddButton(body, "CloseButton", "btn_close", {260.f, 580.f}, {80.f, 80.f},
                                                      *popup, &PackageCoinShop::Close)
                                   ->gameObject();
}

void PackageCoinShop::setAppEventPayload(const platform::EventParameters& payload) {
    // An empty payload is ignored so that a caller with nothing to add does not wipe parameters
    // set earlier for the same visit.
    if (!payload.empty()) appEventPayload = payload;
}

bool PackageCoinShop::IsFreeCoinAdAllowed(bool needsLoadedVideo) {
    const AdManager* ads = AdManager::Instance();
    const UserInfo_Jons* user = User();
    const UserGameDataContainer* data = GameDataManager::GameData();
    // If any of the three sources is absent the rule cannot be judged, and the answer is no.
    if (!ads || !user || !data) return false;
    // Both thresholds are strict: a player exactly at AD_For_Coin_UnlockLV or AD_For_Coin_SinceAgo
    // does not qualify yet.
    return !ads->IsAdBlocked() && user->pay_count == 0 && data->ad_coin_available_cnt > 0 &&
           user->reg_since_ago > G::AD_For_Coin_SinceAgo && user->game_level > G::AD_For_Coin_UnlockLV &&
           (!needsLoadedVideo || ads->IsAdLoaded());
}

void PackageCoinShop::ShowPopup(std::function<void()> onClose) {
    // A call during an animation returns before anything is stored, so the handler already held is
    // kept.
    if (isTween) return;
    OnCloseHandler = std::move(onClose);
    G::didCLickMoreButton = false;
    const bool lobby = GameUtils::IsLobbyScene();
    if (!BeginShow(D::POPUP_COINSHOP, PopupBlocker::Scene, &PackageCoinShop::TweenComp)) return;
    // The two branches are undone in TweenCompClose: the lobby's bar goes back to depth 1, the
    // level's coin counter is hidden again.
    if (lobby) {
        if (Lobby* scene = Lobby::Existing()) scene->SetTopUIDepth(0);
    } else {
        ShowLevelCoinCounter(true);
    }
    // The payload is logged but not cleared here, because Close sends the same parameters with its
    // own event.
    if (AppEventManager* facade = AppEventManager::Instance())
        facade->LogFirebaseEvent(lobby ? "OPEN_COIN_SHOP" : "OPEN_COIN_SHOP_INGAME", appEventPayload, false);
    InitPopup();
}

void PackageCoinShop::TweenComp() { isTween = false; }

void PackageCoinShop::InitPopup() {
    // Must be false before a view is built; otherwise a full view opened through isShowAll would
    // count as a click on More in ShowAllPackageItem.
    isAbleClickMorebutton = false;
    G::isShowAllPackageItem = false;
    if (isShowAll) {
        G::isShowAllPackageItem = true;
        ShowAllPackageItem();
        // A one-time request: the next opening shows the tier view unless the flag is set again.
        isShowAll = false;
    } else {
        ShowTierPackageItem();
    }
    // Both flags cover one visit. ShopRow raises them after a purchase, and Close reads them.
    G::isAfterCoinPurchased = false;
    G::isAfterPackagePurchased = false;
}

void PackageCoinShop::ClearContent() {
    engine::Pool& pool = engine::PoolManager::Pools(kEffectPool);
    // The effects hang under the rows, so they go back to the pool first; destroyed along with a
    // row they would be lost to it. A reference whose object is already gone is skipped.
    for (engine::Ref<engine::GameObject>& effect : effects_)
        if (engine::GameObject* live = effect.get()) pool.Despawn(live);
    effects_.clear();
    engine::GameObject* content = Content.get();
    if (!content) return;
    // Destroying takes effect at the frame's end: the old rows are switched off at once.
    for (const auto& child : content->children()) {
        child->SetActive(false);
        // Since destruction is deferred, the child list does not shrink while this loop walks it.
        engine::Destroy(child.get());
    }
}

engine::GameObject* PackageCoinShop::AddRow(std::string_view templateName, engine::Vector2 position) {
    RegisterRowTemplates();
    engine::GameObject* row = engine::Templates::Instantiate(templateName, Content.get());
    if (row) row->transform().rectData().anchoredPosition = position;
    return row;
}

void PackageCoinShop::AddPackageEffect(engine::GameObject& row, int n, float y) {
    engine::GameObject* effect = engine::PoolManager::Pools(kEffectPool).Spawn(EffectName(n), &row);
    if (!effect) return;
    effect->transform().localPosition = {kEffectX, y, kEffectZ};
    // A rect is placed by its anchored position, so the same point is set there too; z comes from
    // the local position above.
    if (effect->transform().rect) effect->transform().rectData().anchoredPosition = {kEffectX, y};
    // In a level the effect and its direct children are set to scale 1; in the lobby they keep the
    // scale they were spawned with.
    if (!GameUtils::IsLobbyScene()) {
        effect->transform().localScale = {1.f, 1.f, 1.f};
        for (const auto& child : effect->children()) child->transform().localScale = {1.f, 1.f, 1.f};
    }
    effects_.emplace_back(effect);
}

// A package row of this shop, filled, or none (logged) when the record cannot be one.
engine::GameObject* PackageCoinShop::AddPackageRow(const PackageList_Json& record, engine::Vector2 position,
                                                   int effectN, float effectY, int tagIdx, int listPosition) {
    // Tested before the row is created: SetItem refuses the same ids, but by then a blank row and
    // its effect would already be in place.
    if (record.pid < PackageItem::kFirstPid || record.pid > PackageItem::kLastPid) {
        engine::Debug::LogWarning("[Shop] package " + std::to_string(record.pid) +
                                  " is not one of the coin shop's bundles; its row is left out");
        return nullptr;
    }
    engine::GameObject* row = AddRow(PackageItem::kTemplateName, position);
    if (!row) return nullptr;
    AddPackageEffect(*row, effectN, effectY);
    if (PackageItem* item = row->GetComponent<PackageItem>()) item->SetItem(record, tagIdx, listPosition);
    return row;
}

engine::GameObject* PackageCoinShop::AddCoinRow(const CoinList_Json& record, engine::Vector2 position,
                                                int listPosition) {
    if (record.cid < CoinItem::kFirstCid || record.cid > CoinItem::kLastCid) {
        engine::Debug::LogWarning("[Shop] coin pack " + std::to_string(record.cid) +
                                  " is not one of the coin shop's packs; its row is left out");
        return nullptr;
    }
    engine::GameObject* row = AddRow(CoinItem::kTemplateName, position);
    if (!row) return nullptr;
    if (CoinItem* item = row->GetComponent<CoinItem>()) item->SetItem(record, listPosition);
    return row;
}

// Heights count from Content's origin: the packages land at 230 and -105, the coin packs at -446,
// -548 and -650.
void PackageCoinShop::ShowTierPackageItem() {
    FillSpriteTables();
    ClearContent();
    const NetworkManager* network = Net();
    const ShopList* shop = network ? network->shopListInfo() : nullptr;
    static const ShopList kNone;
    // An absent list is replaced by an empty one, so the loops below log each row and the More
    // button is still added.
    const ShopList& list = shop ? *shop : kNone;
    for (int index = 0; index < kTierPackageRows; ++index) {
        const std::size_t at = static_cast<std::size_t>(index);
        if (at >= list.shopPackageList.size()) {
            engine::Debug::LogWarning("[Shop] the shop's package list has no row " + std::to_string(index + 1) +
                                      "; its place stays empty");
            continue;
        }
        const PackageList_Json& record = list.shopPackageList[at];
        const int pid = record.pid;
        // Guards the index into fxY, since pid - 12 fits its five entries only for pids 12 to 16.
        // For another pid the 0 goes unused, because AddPackageRow returns before adding an
        // effect.
        const bool ours = pid >= PackageItem::kFirstPid && pid <= PackageItem::kLastPid;
        AddPackageRow(record, {0.f, 230.f - 335.f * static_cast<float>(index)}, pid - 11,
                      ours ? fxY[static_cast<std::size_t>(pid - PackageItem::kFirstPid)] : 0.f, index == 0 ? 1 : 0,
                      index + 1);
    }
    for (int index = 0; index < kTierCoinRows; ++index) {
        const std::size_t at = static_cast<std::size_t>(index);
        if (at >= list.shopCoinList.size()) {
            engine::Debug::LogWarning("[Shop] the shop's coin list has no row " + std::to_string(index + 1) +
                                      "; its place stays empty");
            continue;
        }
        // List positions carry on from the two packages, so the coin packs report 3, 4 and 5.
        AddCoinRow(list.shopCoinList[at], {0.f, -446.f - 102.f * static_cast<float>(index)}, index + 3);
    }
    // With a pivot 4.6 heights of 64 above its lower edge, the button at -492 spans from -786.4 to
    // -722.4, below the third coin pack at -650.
    if (engine::GameObject* more = AddRow(kMoreButtonTemplate, {0.f, -492.f})) {
        if (engine::Button* button = more->GetComponent<engine::Button>()) {
            button->onClick.RemoveAllListeners();
            // The listener holds a Ref, not a bare pointer, so a click after the popup is gone
            // does nothing. The flag is set before the full view is built, because
            // ShowAllPackageItem reads it to record the click.
            button->onClick.AddListener([self = engine::Ref<PackageCoinShop>(this)] {
                PackageCoinShop* live = self.get();
                if (!live) return;
                live->isAbleClickMorebutton = true;
                live->ShowAllPackageItem();
            });
        }
    }
    if (engine::GameObject* content = Content.get()) {
        // Returns the content to its start, since the full view or scrolling may have moved it.
        content->transform().rectData().anchoredPosition = {4.31f, 0.f};
        content->transform().rectData().sizeDelta = {470.f, 1.f};
    }
}

void PackageCoinShop::ShowAllPackageItem() {
    FillSpriteTables();
    if (isAbleClickMorebutton) G::didCLickMoreButton = true;
    ClearContent();
    const NetworkManager* network = Net();
    const std::vector<PackageList_Json>* packages = network ? network->packageList() : nullptr;
    const std::vector<CoinList_Json>* coins = network ? network->coinList() : nullptr;
    for (int i = 0; i < 5; ++i) {
        // Counts down so that the highest pid is on top: i = 0 gives pid 16 with effect 5, i = 4
        // gives pid 12 with effect 1.
        const int pid = PackageItem::kLastPid - i;
        const PackageList_Json* record = nullptr;
        if (packages) {
            // Searched by pid, not by index, so the list's order does not matter; of duplicates
            // the first is used.
            const auto it = std::find_if(packages->begin(), packages->end(),
                                         [pid](const PackageList_Json& p) { return p.pid == pid; });
            if (it != packages->end()) record = &*it;
        }
        if (!record) {
            engine::Debug::LogWarning("[Shop] the game data has no package " + std::to_string(pid) +
                                      "; its place stays empty");
            continue;
        }
        AddPackageRow(*record, {0.f, 849.f - 335.f * static_cast<float>(i)}, 5 - i, fxY[static_cast<std::size_t>(i)],
                      i == 0 ? 2 : 0, i + 1);
    }
    for (int i = 0; i < 6; ++i) {
        const int cid = i + 1;
        const CoinList_Json* record = nullptr;
        if (coins) {
            const auto it =
                std::find_if(coins->begin(), coins->end(), [cid](const CoinList_Json& c) { return c.cid == cid; });
            if (it != coins->end()) record = &*it;
        }
        if (!record) {
            engine::Debug::LogWarning("[Shop] the game data has no coin pack " + std::to_string(cid) +
                                      "; its place stays empty");
            continue;
        }
        // Coin packs run from -833 down to -1343 with list positions 6 to 11, even when a package
        // above was skipped.
        AddCoinRow(*record, {0.f, -833.f - 102.f * static_cast<float>(i)}, i + 6);
    }
    if (engine::GameObject* content = Content.get()) {
        // The shift of -614 brings the first row from 849 to 235, near the tier view's 230, so the
        // full view starts at its top.
        content->transform().rectData().anchoredPosition = {4.31f, -614.f};
        content->transform().rectData().sizeDelta = {470.f, 2300.f};
    }
}

void PackageCoinShop::Close() {
    if (isTween || !IsOpen()) return;
    if (!BeginClose(&PackageCoinShop::TweenCompClose)) return;
    if (AppEventManager* facade = AppEventManager::Instance())
        facade->LogFirebaseEvent("CLOSE_COIN_SHOP", appEventPayload, false);
    // Cleared once the close event has used it, so the next visit does not report these parameters
    // again.
    appEventPayload = {};
    // Step 1 of the funnel is sent only when the visit ended without a purchase of either kind.
    if (!G::isAfterCoinPurchased && !G::isAfterPackagePurchased)
        if (FacebookManager* facebook = FacebookManager::Instance()) facebook->SendAppEventPurchaseFunnel(1, false);
}

void PackageCoinShop::TweenCompClose() {
    FinishClose();
    ClearContent();
    const LifeManager* lives = LifeManager::Instance();
    if (IsADAvailable() && lives && !lives->isCoinADWaiting) {
        if (CoinShopADPopup* offer = CoinShopADPopup::Instance()) {
            // The handler moves to the offer and is left null here, so the check at the end does
            // not run it as well. Without an offer popup it stays and runs below.
            offer->OnCloseHandler = std::exchange(OnCloseHandler, nullptr);
            D::Add(D::POPUP_COINSHOP_AD);
        }
    }
    if (GameUtils::IsLobbyScene()) {
        HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
        if (Lobby* lobby = Lobby::Existing()) lobby->SetTopUIDepth(1);
    } else {
        ShowLevelCoinCounter(false);
        HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
    }
    // Kept until the next opening replaces it.
    if (OnCloseHandler) {
        // Runs a copy, because the handler may open the shop again, and ShowPopup would then
        // replace OnCloseHandler while it is executing.
        std::function<void()> onClose = OnCloseHandler;
        onClose();
    }
}
