/*
 * Offers five more moves for coins or for free when a level is being lost, and leads to the fail
 * popup when the offer is declined. ContinueOfferParts holds the steps shared by two offers, and
 * ComtinuePopup adds the purchase. Opening goes from ShowPopup through PrepareOpen to TweenComp,
 * which calls FinishOpen. Each way of closing has its own end callback: Close declines, Close1
 * grants a purchase, and Close2 steps aside for other popups. isTween turns button presses away
 * and is also held during a purchase, which isBuying_ marks as pending.
 */
#include "session/ComtinuePopup.h"

#include <string>
#include <utility>

#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "economy/InGameStarterPackPopup.h"
#include "economy/PackageCoinShop.h"
#include "engine/Debug.h"
#include "engine/Ease.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/StringFormat.h"
#include "engine/Tween.h"
#include "events/LevelTreasureFailPopup.h"
#include "progression/STMManger.h"
#include "server/NetworkManager.h"
#include "session/ContinueOfferLayout.h"
#include "session/IngameStateManager.h"
#include "session/LevelFailPopup.h"
#include "session/PartyTimeContinuePopup.h"
#include "session/QuestContinuePopup.h"
#include "social/FacebookManager.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

const UserInfo_Jons* User() {
    const NetworkManager* network = NetworkManager::Instance();
    return network ? network->userInfo() : nullptr;
}

// Without user info the level counts as 0, which IsInFreeRange compares like any real level.
int LevelReached() {
    const UserInfo_Jons* user = User();
    return user ? user->game_level : 0;
}

void ShowCoinCounter(bool show) {
    const IngameStateManager* session = IngameStateManager::Instance();
    if (engine::GameObject* coins = session ? session->CoinUI.get() : nullptr) coins->SetActive(show);
}

// The impression (opened) or the take (pressed) of the free continue; `inRange` tells the
// early levels' free range from the one-time free moves after it.
void ReportFreeMove(bool isClick, bool inRange) {
    if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventFreeMove(isClick, inRange);
}

// A speech bubble that pops in half a second after the popup has opened.
void PopBubble(const engine::Ref<engine::GameObject>& bubble, const engine::Ref<engine::Text>& label,
               const std::string& key) {
    if (engine::Text* text = label.get()) {
        if (const LocaleManager* locale = LocaleManager::Instance()) {
            locale->UpdateFont(text);
            text->text = locale->GetStr(key);
        }
    }
    engine::GameObject* object = bubble.get();
    if (!object) return;
    // Scaled to zero before it is activated, so the bubble stays invisible during the half-second
    // delay instead of standing there at full size.
    object->transform().localScale = {0.f, 0.f, 0.f};
    object->SetActive(true);
    engine::tween::DOScale(object->transform(), 1.f, 0.2f).SetEase(engine::Ease::OutBack).SetDelay(0.5f);
}

} // namespace

// ---- the shared steps of both offers ----

bool ContinueOfferParts::IsInFreeRange() { return LevelReached() <= G::free_move_level; }

// Past the free range the one-time gift is offered until the network manager reports it as taken.
// Without a network manager it counts as still available.
bool ContinueOfferParts::IsFreeOffered() {
    if (IsInFreeRange()) return true;
    const NetworkManager* network = NetworkManager::Instance();
    return !network || !network->IsEarnFreeMoveForFirstFail();
}

// Price of one bundle of item 1, the item ContinueButton buys. -1 means the list or the row is
// missing: ShowPopup then leaves the price labels as they are, and ContinueButton skips its coin
// check.
int ContinueOfferParts::Move5Price() {
    const NetworkManager* network = NetworkManager::Instance();
    const std::vector<ItemList_Json>* items = network ? network->itemList() : nullptr;
    if (!items) return -1;
    for (const ItemList_Json& row : *items)
        if (row.iid == 1) return row.bundle_1_price;
    return -1;
}

void ContinueOfferParts::FillGoalRows() {
    for (const auto& row : Collect) SetActive(row, false);
    SetActive(ScoreObj, false);
    if (G::GAME_MODE != G::GAME_COLLECT) return;
    const IngameStateManager* session = IngameStateManager::Instance();
    const int n = session ? session->goalNum : 0;
    // Rows are chosen by the number of goals, so three goals use row 2 and its slots 0 to 2. A
    // count outside 1 to kMaxGoals would index past the arrays and leaves every row hidden.
    if (n < 1 || n > kMaxGoals) return;
    const auto row = static_cast<std::size_t>(n - 1);
    SetActive(Collect[row], true);
    for (int i = 0; i < n; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        const IngameGoalCode* goal = session->GetGoalCode(i);
        if (engine::Image* icon = col[row][slot].get(); icon && goal) {
            icon->sprite = goal->sprite;
            icon->SetNativeSize();
        }
        // The goal's count runs down, so zero or less means reached. A goal that cannot be found
        // is marked as failed.
        const bool reached = goal && goal->count <= 0;
        SetActive(check[row][slot], reached);
        SetActive(fail[row][slot], !reached);
    }
}

// Sets the look for the opening animation. The free button stays hidden even when the free moves
// are offered, and FinishOpen reveals it; the paid button is visible from the start when nothing
// is free.
void ContinueOfferParts::PrepareOpen() {
    SetActive(FreeButton, false);
    SetActive(NormalButton, !IsFreeOffered());
    SetActive(goTalkBubble, false);
    SetActive(goTalkBubbleCrown, false);
    // The league test comes first, so a league level that also has a hard type gets the crown
    // background alone.
    if (G::isChampLeagueLevel) {
        SetActive(goBGHardLevel, false);
        SetActive(goBGCrownLevel, true);
    } else {
        SetActive(goBGCrownLevel, false);
        SetActive(goBGHardLevel, G::hardLevelLoaderType != HardLevelLoaderType::NONE);
    }
}

// Runs when the opening has ended. It settles which of the two buttons is shown and reports an
// impression when that is the free one.
void ContinueOfferParts::FinishOpen() {
    ShowCoinCounter(true);
    if (IsInFreeRange()) {
        SetActive(FreeButton, true);
        SetActive(NormalButton, false);
        ReportFreeMove(false, true);
    } else if (!IsFreeOffered()) {
        SetActive(FreeButton, false);
        SetActive(NormalButton, true);
    } else {
        SetActive(FreeButton, true);
        SetActive(NormalButton, false);
        ReportFreeMove(false, false);
    }
    // The two conditions exclude each other, so at most one bubble appears.
    if (G::hardLevelLoaderType != HardLevelLoaderType::NONE && !G::isChampLeagueLevel) {
        const int n = engine::Random::Range(1, 4);
        PopBubble(goTalkBubble, txtTalkBubble, engine::Format("Popup_Description_Fail_Hard_Level_Balloon_{0}", n));
    } else if (G::isChampLeagueLevel && G::champLeagueExceptPoint == 2) {
        PopBubble(goTalkBubbleCrown, txtTalkBubbleCrown, "Slide_Description_CrownLeague_FirstTry_Fail_Info");
    }
}

// Reports the press and uses up the one-time gift, but adds no moves itself; TweenCompClose1 does
// that. Inside the free range nothing is marked as used, so the gift is still there for a later
// level.
void ContinueOfferParts::TakeFreeMoves() {
    if (IsInFreeRange()) {
        ReportFreeMove(true, true);
        return;
    }
    NetworkManager* network = NetworkManager::Instance();
    if (!network || network->IsEarnFreeMoveForFirstFail()) return;
    ReportFreeMove(true, false);
    network->SetEarnFreeMoveForFirstFail([] {
        // Looks the manager up again instead of capturing the pointer, which might no longer be
        // valid when the callback runs.
        if (NetworkManager* live = NetworkManager::Instance()) live->ShowLoadingAnimation(false, false);
    });
}

// Sends the lost result, then opens the matching fail popup, which happens even without a session
// or network manager. A league level sends no result from here, and the treasure flag wins if both
// flags are set.
void ContinueOfferParts::OnFailProcess() {
    const IngameStateManager* session = IngameStateManager::Instance();
    NetworkManager* network = NetworkManager::Instance();
    if (session && network) {
        const IngameStateManager& s = *session;
        if (G::isTreauseLevel) {
            network->GameResulttBox(false, s.score, G::NowPlayTreasureLevel, s.moveCount, s.addMoveCnt, s.item1Cnt,
                                    s.item2Cnt, s.item3Cnt, s.item4Cnt, s.item5Cnt, 1, false);
        } else if (!G::isChampLeagueLevel) {
            network->GameResult(false, s.score, G::NowPlayLevel, s.moveCount, s.addMoveCnt, s.item1Cnt, s.item2Cnt,
                                s.item3Cnt, s.item4Cnt, s.item5Cnt, 1);
            STMManger::CountLevelResult(false, 1);
        }
    }
    // At once, not through the queue.
    if (G::isTreauseLevel) {
        if (LevelTreasureFailPopup* popup = LevelTreasureFailPopup::Instance()) popup->ShowPopup();
        return;
    }
    if (LevelFailPopup* popup = LevelFailPopup::Instance()) popup->ShowPopup();
}

// ---- popup 16 ----

std::string_view ComtinuePopup::ClickInfoName(CLICK_INFO info) {
    switch (info) {
    case CLICK_INFO::Show_Slide: return "Show_Slide";
    case CLICK_INFO::Click_Exit_Button: return "Click_Exit_Button";
    case CLICK_INFO::Click_Continue_Button: return "Click_Continue_Button";
    case CLICK_INFO::Success_Use_Coin: return "Success_Use_Coin";
    case CLICK_INFO::ETC: return "ETC";
    }
    // Reached by a value outside the enumerators, such as a cast integer.
    return "ETC";
}

void ComtinuePopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<ComtinuePopup>();
    popup->coinText = ContinueOfferLayout::Build(root, *popup, ContinueOfferLayout::Kind::Coins,
                                                 &ComtinuePopup::ContinueButton, &ComtinuePopup::ClickFreeMoveButton,
                                                 &ComtinuePopup::Close);
}

void ComtinuePopup::ShowPopup() {
    if (isTween) return;
    engine::Debug::Log("[POPUP] ComtinuePopup::ShowPopup");
    // The counter stays hidden until FinishOpen shows it again.
    ShowCoinCounter(false);
    if (const int price = Move5Price(); price >= 0) {
        if (engine::Text* text = coinText.get()) text->text = std::to_string(price);
        if (engine::Text* text = FreeCoinText.get()) text->text = std::to_string(price);
    }
    initPopup();
    PrepareOpen();
    BeginShow(D::POPUP_CONTINUE, PopupBlocker::Scene, &ComtinuePopup::TweenComp);
}

void ComtinuePopup::initPopup() { FillGoalRows(); }

void ComtinuePopup::TweenComp() {
    isTween = false;
    FinishOpen();
}

platform::EventParameters ComtinuePopup::CoinShopPayload() {
    // Missing user info is reported as zeros, so those keys are present in every payload.
    const UserInfo_Jons* user = User();
    platform::EventParameters payload;
    payload.Set("FROM_WHERE", std::string("Continue Popup"));
    payload.Set("PLAYER_LEVEL", user ? user->game_level : 0);
    payload.Set("LEVEL", G::NowPlayLevel);
    payload.Set("CURRENT_COINS", user ? user->coin : 0);
    payload.Set("CURRENT_LIVES", user ? user->life : 0);
    if (G::isTreauseLevel) payload.Set("TREASURE_LEVEL", G::NowPlayTreasureLevel);
    std::string type = G::isTreauseLevel        ? "Treasure"
                       : G::isChampLeagueLevel ? "ChampLeague"
                       : G::isChallenge        ? "Challenge"
                                               : "Normal";
    payload.Set("LEVEL_TYPE", std::move(type));
    return payload;
}

// Tries three paths in order: offline, too few coins, then the purchase. The first two close the
// offer and queue it again beneath the popups that must come before it.
void ComtinuePopup::ContinueButton() {
    if (isTween) return;
    AudioManager::PlayEffect(SoundCommon::BUTTON_CLICK, false);
    if (NetworkManager::IsOffLine()) {
        // The connection popup shows first; this offer comes back after it.
        Close2();
        D::Add(D::POPUP_CONTINUE);
        D::Add(D::POPUP_CONNECTION);
        return;
    }
    const UserInfo_Jons* user = User();
    const int price = Move5Price();
    // A price of 10 with 9 coins leads to the shop, while exactly 10 coins buys. An unknown price
    // or user skips this test and leaves the decision to the purchase request.
    if (price >= 0 && user && price > user->coin) {
        Close2();
        D::Add(D::POPUP_CONTINUE);
        G::CoinShopLocation = 3;
        // Built once and given to both popups before they can be queued, so whichever opens
        // already has its event data.
        const platform::EventParameters payload = CoinShopPayload();
        if (PackageCoinShop* shop = PackageCoinShop::Instance()) shop->setAppEventPayload(payload);
        D::Add(D::POPUP_COINSHOP);
        if (InGameStarterPackPopup* starterPack = InGameStarterPackPopup::Instance())
            starterPack->setAppEventPayload(payload);
        // Queued above the coin shop when offered, so it shows first.
        if (NetworkManager* network = NetworkManager::Instance()) network->CheckStarterPack(6);
        return;
    }
    NetworkManager* network = NetworkManager::Instance();
    // Tested before isTween is raised; otherwise the buttons would stay locked with no purchase to
    // release them.
    if (!network) return;
    // Held until the purchase's outcome: Close1 grants, OnItemBuyFailed offers again.
    isTween = true;
    // Set before ItemBuy is called, because Close1 and OnItemBuyFailed both ignore an outcome that
    // finds this flag down.
    isBuying_ = true;
    engine::Debug::Log("[Continue] buying five moves");
    network->ItemBuy(1, 1, "normal");
    // Bought after a warning sent the player back here: the quest slide's last step.
    PartyTimeContinuePopup* streakWarning = PartyTimeContinuePopup::Instance();
    QuestContinuePopup* questWarning = QuestContinuePopup::Instance();
    // The flag is cleared as it is used, so one warning yields one report. If both flags are set,
    // the streak warning takes the report and the quest flag stays up.
    if (streakWarning && streakWarning->isContinueButtonClick) {
        streakWarning->isContinueButtonClick = false;
    } else if (questWarning && questWarning->isContinueButtonClick) {
        questWarning->isContinueButtonClick = false;
    } else {
        return;
    }
    LossWarningParts::ReportStep(CLICK_INFO::Success_Use_Coin);
}

void ComtinuePopup::ClickFreeMoveButton() {
    if (isTween) return;
    // When the close does not start, nothing is reported and the gift is not spent. isBuying_ is
    // down on this path, so TweenCompClose1 adds the moves without counting them as bought.
    if (!BeginClose(&ComtinuePopup::TweenCompClose1)) return;
    SetActive(FreeButton, false);
    SetActive(NormalButton, true);
    TakeFreeMoves();
}

void ComtinuePopup::Close1() {
    // Only a purchase sent from this offer is granted here; the purchase kept isTween up.
    if (!isBuying_) {
        engine::Debug::LogWarning("[Continue] a purchase outcome without a pending purchase: nothing granted");
        return;
    }
    isTween = false;
    // Once the close has started, isBuying_ stays up so that TweenCompClose1 can tell a bought
    // continue from a free one.
    if (!BeginClose(&ComtinuePopup::TweenCompClose1)) isBuying_ = false;
}

void ComtinuePopup::OnItemBuyFailed() {
    if (!isBuying_) return;
    // Dropping both flags makes the buttons respond again, so the player can retry or decline.
    isBuying_ = false;
    isTween = false;
    engine::Debug::Log("[Continue] the five-move purchase failed: the offer stays");
    if (NetworkManager::IsOffLine()) {
        Close2();
        D::Add(D::POPUP_CONTINUE);
        D::Add(D::POPUP_CONNECTION);
    }
}

// Leaves without granting moves or failing the level. Both flags are cleared first, so it also
// works while a purchase holds isTween.
void ComtinuePopup::Close2() {
    isTween = false;
    isBuying_ = false;
    BeginClose(&ComtinuePopup::TweenCompClose2);
}

void ComtinuePopup::Close() {
    if (isTween) return;
    BeginClose(&ComtinuePopup::TweenCompClose);
}

void ComtinuePopup::TweenCompClose() {
    ShowCoinCounter(false);
    FinishClose();
    GameUtils::ShowPopupBlocker(false);
    // The flag is cleared before the ad offer is queued, so the next time this popup is declined
    // it goes on to gotoFail.
    if (G::isPossibleGet3MoveAd) {
        G::isPossibleGet3MoveAd = false;
        D::Add(D::POPUP_CONTINUE_3MOVE_AD);
        return;
    }
    gotoFail();
}

void ComtinuePopup::TweenCompClose1() {
    // Read and cleared in one step, so a repeated outcome finds no pending purchase and Close1
    // turns it away.
    const bool bought = std::exchange(isBuying_, false);
    FinishClose();
    ShowCoinCounter(false);
    GameUtils::ShowPopupBlocker(false);
    IngameStateManager* session = IngameStateManager::Instance();
    if (!session) return;
    // A bought continue counts once it is granted; the free one is not counted.
    if (bought) session->AddMoveCnt();
    session->Add5MoveCountUsingCoin();
}

void ComtinuePopup::TweenCompClose2() {
    FinishClose();
    // With the starter pack in the queue the coin counter stays visible for it.
    if (!D::IsContain(D::POPUP_STARTERPACK)) ShowCoinCounter(false);
    HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
}

void ComtinuePopup::gotoFail() {
    engine::Debug::Log("[OUTAD] ContinuePopup fail");
    OnFailProcess();
}

// The five moves only for a purchase the server granted; otherwise the offer is made again.
void ComtinuePopup::OnPopupAwake() {
    // Close1 takes the success; both other outcomes share OnItemBuyFailed.
    NetworkManager::ConnectItemBuy(this, GameGlobalData::INGAME_SCENE, POPUP_DEFINE::POPUP_CONTINUE,
                                   &ComtinuePopup::Close1, &ComtinuePopup::OnItemBuyFailed,
                                   &ComtinuePopup::OnItemBuyFailed);
}
