/*
 * Runs the gacha popup: the page with the free and the coin machine, the reward page over it, and
 * the ways out to the shop, the closet and the next level. A click sends a draw through SendDraw;
 * a good reply redraws the main page with InitPopup and opens the reward page, and
 * InitResultReward then offers the next draw. isTween is the shared lock: handlers that check it
 * do nothing while a tween, the info panel or a draw holds it. coinPrice is the cost of the next
 * paid draw and has to change together with the button on show.
 */
#include "progression/GachaPopup.h"

#include <utility>

#include "analytics/events/InitialLaunchFunnelManager.h"
#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/LocalDataManager.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "core/ui/ImageManager.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/StringFormat.h"
#include "lobby/LevelInfoTutorial.h"
#include "lobby/Lobby.h"
#include "progression/GachaInfoPopup.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"

namespace {

using D = POPUP_DEFINE;
using G = GameGlobalData;
using engine::SetActive;

constexpr std::string_view kFreeNthExplain = "Popup_Description_Gacha_5Free_Explain";
constexpr std::string_view kFreeNthNow = "Popup_Description_Gacha_5Free_Now_Availiable";
constexpr std::string_view kSaleRate = "{0}% off!";

NetworkManager* Net() { return NetworkManager::Instance(); }

// No user counts as 0 coins, so a draw with a price above 0 then leads to the coin shop.
int Coins() {
    const NetworkManager* network = Net();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    return user ? user->coin : 0;
}

// 0 and negative times both count as ready, so the countdown may step past 0.
bool FreeDrawReady() {
    const NetworkManager* network = Net();
    return network && network->freeGachaRemaintime <= 0;
}

void PopupStep(std::string_view step, int value) {
    if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventGachaPopup(step, value, FreeDrawReady());
}

void SetTopUIDepth(int idx) {
    if (Lobby* lobby = Lobby::Existing()) lobby->SetTopUIDepth(idx);
}

// The label gets the language's font before its text.
void SetText(const engine::Ref<engine::Text>& label, std::string text) {
    engine::Text* live = label.get();
    if (!live) return;
    if (const LocaleManager* locale = LocaleManager::Instance()) locale->UpdateFont(live);
    live->text = std::move(text);
}

std::string LocaleText(std::string_view key) {
    const LocaleManager* locale = LocaleManager::Instance();
    return locale ? locale->GetStr(key) : std::string(key);
}

void ShowLabel(const engine::Ref<engine::Text>& label, bool shown) {
    if (engine::Text* live = label.get()) live->gameObject()->SetActive(shown);
}

} // namespace

// ---- opening and closing ----

void GachaPopup::ShowPopup() {
    if (isTween) return;
    PopupStep("0. Popup Opened", 1);
    ShowBlocker(PopupBlocker::Lobby);
    SetActive(CostumeButtonObj, false);
    // Both flags are lowered before InitPopup, which sets the closet glows from
    // isShowCostumeButtonFX. InitFreePremiumGachaPage raises isFreePremiumGacha, so it has to be
    // called after ShowPopup, not before.
    isShowCostumeButtonFX = false;
    isFreePremiumGacha = false;
    InitPopup();
    if (!BeginShow(D::POPUP_GACHA, PopupBlocker::Lobby, &GachaPopup::TweenComp)) return;
    SetTopUIDepth(6); // the coin bar stays above the popup

    // The tutorial flags are set after BeginShow and read in TweenComp, so they take effect only
    // if the opening tween ends after this method has returned.
    isTutorial = false;
    isGachaTutorial = false;
    isAfterTutorial = false;
    SetActive(CostumeTutorialObject, false);
    if (Lobby* lobby = Lobby::Existing(); lobby && lobby->IsActiveGachaTutorial) {
        // The lobby's request is used up here, so the tutorial runs for one showing. The three
        // flags have different lives: isTutorial ends with the free draw, isGachaTutorial with the
        // first result, and isAfterTutorial stays up for OnClickClosetButton.
        lobby->SetActiveGachaTutorial(false);
        isTutorial = true;
        isGachaTutorial = true;
        isAfterTutorial = true;
        InitialLaunchFunnelManager::SendAppEvent("25-0. Level 26 : Tutorial_Gacha_Start");
    }
    SetActive(TutorialObject, false);
    SetActive(TutorialObject_1, false);
    SetActive(TutorialObject_2, false);
    G::isShowCostumeTutorial = false;
}

void GachaPopup::TweenComp() {
    // The lock goes down first, because ShowInfoAnimation raises it again for the tutorial. In the
    // other order the popup would be unlocked behind the info panel.
    isTween = false;
    if (isTutorial) ShowInfoAnimation();
}

void GachaPopup::ShowInfoAnimation() {
    SetActive(InfoObject, true);
    isTween = true;
}

void GachaPopup::Close() { BeginClose(&GachaPopup::TweenCompClose); }

void GachaPopup::TweenCompClose() {
    FinishClose();
    SetTopUIDepth(1);
    // ToCoinShop, FailGacha and the closet buttons queue the next popup around Close; with
    // something in the queue the blocker stays, so the lobby can't be pressed between two popups.
    HideBlockerWhenQueueEmpty(PopupBlocker::Lobby);
}

// ---- the main page ----

void GachaPopup::InitPopup() {
    SetActive(InfoObject, false);
    SetActive(RewardObject, false);
    SetActive(CoinButtonObj, false);
    SetActive(CoinFreeButtonObj, false);
    SetActive(CoinSaleButtonObj, false);
    for (const auto& glow : CostumeButtonFX) SetActive(glow, isShowCostumeButtonFX);

    NetworkManager* network = Net();
    const int paid = network ? network->paidGachaCount : 0;
    const bool freeNth = GachaRules::IsFreeNthDraw(paid, G::coin_gacha_free_available);
    // The normal and the free n-th button take the same place, so exactly one of them is switched
    // on; the sale further down can still replace both.
    SetActive(CoinFreeButtonObj, freeNth);
    SetActive(CoinButtonObj, !freeNth);

    DrawFreeMachine();

    // The machines' windows: the content rows marked for showing, in order; a window with no row
    // (or a reward with no icon) stays empty rather than showing a blank square.
    ImageManager* images = ImageManager::Instance();
    const auto hideAll = [](const auto& icons) {
        for (const auto& icon : icons)
            if (engine::Image* image = icon.get()) image->gameObject()->SetActive(false);
    };
    hideAll(FreeWindowIcons);
    hideAll(CoinWindowIcons);
    // Each window counts its own slots, since the rows of both machines come in one list.
    std::size_t freeSlot = 0;
    std::size_t coinSlot = 0;
    if (network)
        for (const GachaRewardItem& row : network->gachaRewardItemList.result) {
            if (row.tag != 1) continue;
            engine::Image* icon = nullptr;
            // The counter moves on as soon as a row takes a slot, so a row without an icon leaves
            // a gap instead of passing its slot to the next one. Rows beyond a window's last slot
            // fail both tests and are dropped.
            if (row.machine_type == 1 && freeSlot < FreeWindowIcons.size())
                icon = FreeWindowIcons[freeSlot++].get();
            else if (row.machine_type == 2 && coinSlot < CoinWindowIcons.size())
                icon = CoinWindowIcons[coinSlot++].get();
            if (!icon || !images) continue;
            icon->sprite = images->GetIconImage(row.reward_1);
            icon->gameObject()->SetActive(!icon->sprite.empty());
        }

    SetText(CoinPriceText, std::to_string(G::coin_gacha_price));
    // OnClickCoinButton and GachaMoreBuntton compare this value with the player's coins and send
    // it with the draw, so it has to match the price on the button.
    coinPrice = G::coin_gacha_price;

    // The sale replaces the free n-th button when both apply.
    if (network && network->salePayGacha == 1) {
        // Switching the free button off is more than looks: OnClickCoinButton sends price 0
        // whenever CoinFreeButtonObj is active, so leaving it on would send the sale draw with
        // price 0 as well.
        SetActive(CoinButtonObj, false);
        SetActive(CoinFreeButtonObj, false);
        SetActive(CoinSaleButtonObj, true);
        SetText(SaleRateText, engine::Format(kSaleRate, G::from_free_to_coin_rate));
        SetText(SalePriceText, std::to_string(G::from_free_to_coin_price));
        SetText(SaleNormalPriceText, std::to_string(G::coin_gacha_price));
        coinPrice = G::from_free_to_coin_price;
    }
}

void GachaPopup::DrawFreeMachine() {
    const bool ready = FreeDrawReady();
    SetActive(FreeButtonObj, ready);
    SetActive(FreeTimerObj, !ready);
    if (!ready) {
        const int remain = Net()->freeGachaRemaintime;
        if (remain > 1) freeTimerRedrawStarted_ = false; // a new countdown gets its own redraw
        SetText(FreeTimeText, RemainSaleTimeCal(remain));
    }
    for (const auto& ani : coinButtonAnis)
        if (engine::Animator* live = ani.get()) live->setEnabled(!ready);
}

std::string GachaPopup::RemainSaleTimeCal(int seconds) { return LevelInfoTutorial::TimeText(seconds); }

void GachaPopup::Update() {
    if (!IsOpen() || !engine::ActiveSelf(Switch)) return;
    const NetworkManager* network = Net();
    if (!network) return;
    const int remain = network->freeGachaRemaintime;
    // At 0 the text is left alone, so the label keeps its last time until ResetGachaFree puts the
    // button in the timer's place.
    if (remain > 0) SetText(FreeTimeText, RemainSaleTimeCal(remain));
    // Once per countdown, and also when a long frame steps over 1 straight to 0.
    if (remain <= 1 && !freeTimerRedrawStarted_ && FreeTimerObj && FreeTimerObj->activeInHierarchy()) {
        freeTimerRedrawStarted_ = true;
        StartCoroutine(ResetGachaFree());
    }
}

// Update starts this when 1 second or less is left. It waits one second and sets the time to 0
// itself, so the free button appears without another reply from the server; with 1 second left,
// that is just when the time runs out.
engine::Routine GachaPopup::ResetGachaFree() {
    co_await engine::WaitForSeconds(1.f);
    if (NetworkManager* network = Net()) network->freeGachaRemaintime = 0;
    // The flag can go down here because the redraw below hides FreeTimerObj, and Update starts no
    // routine while the timer is hidden.
    freeTimerRedrawStarted_ = false;
    // Over the reward page only the free machine is redrawn: a whole redraw would take away
    // the capsules being opened.
    if (engine::ActiveSelf(RewardObject))
        DrawFreeMachine();
    else
        InitPopup();
}

// ---- the draws ----

void GachaPopup::SendDraw(GachaType type, int price) {
    NetworkManager* network = Net();
    if (!network) return;
    // The reply can come after the popup is gone, so the callbacks hold a Ref and do nothing when
    // it is empty. The kind of draw is captured too, because success has two endings while failure
    // has one.
    const engine::Ref<GachaPopup> self(this);
    const bool free = type == GachaType::FREE_GACHA;
    network->SetGatchStatus(
        type, price,
        [self, free] {
            if (GachaPopup* live = self.get()) free ? live->SuccessFreeGacha() : live->SuccessCoinGacha();
        },
        [self] {
            if (GachaPopup* live = self.get()) live->FailGacha();
        });
}

void GachaPopup::SendCoinDraw(int price) {
    // The coins before the draw have to be noted before the request goes out: SuccessCoinGacha
    // takes the coins after the reply off them to learn what was spent.
    originCoin = Coins();
    SendDraw(GachaType::PAY_GACHA, price);
}

void GachaPopup::ToCoinShop() {
    // The order of the two Add calls below matters: the popup added last is shown next.
    Close();
    G::CoinShopLocation = 6;
    D::Add(D::POPUP_GACHA);
    D::Add(D::POPUP_COINSHOP); // the shop first, the gacha after it
}

void GachaPopup::OnClickFreeButton() {
    if (isTween) return;
    // Locks the buttons until the reply is dealt with: InitResultReward lowers it after a draw,
    // FailGacha after an error.
    isTween = true;
    SendDraw(GachaType::FREE_GACHA, 0);
    SetTopUIDepth(1);
    SetActive(TutorialObject, false);
    // With isTutorial down, CloseInfo no longer brings back the hand over the free machine.
    // isGachaTutorial stays up for InitResultReward.
    isTutorial = false;
}

// The normal, the free n-th and the sale button share this handler. An active CoinFreeButtonObj
// means the free draw, sent with price 0; the other two pay coinPrice, which InitPopup has set to
// the normal or the sale price. Having exactly the price is enough: at a price of 100, 100 coins
// buy a draw and 99 lead to the shop.
void GachaPopup::OnClickCoinButton() {
    if (isTween) return;
    SetTopUIDepth(1);
    // Marks a draw from the main page. GachaMoreBuntton does not raise it, and SuccessCoinGacha
    // lowers it when it sends the step.
    isSendAppevent = true;
    if (engine::ActiveSelf(CoinFreeButtonObj)) {
        isTween = true;
        SendCoinDraw(0);
    } else if (Coins() < coinPrice) {
        ToCoinShop();
    } else {
        isTween = true;
        SendCoinDraw(coinPrice);
    }
}

// The buttons in BuildTemplate pass idx: 1 is the free n-th draw, 0 the paid one at the coinPrice
// that SetButton has set. Any other value does nothing.
void GachaPopup::GachaMoreBuntton(int idx) {
    if (isTween) return;
    if (idx == 1) {
        SetTopUIDepth(1);
        SendCoinDraw(0);
    } else if (idx == 0) {
        if (Coins() < coinPrice) {
            ToCoinShop();
            return;
        }
        SetTopUIDepth(1);
        SendCoinDraw(coinPrice);
    }
}

void GachaPopup::SuccessFreeGacha() {
    if (LocalDataManager* local = LocalDataManager::Instance()) local->SetFreeGachaCount();
    NetworkManager* network = Net();
    if (FacebookManager* social = FacebookManager::Instance(); social && network)
        social->SendAppEventGachaRewardFree(network->myGachaRewardList);
    // The main page is redrawn first. InitPopup also switches RewardObject off, so the reward page
    // has to be switched on after it.
    InitPopup();
    SetActive(RewardObject, true);
    InitRewardPage(0);
    PopupStep("2-2. Free Gacha", 0);
}

void GachaPopup::SuccessCoinGacha() {
    if (LocalDataManager* local = LocalDataManager::Instance()) local->SetGachaCount();
    afterCoint = Coins();
    NetworkManager* network = Net();
    // 1000 coins before and 900 after give 100 spent. A free n-th draw leaves the coins as they
    // were, and the 0 then picks the "Free Gacha  Reward Popup" label.
    const int spent = originCoin - afterCoint;
    if (FacebookManager* social = FacebookManager::Instance(); social && network)
        social->SendAppEventGachaReward(spent, spent == 0 ? "Free Gacha  Reward Popup" : "Gacha Popup",
                                        network->myGachaRewardList);
    if (isSendAppevent) {
        isSendAppevent = false;
        PopupStep("2-3. Coin Gacha", 0);
    }
    // The sale covers one draw; the server's next reply sets it again.
    if (network && network->salePayGacha == 1) network->salePayGacha = 0;
    // Runs after the sale flag is lowered, so the main page under the reward page goes back to the
    // normal or the free n-th button, and coinPrice to the normal price.
    InitPopup();
    SetActive(RewardObject, true);
    InitRewardPage(1);
}

void GachaPopup::FailGacha() {
    // The click raised the lock, and no result will come to lower it, so it goes down here, before
    // the popup closes.
    isTween = false;
    if (NetworkManager* network = Net()) network->ShowLoadingAnimation(false, true);
    Close();
    D::Add(D::POPUP_GACHA);
    D::Add(D::POPUP_CONNECTION); // the connection popup first, the gacha after it
}

// Shows the reward page without sending a draw. The raised flag makes SetButton leave out the
// buttons for more draws, and makes CloseRewardObject close the whole popup instead of going back
// to the machines.
void GachaPopup::InitFreePremiumGachaPage() {
    isFreePremiumGacha = true;
    SetTopUIDepth(1);
    SetActive(RewardObject, true);
    InitRewardPage(1);
}

// ---- the result ----

void GachaPopup::InitResultReward(int index) {
    if (G::isFirstSessionShowGachaPopup) SetActive(PlayButtonObj, false);
    SetTopUIDepth(isFreePremiumGacha ? 1 : 6);
    // Runs for the first result of the tutorial; lowering the flag keeps TutorialObject_1 away
    // from later ones.
    if (isGachaTutorial) {
        SetTopUIDepth(1);
        SetActive(TutorialObject_1, true);
        isGachaTutorial = false;
    }
    // Ends the lock that the draw raised: from here on the result's buttons answer.
    isTween = false;
    SetButton(index != 0);
}

// Everything is switched off first, since the branches below only switch on what they need and the
// buttons of the last result would stay otherwise.
void GachaPopup::SetButton(bool isThree) {
    SetActive(MoreFreeButtonObj, false);
    SetActive(MorePayButtonObj, false);
    SetActive(MoreSaleObj, false);
    ShowLabel(ExplainText, false);
    const NetworkManager* network = Net();
    const int paid = network ? network->paidGachaCount : 0;
    const int every = G::coin_gacha_free_available;
    const bool freeNth = GachaRules::IsFreeNthDraw(paid, every);
    // On the free premium page the draw buttons stay hidden, but the labels and coinPrice are
    // still set.
    const bool more = !isFreePremiumGacha;

    // coinPrice goes back to the normal price together with the label, because InitPopup or an
    // earlier result may have left the sale price in it.
    const auto payButton = [this, more] {
        SetActive(MorePayButtonObj, more);
        SetText(MorePayPriceText, std::to_string(G::coin_gacha_price));
        coinPrice = G::coin_gacha_price;
    };
    const auto explain = [this](std::string text) {
        ShowLabel(ExplainText, true);
        SetText(ExplainText, std::move(text));
    };
    // Draws left until the free one; with no free coin draw at all, no such text.
    const auto drawsLeft = [&] {
        if (const std::optional<int> left = GachaRules::DrawsLeft(paid, every))
            explain(engine::Format(LocaleText(kFreeNthExplain), *left));
    };

    if (isThree) {
        if (paid > 0 && freeNth) {
            SetActive(MoreFreeButtonObj, more);
            explain(LocaleText(kFreeNthNow));
        } else {
            payButton();
            drawsLeft();
        }
        return;
    }
    // The sale tag has no click handler of its own and lies over MorePayButtonObj, so both are
    // shown: the draw goes through that button, at the coinPrice set here.
    if (network && network->salePayGacha == 1) {
        SetActive(MorePayButtonObj, more);
        SetActive(MoreSaleObj, more);
        SetText(MoreSaleRateText, engine::Format(kSaleRate, G::from_free_to_coin_rate));
        SetText(MoreSalePriceText, std::to_string(G::from_free_to_coin_price));
        SetText(MoreSaleNormalPriceText, std::to_string(G::coin_gacha_price));
        coinPrice = G::from_free_to_coin_price;
        return;
    }
    // Tested after the sale, so the sale wins over the free n-th draw here as it does on the main
    // page.
    if (paid != 0 && freeNth) {
        SetActive(MoreFreeButtonObj, more);
        explain(LocaleText(kFreeNthNow));
        return;
    }
    payButton();
}

void GachaPopup::CloseRewardObject() {
    if (isTween) return;
    if (isFreePremiumGacha) {
        Close();
        return;
    }
    PopupStep("0. Popup Opened", 1);
    // Without a sale, hiding the page is enough, because both success methods redrew the main page
    // before they showed this one.
    const NetworkManager* network = Net();
    if (network && network->salePayGacha == 1)
        InitPopup(); // shows the sale again
    else
        SetActive(RewardObject, false);
}

void GachaPopup::CloseFreePremiumGachaRewardObject() {
    if (isTween) return;
    Close();
}

// ---- leaving for the closet, the next level, or closing ----

void GachaPopup::ClickShowCostumePopup(int idx) {
    if (isTween) return;
    // 0 comes from the result's closet button and 1 from the main page's; only the first sends the
    // step.
    if (idx == 0) PopupStep("1-1. Popup Costume", 0);
    // Both ways queue the gacha before the closet, the same order as in ToCoinShop and FailGacha:
    // the popup wanted next goes in last.
    if (D::IsContain(D::POPUP_COSTUME)) {
        D::AddFirst(D::POPUP_GACHA);
        D::AddFirst(D::POPUP_COSTUME);
    } else {
        D::Add(D::POPUP_GACHA);
        D::Add(D::POPUP_COSTUME);
    }
    Close(); // the closet next, the gacha after it
}

void GachaPopup::OnClickClosetButton() {
    if (isTween) return;
    PopupStep("2-1. Close Button", 0);
    // Once the tutorial has run in this showing, the close button leads on to the level popup.
    if (isAfterTutorial)
        PlayGame();
    else
        Close();
}

void GachaPopup::PlayGame() {
    if (isTween) return;
    // Close comes before the level check, so a player at the last level still gets the popup
    // closed, only without the level popup after it.
    Close();
    if (GameUtils::IsUserReachedMaxLevel()) return;
    const NetworkManager* network = Net();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    G::NowPlayLevel = user ? user->game_level : 0;
    G::isChampLeagueLevel = false;
    D::Add(D::POPUP_LEVELINFO);
}

// ---- the info panel, the machines' explanations and the tutorial ----

void GachaPopup::OnClickInfoButton() {
    SetActive(InfoObject, true);
    isTween = true;
    PopupStep("1-3. Tutorial Popup", 0);
}

void GachaPopup::CloseInfo() {
    SetActive(InfoObject, false);
    isTween = false;
    // Until the free draw lowers isTutorial, closing the info panel shows the hand again each
    // time.
    if (isTutorial) {
        SetTopUIDepth(1);
        SetActive(TutorialObject, true); // the hand over the free machine
    }
}

void GachaPopup::OnClickFreeGachaInfo() {
    if (GachaInfoPopup* info = GachaInfoPopup::Instance()) info->ShowPopup(GachaInfoPopup::TYPE::FREE);
}

void GachaPopup::OnClickCoinGachaInfo() {
    if (GachaInfoPopup* info = GachaInfoPopup::Instance()) info->ShowPopup(GachaInfoPopup::TYPE::COIN);
}

void GachaPopup::ClickTutorialButtonForLastTutorial() {
    SetActive(TutorialObject_1, false);
    InitialLaunchFunnelManager::SendAppEvent("25-1. Level 26 : Tutorial_Gacha_End");
    G::isShowCostumeTutorial = true;
}

void GachaPopup::OnClickCostumeButton() {}

// ---- the layout ----

namespace {

engine::GameObject* Group(engine::GameObject& parent, std::string name, engine::Vector2 at, engine::Vector2 size) {
    return PopupLayout::Place(parent, std::move(name), at, size);
}

engine::GameObject* Picture(engine::GameObject& parent, std::string name, std::string sprite, engine::Vector2 at,
                            engine::Vector2 size) {
    return PopupLayout::AddImage(parent, std::move(name), std::move(sprite), at, size)->gameObject();
}

// Hands the live popup to onClick. The Ref is looked up at each press, so a press after the popup
// is gone does nothing.
template <class F>
engine::GameObject* Button(engine::GameObject& parent, std::string name, std::string sprite, engine::Vector2 at,
                           engine::Vector2 size, GachaPopup& popup, F onClick) {
    return PopupLayout::AddButton(parent, std::move(name), std::move(sprite), at, size,
                                  [ref = engine::Ref<GachaPopup>(&popup), onClick] {
                                      if (GachaPopup* live = ref.get()) onClick(*live);
                                  })
        ->gameObject();
}

engine::GameObject* Hidden(engine::GameObject* object) {
    object->SetActive(false);
    return object;
}

} // namespace

// Builds the popup in layers: the machines and main buttons, the info panel, the reward page, then
// the tutorial overlays. Parts that depend on the game's state start hidden or empty; InitPopup
// and SetButton fill them through the fields set here.
void GachaPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<GachaPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {680.f, 1080.f});
    engine::GameObject& body = *frame.MainBG;

    PopupLayout::AddLocaleText(body, "Title", "Popup_Title_Gacha", {0.f, 485.f}, {460.f, 70.f}, 40);
    frame.tween->CloseButton = Button(body, "GachaCloseButton", "btn_close", {295.f, 490.f}, {80.f, 80.f}, *popup,
                                      [](GachaPopup& p) { p.OnClickClosetButton(); });
    Button(body, "InfoButton", "btn_question", {-295.f, 490.f}, {70.f, 70.f}, *popup,
           [](GachaPopup& p) { p.OnClickInfoButton(); });

    // The free machine, left.
    engine::GameObject* freeMachine = Picture(body, "FreeMachine", "gacha_machine_free", {-165.f, 110.f},
                                              {300.f, 560.f});
    PopupLayout::AddLocaleText(*freeMachine, "Name", "Popup_Title_Gacha_Free", {-25.f, 240.f}, {220.f, 50.f}, 26);
    // Slots lie 80 apart: slot 0 at x -80, slot 1 at 0, slot 2 at 80.
    for (int i = 0; i < kFreeWindowSlots; ++i)
        popup->FreeWindowIcons[static_cast<std::size_t>(i)] = PopupLayout::AddImage(
            *freeMachine, "Window" + std::to_string(i), "", {-80.f + 80.f * static_cast<float>(i), 120.f},
            {70.f, 70.f});
    Button(*freeMachine, "FreeInfoButton", "btn_question", {120.f, 240.f}, {50.f, 50.f}, *popup,
           [](GachaPopup& p) { p.OnClickFreeGachaInfo(); });
    // The button and the timer below take the same place; DrawFreeMachine shows one of them.
    popup->FreeButtonObj = Button(body, "FreeButton", "btn_gacha_free", {-165.f, -240.f}, {260.f, 100.f}, *popup,
                                  [](GachaPopup& p) { p.OnClickFreeButton(); });
    PopupLayout::AddLocaleText(*popup->FreeButtonObj, "Label", "Popup_Button_Free", {0.f, 0.f}, {240.f, 80.f}, 36);
    popup->FreeTimerObj = Picture(body, "FreeTimer", "gacha_timer_bg", {-165.f, -240.f}, {260.f, 100.f});
    popup->FreeTimeText = PopupLayout::AddText(*popup->FreeTimerObj, "Time", "", {0.f, 0.f}, {240.f, 80.f}, 34);

    // The coin machine, right: normal price, free n-th draw, sale.
    engine::GameObject* coinMachine = Picture(body, "CoinMachine", "gacha_machine_coin", {165.f, 110.f},
                                              {300.f, 560.f});
    PopupLayout::AddLocaleText(*coinMachine, "Name", "Popup_Title_Gacha_Coin", {-25.f, 240.f}, {220.f, 50.f}, 26);
    // Rows of three, by integer division: slot 4 has column 4 % 3 = 1 and row 4 / 3 = 1, so it
    // lies at x 0, y 70.
    for (int i = 0; i < kCoinWindowSlots; ++i)
        popup->CoinWindowIcons[static_cast<std::size_t>(i)] = PopupLayout::AddImage(
            *coinMachine, "Window" + std::to_string(i), "",
            {-80.f + 80.f * static_cast<float>(i % 3), 150.f - 80.f * static_cast<float>(i / 3)}, {70.f, 70.f});
    Button(*coinMachine, "CoinInfoButton", "btn_question", {120.f, 240.f}, {50.f, 50.f}, *popup,
           [](GachaPopup& p) { p.OnClickCoinGachaInfo(); });
    // The three variants lie on one spot with one handler and start hidden; InitPopup shows the
    // one that applies.
    const auto coinButton = [&](std::string name, std::string sprite) {
        engine::GameObject* button = Button(body, std::move(name), std::move(sprite), {165.f, -240.f}, {260.f, 100.f},
                                            *popup, [](GachaPopup& p) { p.OnClickCoinButton(); });
        return Hidden(button);
    };
    popup->CoinButtonObj = coinButton("CoinButton", "btn_gacha_coin");
    PopupLayout::AddImage(*popup->CoinButtonObj, "Coin", "icon_coin", {-70.f, 0.f}, {56.f, 56.f});
    popup->CoinPriceText = PopupLayout::AddText(*popup->CoinButtonObj, "Price", "", {30.f, 0.f}, {150.f, 70.f}, 38);
    popup->CoinFreeButtonObj = coinButton("CoinFreeButton", "btn_gacha_free");
    PopupLayout::AddLocaleText(*popup->CoinFreeButtonObj, "Label", "Popup_Button_Free", {0.f, 0.f}, {240.f, 80.f},
                               36);
    popup->CoinSaleButtonObj = coinButton("CoinSaleButton", "btn_gacha_sale");
    popup->SaleRateText = PopupLayout::AddText(*popup->CoinSaleButtonObj, "Rate", "", {0.f, 70.f}, {240.f, 40.f}, 28);
    PopupLayout::AddImage(*popup->CoinSaleButtonObj, "Coin", "icon_coin", {-90.f, 0.f}, {50.f, 50.f});
    popup->SalePriceText = PopupLayout::AddText(*popup->CoinSaleButtonObj, "SalePrice", "", {-20.f, 0.f},
                                                {90.f, 70.f}, 38);
    popup->SaleNormalPriceText = PopupLayout::AddText(*popup->CoinSaleButtonObj, "NormalPrice", "", {70.f, 0.f},
                                                      {80.f, 60.f}, 26);
    PopupLayout::AddImage(*popup->SaleNormalPriceText->gameObject(), "Strike", "gacha_strike", {0.f, 0.f},
                          {70.f, 4.f});
    // The order is normal, free n-th, sale. DrawFreeMachine runs these animators only while the
    // free draw is still counting down.
    for (std::size_t i = 0; i < popup->coinButtonAnis.size(); ++i) {
        const engine::Ref<engine::GameObject> button =
            i == 0 ? popup->CoinButtonObj : i == 1 ? popup->CoinFreeButtonObj : popup->CoinSaleButtonObj;
        auto* animator = button->AddComponent<engine::Animator>();
        animator->AddState("Idle", 1.f, true);
        popup->coinButtonAnis[i] = animator;
    }

    // The closet, from the main page; the costume button stays hidden.
    engine::GameObject* closet = Button(body, "ClosetButton", "btn_gacha_costume", {0.f, -400.f}, {300.f, 100.f},
                                        *popup, [](GachaPopup& p) { p.ClickShowCostumePopup(1); });
    PopupLayout::AddLocaleText(*closet, "Label", "Popup_Button_Gacha_Closet", {0.f, 0.f}, {280.f, 80.f}, 32);
    popup->CostumeButtonFX[0] = Hidden(Picture(*closet, "Glow", "gacha_costume_glow", {0.f, 0.f}, {340.f, 140.f}));
    popup->CostumeButtonObj = Hidden(Button(body, "CostumeButton", "btn_gacha_costume", {0.f, -400.f},
                                            {300.f, 100.f}, *popup, [](GachaPopup& p) { p.OnClickCostumeButton(); }));

    // The info panel.
    popup->InfoObject = Hidden(Picture(body, "InfoPanel", "popup_bg", {0.f, 0.f}, {600.f, 760.f}));
    PopupLayout::AddLocaleText(*popup->InfoObject, "Title", "Popup_Title_Gacha_Info", {0.f, 320.f}, {520.f, 60.f},
                               36);
    PopupLayout::AddLocaleText(*popup->InfoObject, "Text", "Popup_Description_Gacha_Info", {0.f, 40.f},
                               {520.f, 460.f}, 28);
    popup->InfoObject->GetComponent<engine::Image>()->raycastTarget = true; // covers the machines
    // CloseInfo also lowers the isTween that the panel raised; hiding the panel without it would
    // leave the popup locked.
    PopupLayout::AddOKButton(*popup->InfoObject, {0.f, -300.f}, {240.f, 90.f}, *popup, &GachaPopup::CloseInfo);

    // ---- the reward page, over the machines ----
    engine::GameObject* reward = Hidden(Picture(body, "RewardPage", "gacha_reward_bg", {0.f, 0.f}, {680.f, 1080.f}));
    // The page takes the presses, so the machines beneath it can't be used through it.
    reward->GetComponent<engine::Image>()->raycastTarget = true;
    popup->RewardObject = reward;
    // The machines, the capsules and the result group (GachaPopupReward.cpp).
    popup->BuildRewardPage(*reward);

    // The result: closet, play, more draws and the explanation, and back to the machines.
    engine::GameObject* result = Group(*popup->ResultObject, "Buttons", {0.f, -390.f}, {680.f, 260.f});
    // The group above hangs under ResultObject, which BuildRewardPage has to have set, so that
    // call must stay ahead of this part.
    popup->ExplainText = PopupLayout::AddText(*result, "Explain", "", {0.f, 100.f}, {600.f, 44.f}, 26);
    popup->MoreGachaObj = Group(*result, "MoreGacha", {-170.f, 10.f}, {280.f, 100.f});
    // The free button, the paid button and the sale tag share one spot inside MoreGachaObj, and
    // SetButton chooses among them. The 1 and 0 passed here are the idx values that
    // GachaMoreBuntton tells apart.
    popup->MoreFreeButtonObj = Hidden(Button(*popup->MoreGachaObj, "MoreFreeButton", "btn_gacha_free", {0.f, 0.f},
                                             {260.f, 100.f}, *popup, [](GachaPopup& p) { p.GachaMoreBuntton(1); }));
    PopupLayout::AddLocaleText(*popup->MoreFreeButtonObj, "Label", "Popup_Button_Free", {0.f, 0.f}, {240.f, 80.f},
                               36);
    popup->MorePayButtonObj = Hidden(Button(*popup->MoreGachaObj, "MorePayButton", "btn_gacha_coin", {0.f, 0.f},
                                            {260.f, 100.f}, *popup, [](GachaPopup& p) { p.GachaMoreBuntton(0); }));
    PopupLayout::AddImage(*popup->MorePayButtonObj, "Coin", "icon_coin", {-70.f, 0.f}, {56.f, 56.f});
    popup->MorePayPriceText = PopupLayout::AddText(*popup->MorePayButtonObj, "Price", "", {30.f, 0.f}, {150.f, 70.f},
                                                   38);
    popup->MoreSaleObj = Hidden(Picture(*popup->MoreGachaObj, "Sale", "gacha_sale_tag", {0.f, 0.f}, {260.f, 100.f}));
    popup->MoreSaleRateText = PopupLayout::AddText(*popup->MoreSaleObj, "Rate", "", {0.f, 70.f}, {240.f, 40.f}, 28);
    popup->MoreSalePriceText = PopupLayout::AddText(*popup->MoreSaleObj, "SalePrice", "", {-20.f, 0.f},
                                                    {90.f, 70.f}, 38);
    popup->MoreSaleNormalPriceText = PopupLayout::AddText(*popup->MoreSaleObj, "NormalPrice", "", {70.f, 0.f},
                                                          {80.f, 60.f}, 26);
    popup->ResultCostumeButton = Button(*result, "ResultClosetButton", "btn_gacha_costume", {170.f, 10.f},
                                        {260.f, 100.f}, *popup, [](GachaPopup& p) { p.ClickShowCostumePopup(0); });
    PopupLayout::AddLocaleText(*popup->ResultCostumeButton, "Label", "Popup_Button_Gacha_Closet", {0.f, 0.f},
                               {240.f, 80.f}, 32);
    popup->CostumeButtonFX[1] = Hidden(Picture(*popup->ResultCostumeButton, "Glow", "gacha_costume_glow", {0.f, 0.f},
                                               {300.f, 140.f}));
    popup->PlayButtonObj = Button(*result, "PlayButton", "btn_buy", {170.f, -100.f}, {260.f, 90.f}, *popup,
                                  [](GachaPopup& p) { p.PlayGame(); });
    PopupLayout::AddLocaleText(*popup->PlayButtonObj, "Label", "Popup_Button_Play", {0.f, 0.f}, {240.f, 70.f}, 32);
    engine::GameObject* back = Button(*result, "BackButton", "btn_grey", {-170.f, -100.f}, {260.f, 90.f}, *popup,
                                      [](GachaPopup& p) { p.CloseRewardObject(); });
    PopupLayout::AddLocaleText(*back, "Label", "Popup_Button_OK", {0.f, 0.f}, {240.f, 70.f}, 32);

    // The tutorial overlays: the hand over the free machine, the last step, a second hand,
    // and the costume tutorial's.
    popup->TutorialObject = Hidden(Picture(body, "TutorialHand", "tutorial_finger", {-120.f, -300.f}, {110.f, 130.f}));
    popup->TutorialObject_2 = Hidden(Picture(body, "TutorialHand2", "tutorial_finger", {120.f, -300.f},
                                             {110.f, 130.f}));
    popup->TutorialObject_1 = Hidden(Picture(body, "TutorialLast", "tutorial_frame", {0.f, 0.f}, {600.f, 360.f}));
    // Catches the presses around the last step, so the player goes on by its OK button.
    popup->TutorialObject_1->GetComponent<engine::Image>()->raycastTarget = true;
    PopupLayout::AddLocaleText(*popup->TutorialObject_1, "Text", "Tutorial_Description_Gacha_End", {0.f, 50.f},
                               {540.f, 200.f}, 30);
    PopupLayout::AddOKButton(*popup->TutorialObject_1, {0.f, -120.f}, {240.f, 90.f}, *popup,
                             &GachaPopup::ClickTutorialButtonForLastTutorial);
    popup->CostumeTutorialObject = Hidden(Group(body, "CostumeTutorial", {0.f, 0.f}, {680.f, 1080.f}));
}
