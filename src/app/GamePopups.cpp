/*
 * Connects popup ids to the code that opens and closes them, and registers the popup templates.
 * Two constant tables map an id to a plain function without arguments: one for showing, one for
 * the back key. Most rows use the generic Show and Close templates, while popups with a condition,
 * an argument or another closing method get a small function of their own. Register passes both
 * tables and the templates to PopupRegistry, and the functions run later, when an id is
 * dispatched. They keep no state here; what they decide on comes from GameGlobalData, the lobby
 * and the popups themselves.
 */
#include "app/GamePopups.h"

#include "analytics/consent/CoppaPopup2.h"
#include "analytics/consent/GDPR_Popup.h"
#include "analytics/notifications/AskPushPopup.h"
#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/popup/ConnetionPopup.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "core/popup/PopupRegistry.h"
#include "core/popup/QuitPopup.h"
#include "core/popup/ReviewPopup.h"
#include "economy/AdExhaustedPopup.h"
#include "economy/AdRewardPopup.h"
#include "economy/CoinShopADPopup.h"
#include "economy/CoinShopPopup.h"
#include "economy/FreeLifePopup.h"
#include "economy/InGameCoinShopPopup.h"
#include "economy/InGameStarterPackPopup.h"
#include "economy/ItemRecommedPopups.h"
#include "economy/LifeFullPopup.h"
#include "economy/LifeShopPopup.h"
#include "economy/LobbyItemShopPopup.h"
#include "economy/PackageCoinShop.h"
#include "economy/StarterPackPopup.h"
#include "engine/GameObject.h"
#include "events/AwsChallengeInfoPopup.h"
#include "events/AwsChallengeRewardPopup.h"
#include "events/CoinSaleInfoPopup.h"
#include "events/CrossPromotionPopup.h"
#include "events/EventSaleCompletePopup.h"
#include "events/EventSaleManager.h"
#include "events/EventSalePopup.h"
#include "events/LeagueInformPopup.h"
#include "events/LeagueNoticePopup.h"
#include "events/LeagueRankingPopup.h"
#include "events/LeagueResultPopup.h"
#include "events/LeagueRewardPopup.h"
#include "events/LevelTreasureClearPopup.h"
#include "events/LevelTreasureFailPopup.h"
#include "events/NoticePopup.h"
#include "events/OneClearPopup.h"
#include "events/OptimoveTargetingPopup.h"
#include "events/TreasureBoxLevelInfoPopup.h"
#include "events/TreasureConnectionPopup.h"
#include "events/TreasureContinuePopup.h"
#include "events/TreasureEndPopup.h"
#include "events/TreasureOpenPopup.h"
#include "events/TreasureRewardInfoPopup.h"
#include "events/TreasureRewardPopup.h"
#include "events/TrophyContestPopup.h"
#include "events/UIWelcomeback7Days.h"
#include "events/WelcomeBackOver7DaysInformPopup.h"
#include "events/WelcomeBackOver7DaysRewardPopup.h"
#include "events/WelcomeBackPopup.h"
#include "lobby/ItemUnLockPopup.h"
#include "lobby/LevelInfoPopup.h"
#include "lobby/LoadingPopup.h"
#include "lobby/Lobby.h"
#include "lobby/MiniMap.h"
#include "lobby/OptionPopup.h"
#include "progression/BunnyQuestPopup.h"
#include "progression/CostumePopup.h"
#include "progression/DailyMissionInfoPopup.h"
#include "progression/DailyMissionPopup.h"
#include "progression/GachaInfoPopup.h"
#include "progression/GachaPopup.h"
#include "progression/QeustMoreRewardPopup.h"
#include "progression/QuestPopup.h"
#include "session/ComtinuePopup.h"
#include "session/ContinueADPopup.h"
#include "session/InGameConnectionLostPopup.h"
#include "session/InGameLoadingPopup.h"
#include "session/InGameOptionPopup.h"
#include "session/LevelClearPopup.h"
#include "session/LevelFailPopup.h"
#include "session/OutOfMoveAdPopup.h"
#include "session/PartyTimeContinuePopup.h"
#include "session/QuestContinuePopup.h"
#include "social/AskLifePopup.h"
#include "social/FBLoginPopup.h"
#include "social/FBLoginSuccessPopup.h"
#include "social/InGameMessagePopup.h"
#include "social/InviteFriendsPopup.h"
#include "social/InvitePopup.h"
#include "social/MessagePopup.h"
#include "social/RankingPopup.h"
#include "social/SendLifePopup.h"
#include "social/SendMovePopup.h"
#include "social/ShareIntroPopup.h"
#include "social/ShareRewardPopup.h"
#include "social/SuccessSharePopup.h"
#include "title/ForceUpdatePopup.h"

namespace {

using D = POPUP_DEFINE;
using Route = PopupRegistry::Route;

// "X" on PopupSingleton<X>::Instance; a missing template has already been logged by the pool.
template <class T>
void Show() {
    // Each use in the tables makes a separate function whose address fits a Route. It suits popups
    // whose ShowPopup can be called without arguments; the others need a wrapper such as
    // ShowAdExhausted.
    if (T* popup = T::Instance()) popup->ShowPopup();
}
// The counterpart of Show for the back key. It calls Close() directly, so a popup that must first
// check a tutorial or do its closing through another method needs its own function in the close
// table.
template <class T>
void Close() {
    if (T* popup = T::Instance()) popup->Close();
}
// This popup is closed through OnClose, so the generic Close does not serve it. The same holds for
// the ranking and the trophy contest below.
void CloseAskPush() {
    if (AskPushPopup* popup = AskPushPopup::Instance()) popup->OnClose();
}
void CloseRanking() {
    if (RankingPopup* popup = RankingPopup::Instance()) popup->OnClose();
}
void CloseTrophyContest() {
    if (TrophyContestPopup* popup = TrophyContestPopup::Instance()) popup->OnClose();
}
// The back key closes the language list first, then the options.
void CloseOption() {
    OptionPopup* popup = OptionPopup::Instance();
    if (!popup) return;
    // One press closes one layer: with the language list open the options stay up, and a second
    // press then reaches the else branch.
    if (popup->LanguagePanelOpen())
        popup->OnLanguagePopupClose();
    else
        popup->Close();
}
// Goes through the popup's own close-button handler, so the back key does the same as a tap on
// that button. Both review popups use it.
template <class T>
void PressClose() {
    if (T* popup = T::Instance()) popup->OnCloseClick();
}
// The title and the lobby each hold their own copy; no close action is handed over.
void ShowForceUpdate() {
    if (ForceUpdatePopup* popup = ForceUpdatePopup::Instance()) popup->ShowPopup(nullptr);
}
// ShowPopup takes an argument here, and null means that nothing is handed over. A caller with
// something to pass has to open the popup directly instead of through its id.
void ShowAdExhausted() {
    if (AdExhaustedPopup* popup = AdExhaustedPopup::Instance()) popup->ShowPopup(nullptr);
}

// The lobby's stage overview is a panel of the lobby, not a pooled popup.
void ShowMiniMapForContest() {
    // Both the lobby and its map may be absent, for example when the id is dispatched outside the
    // lobby; the request then ends without effect.
    if (Lobby* lobby = Lobby::Existing())
        if (MiniMap* map = lobby->map.get()) map->ShowMap(true);
}
// The back-key half of the function above, with the same two checks, since the map belongs to the
// lobby and not to the popup pool.
void HideMiniMap() {
    if (Lobby* lobby = Lobby::Existing())
        if (MiniMap* map = lobby->map.get()) map->HideMap();
}
// The pre-level popup opens for the level being started; none is set before a level start.
void ShowLevelInfo() {
    // Zero stands for no level being started, so the popup never opens for level 0. ShowInvite
    // reads the same value before it queues this popup again.
    if (GameGlobalData::NowPlayLevel == 0) return;
    if (LevelInfoPopup* popup = LevelInfoPopup::Instance()) popup->ShowPopup(GameGlobalData::NowPlayLevel);
}
// The invite picker needs the network: without it the pre-level popup steps aside for the
// connection popup and comes back after it (when a level is being started).
void ShowInvite() {
    // Connectivity is tested at the moment of showing, so the answer decides between the picker
    // and the detour through the connection popup for this one request.
    if (PopupManager::IsInternetReachable()) {
        Show<InvitePopup>();
        return;
    }
    // The level popup is closed before anything is queued, so it does not stay up beneath the
    // connection popup.
    if (LevelInfoPopup* popup = LevelInfoPopup::Instance()) popup->Close();
    // The order of the two Add calls matters: the level popup goes in first and the connection
    // popup second, because the connection popup is the one to be seen first. With level 0 just
    // the connection popup is queued, as ShowLevelInfo would return at once.
    if (GameGlobalData::NowPlayLevel != 0) D::Add(D::POPUP_LEVELINFO);
    D::Add(D::POPUP_CONNECTION);
}
// The back key leaves a running tutorial alone.
void CloseLevelInfo() {
    LevelInfoPopup* popup = LevelInfoPopup::Instance();
    if (!popup) return;
    // A popup without a view counts as having no tutorial and can be closed. With a tutorial
    // running the press is dropped, not kept for later.
    if (const UILevelInfo* view = popup->uiLevelInfo.get(); view && view->IsActiveTutorial()) return;
    popup->Close();
}

// Popup 3 with internet: the offers registered before the coin shop come first (the shop is
// queued again under them), then the shop the server option picks.
void ShowCoinShop() {
    // This call must stay ahead of the choice of shop: a false answer means that the shop does not
    // open on this turn, because an earlier offer takes its place.
    if (!GameGlobalData::showBeforeCoinshop.ShouldOpenCoinShop()) return;
    // Any value other than 0 picks the package shop. CloseCoinShop tests the same variable, so it
    // has to hold the same value on opening and closing for the back key to reach the shop that is
    // up.
    if (GameGlobalData::showNewCoinShop != 0) {
        if (PackageCoinShop* shop = PackageCoinShop::Instance()) shop->ShowPopup(nullptr);
        return;
    }
    Show<CoinShopPopup>();
}
void CloseCoinShop() {
    // The id is shared by two popup classes, so the close row can't name one of them; the choice
    // has to mirror the one in ShowCoinShop.
    if (GameGlobalData::showNewCoinShop != 0) {
        Close<PackageCoinShop>();
        return;
    }
    Close<CoinShopPopup>();
}
// Nothing while an event sale runs: its turn in the queue passes.
void ShowStarterPack() {
    // The test runs when the popup's turn comes, not when it was queued, so a sale that began in
    // between still holds the starter pack back.
    if (GameUtils::IgnoreStartPack()) return;
    if (StarterPackPopup* popup = StarterPackPopup::Instance()) popup->ShowPopup();
}
void CloseStarterPack() {
    // Close takes an argument here, which is why the row does not use the generic template. The
    // back key passes false.
    if (StarterPackPopup* popup = StarterPackPopup::Instance()) popup->Close(false);
}

// The gacha tutorial is an overlay of the lobby, not a popup of its own.
// The back key waits while the quest board shows its extra box's reveal.
void CloseQuest() {
    // While the extra box is up the press does nothing at all; the board closes on a press made
    // after the flag has gone back to false.
    if (QuestPopup* popup = QuestPopup::Instance(); popup && !popup->isExtaraPopup) popup->Close();
}

// Nothing while the sale is off; its completion popup once everything is bought and the
// reward waits.
void ShowEventSale() {
    const EventSaleManager* sale = EventSaleManager::Instance();
    // A missing manager is treated like a sale that is off.
    if (!sale || !sale->IsEventOn()) return;
    // Both conditions are needed. With everything bought but no reward waiting, the ordinary sale
    // popup opens, and the same happens while something is still for sale. The completion popup
    // also has an id of its own, whose row opens it without these checks.
    if (sale->IsPurchasedAll() && sale->NeedToReward()) {
        Show<EventSaleCompletePopup>();
        return;
    }
    Show<EventSalePopup>();
}

// Switches the overlay on and nothing more. The close table has no row for this id, so the back
// key does not switch it off from here.
void ShowGachaTutorial() {
    if (Lobby* lobby = Lobby::Existing()) lobby->SetActiveGachaTutorial(true);
}
// The back key waits while the gacha's costume-tutorial overlay or its first hand shows.
void CloseGacha() {
    GachaPopup* popup = GachaPopup::Instance();
    if (!popup) return;
    // An object reference that is not set counts as not shown, so a popup without one of the two
    // overlays can still be closed.
    const auto shown = [](const engine::Ref<engine::GameObject>& o) { return o && o->activeSelf(); };
    // Either overlay is enough to block the key. The test reads the live state of the objects, so
    // the popup needs no separate tutorial flag.
    if (shown(popup->CostumeTutorialObject) || shown(popup->TutorialObject)) return;
    popup->Close();
}

// The league's explanation pages; the rejoin page comes after the shorter-league notice when
// the end-of-league reply asked for it.
template <int Mode>
void ShowLeagueInform() {
    // A Route holds a function without arguments, so the page number is a template parameter and
    // each page becomes a function of its own. Pages 0 to 2 have rows in the show table, and page
    // 3 is reached through ShowLeagueRejoin.
    if (LeagueInformPopup* popup = LeagueInformPopup::Instance()) popup->ShowPopup(Mode);
}
void ShowLeagueRejoin() {
    // Without the shorter-league flag the notice is skipped and the rejoin page opens directly.
    if (!GameGlobalData::league_reduce_target) {
        ShowLeagueInform<3>();
        return;
    }
    // The page is passed as a callback for the notice to run, and is not opened on the next line,
    // because both would otherwise be up together. The lambda captures nothing, so it stays valid
    // however long the notice is open.
    if (LeagueNoticePopup* notice = LeagueNoticePopup::Instance()) notice->ShowPopup([] { ShowLeagueInform<3>(); });
}
// The challenge's information only while the challenge has time left.
void ShowAwsChallengeInfo() {
    // The smallest value that opens the popup is 1; at 0 or below the function returns before the
    // flag is touched, so an expired challenge is not marked as shown.
    if (GameGlobalData::awsChallengeInfo.remain_time.Value() < 1) return;
    // Set before the popup is fetched, so it is true by the time ShowPopup runs.
    GameGlobalData::isAlreadyShowAwsChallengeInfo = true;
    if (AwsChallengeInfoPopup* popup = AwsChallengeInfoPopup::Instance()) popup->ShowPopup();
}
// The back key acts as the OK button on these pages. It serves the two non-beginner ids, which
// have close rows but no show rows; the ids for pages 0 to 2 have no close row, so the key has no
// action for them.
void PressLeagueInformOK() {
    if (LeagueInformPopup* popup = LeagueInformPopup::Instance()) popup->OKButton();
}

// Showpopup. The rows of classes still to come keep their place and the class they wait for.
constexpr Route kShowRoutes[] = {
    {D::POPUP_LEVELINFO, "LevelInfoPopup", ShowLevelInfo},
    {D::POPUP_COINSHOP, "CoinShopPopup", ShowCoinShop, true},
    {D::POPUP_CONNECTION, "ConnetionPopup", Show<ConnetionPopup>},
    {D::POPUP_INVITE, "InvitePopup", ShowInvite},
    {D::POPUP_ITEMUNLOCK, "ItemUnLockPopup", Show<ItemUnLockPopup>},
    {D::POPUP_LIFESHOP, "LifeShopPopup", Show<LifeShopPopup>},
    {D::POPUP_LOBBYITEMSHOP, "LobbyItemShopPopup", Show<LobbyItemShopPopup>},
    {D::POPUP_MESSAGE, "MessagePopup", Show<MessagePopup>},
    {D::POPUP_LOBBYOPTION, "OptionPopup", Show<OptionPopup>},
    {D::POPUP_RANKING, "RankingPopup", Show<RankingPopup>},
    {D::POPUP_SENDLIFE, "SendLifePopup", Show<SendLifePopup>},
    {D::POPUP_ASKLIFE, "AskLifePopup", Show<AskLifePopup>},
    {D::POPUP_FACEBOOKSUCCESS, "FBLoginSuccessPopup", Show<FBLoginSuccessPopup>},
    {D::POPUP_LEVELCLEAR, "LevelClearPopup", Show<LevelClearPopup>},
    {D::POPUP_FULLLIFE, "LifeFullPopup", Show<LifeFullPopup>},
    {D::POPUP_FACEBOOKLOGIN, "FBLoginPopup", Show<FBLoginPopup>},
    {D::POPUP_FREELIFE, "FreeLifePopup", Show<FreeLifePopup>},
    {D::POPUP_LEAGUERANKING, "LeagueRankingPopup", Show<LeagueRankingPopup>},
    {D::POPUP_LEAGUESTARTINFORM, "LeagueInformPopup", ShowLeagueInform<0>},
    {D::POPUP_LEAGUEREWARDINFORM, "LeagueInformPopup", ShowLeagueInform<1>},
    {D::POPUP_LEAGUETIERSTEPINFORM, "LeagueInformPopup", ShowLeagueInform<2>},
    {D::POPUP_LEAGUEREWARD, "LeagueRewardPopup", Show<LeagueRewardPopup>},
    {D::POPUP_LEAGUERESULT, "LeagueResultPopup", Show<LeagueResultPopup>},
    {D::POPUP_LEAGUEREJOIN, "LeagueNoticePopup", ShowLeagueRejoin},
    {D::POPUP_QUEST, "QuestPopup", Show<QuestPopup>},
    {D::POPUP_BUNNYQUEST, "BunnyQuestPopup", Show<BunnyQuestPopup>},
    {D::POPUP_STARTERPACK, "StarterPackPopup", ShowStarterPack},
    {D::POPUP_REVIEW, "ReviewPopup", Show<ReviewPopup>},
    {D::POPUP_REVIEW_SORRY, "ReviewSorryPopup", Show<ReviewSorryPopup>},
    {D::POPUP_CROSSPROMOTION, "CrossPromotionPopup", Show<CrossPromotionPopup>},
    {D::POPUP_AD_REWARD, "AdRewardPopup", Show<AdRewardPopup>},
    {D::POPUP_AD_EXHAUSTED, "AdExhaustedPopup", ShowAdExhausted},
    {D::POPUP_FORCEUPDATE, "ForceUpdatePopup", ShowForceUpdate},
    {D::POPUP_MINIMAP, "MiniMap", ShowMiniMapForContest},
    {D::POPUP_TROPHYCONTEST, "TrophyContestPopup", Show<TrophyContestPopup>},
    {D::POPUP_ITEMRECOMMEND, "LobbyItemRecommedPopup", Show<LobbyItemRecommedPopup>},
    {D::POPUP_COINSALEINFO, "CoinSaleInfoPopup", Show<CoinSaleInfoPopup>},
    {D::POPUP_TREASURELEVELINFO, "TreasureBoxLevelInfoPopup", Show<TreasureBoxLevelInfoPopup>},
    {D::POPUP_TREASUREOPEN, "TreasureOpenPopup", Show<TreasureOpenPopup>},
    {D::POPUP_TREASUREREWARDINFO, "TreasureRewardInfoPopup", Show<TreasureRewardInfoPopup>},
    // 56 opens over the treasure clear popup; the back key leaves it alone.
    {D::POPUP_TREASUREREWARD, "TreasureRewardPopup", Show<TreasureRewardPopup>},
    {D::POPUP_TREASUREEND, "TreasureEndPopup", Show<TreasureEndPopup>},
    {D::POPUP_COINSHOP_AD, "CoinShopADPopup", Show<CoinShopADPopup>},
    {D::POPUP_WELCOMEBACK, "WelcomeBackPopup", Show<WelcomeBackPopup>},
    {D::POPUP_ONE_CLEAR, "OneClearPopup", Show<OneClearPopup>},
    {D::POPUP_NOTICE, "NoticePopup", Show<NoticePopup>},
    {D::POPUP_IOS_PUSH_ASK, "AskPushPopup", Show<AskPushPopup>}, // no close action
    {D::POPUP_GACHA, "GachaPopup", Show<GachaPopup>},
    {D::POPUP_COSTUME, "CostumePopup", Show<CostumePopup>},
    {D::POPUP_GACHA_TUTORIAL, "Lobby", ShowGachaTutorial},
    {D::POPUP_WELCOMEBACK_OVER7DAYS_REWARD, "WelcomeBackOver7DaysRewardPopup", Show<WelcomeBackOver7DaysRewardPopup>},
    {D::POPUP_WELCOMEBACK_OVER7DAYS_INFORM, "WelcomeBackOver7DaysInformPopup", Show<WelcomeBackOver7DaysInformPopup>},
    {D::POPUP_INVITEFRIENDS, "InviteFriendsPopup", Show<InviteFriendsPopup>},
    {D::POPUP_SHAREINTRO, "ShareIntroPopup", Show<ShareIntroPopup>},
    {D::POPUP_SHAREREWARD, "ShareRewardPopup", Show<ShareRewardPopup>},
    // Only with awsChallengeInfo's remaining time at least 1: set isAlreadyShowAwsChallengeInfo first.
    {D::POPUP_AWS_CHALLENGE_INFO, "AwsChallengeInfoPopup", ShowAwsChallengeInfo},
    {D::POPUP_AWS_CHALLENGE_PROGRESS, "AwsChallengeProgressPopup", Show<AwsChallengeProgressPopup>},
    {D::POPUP_AWS_CHALLENGE_REWARD, "AwsChallengeRewardPopup", Show<AwsChallengeRewardPopup>},
    {D::POPUP_EVENT_SALE, "EventSalePopup", ShowEventSale, true},
    {D::POPUP_EVENT_SALE_COMPLETE, "EventSaleCompletePopup", Show<EventSaleCompletePopup>, true},
    {D::POPUP_OPTIMOVE_TARGETING, "OptimoveTargetingPopup", Show<OptimoveTargetingPopup>, true},
    {D::POPUP_STUDIO_CROSSPROMOTION, "GreyfenCrossPromotionPopup", Show<GreyfenCrossPromotionPopup>},
    // The continue offers of the play scene.
    {D::POPUP_CONTINUE, "ComtinuePopup", Show<ComtinuePopup>},
    {D::POPUP_CONTINUE_3MOVE_AD, "ContinueADPopup", Show<ContinueADPopup>},
    // The loss warnings; the play scene's pump asks IsNeedToShow first.
    {D::POPUP_QUESTCONINUE, "QuestContinuePopup", Show<QuestContinuePopup>},
    {D::POPUP_PARTYTIME_CONTINUE, "PartyTimeContinuePopup", Show<PartyTimeContinuePopup>},
};

// ClosePopup, for the back key. The continue offers have no row: a continue is decided
// with their buttons.
constexpr Route kCloseRoutes[] = {
    {D::POPUP_LEVELINFO, "LevelInfoPopup", CloseLevelInfo},
    {D::POPUP_COINSHOP, "CoinShopPopup", CloseCoinShop},
    {D::POPUP_CONNECTION, "ConnetionPopup", Close<ConnetionPopup>},
    {D::POPUP_INVITE, "InvitePopup", Close<InvitePopup>},
    {D::POPUP_ITEMUNLOCK, "ItemUnLockPopup", Close<ItemUnLockPopup>},
    {D::POPUP_LIFESHOP, "LifeShopPopup", Close<LifeShopPopup>},
    {D::POPUP_LOBBYITEMSHOP, "LobbyItemShopPopup", Close<LobbyItemShopPopup>},
    {D::POPUP_MESSAGE, "MessagePopup", Close<MessagePopup>},
    {D::POPUP_LOBBYOPTION, "OptionPopup", CloseOption},
    {D::POPUP_RANKING, "RankingPopup", CloseRanking},
    {D::POPUP_SENDLIFE, "SendLifePopup", Close<SendLifePopup>},
    {D::POPUP_ASKLIFE, "AskLifePopup", Close<AskLifePopup>},
    {D::POPUP_FACEBOOKSUCCESS, "FBLoginSuccessPopup", Close<FBLoginSuccessPopup>},
    {D::POPUP_LEVELCLEAR, "LevelClearPopup", Close<LevelClearPopup>},
    {D::POPUP_FULLLIFE, "LifeFullPopup", Close<LifeFullPopup>},
    {D::POPUP_FACEBOOKLOGIN, "FBLoginPopup", Close<FBLoginPopup>},
    {D::POPUP_FREELIFE, "FreeLifePopup", Close<FreeLifePopup>},
    {D::POPUP_LEAGUERANKING, "LeagueRankingPopup", Close<LeagueRankingPopup>},
    {D::POPUP_LEAGUEREWARDINFROM_NONBEGINNER, "LeagueInformPopup", PressLeagueInformOK},
    {D::POPUP_LEAGUETIERSTEPINFORM_NONBEGINNER, "LeagueInformPopup", PressLeagueInformOK},
    {D::POPUP_QUEST, "QuestPopup", CloseQuest},
    {D::POPUP_BUNNYQUEST, "BunnyQuestPopup", Close<BunnyQuestPopup>},
    {D::POPUP_STARTERPACK, "StarterPackPopup", CloseStarterPack},
    {D::POPUP_REVIEW, "ReviewPopup", PressClose<ReviewPopup>},
    {D::POPUP_REVIEW_SORRY, "ReviewSorryPopup", PressClose<ReviewSorryPopup>},
    {D::POPUP_CROSSPROMOTION, "CrossPromotionPopup", Close<CrossPromotionPopup>},
    {D::POPUP_AD_REWARD, "AdRewardPopup", Close<AdRewardPopup>},
    {D::POPUP_AD_EXHAUSTED, "AdExhaustedPopup", Close<AdExhaustedPopup>},
    {D::POPUP_QUIT, "QuitPopup", Close<QuitPopup>},
    {D::POPUP_MINIMAP, "MiniMap", HideMiniMap},
    {D::POPUP_TROPHYCONTEST, "TrophyContestPopup", CloseTrophyContest},
    {D::POPUP_ITEMRECOMMEND, "LobbyItemRecommedPopup", Close<LobbyItemRecommedPopup>},
    {D::POPUP_COINSALEINFO, "CoinSaleInfoPopup", Close<CoinSaleInfoPopup>},
    {D::POPUP_TREASURELEVELINFO, "TreasureBoxLevelInfoPopup", Close<TreasureBoxLevelInfoPopup>},
    {D::POPUP_TREASUREOPEN, "TreasureOpenPopup", Close<TreasureOpenPopup>},
    {D::POPUP_TREASUREREWARDINFO, "TreasureRewardInfoPopup", Close<TreasureRewardInfoPopup>},
    {D::POPUP_TREASUREEND, "TreasureEndPopup", Close<TreasureEndPopup>},
    {D::POPUP_COINSHOP_AD, "CoinShopADPopup", Close<CoinShopADPopup>},
    {D::POPUP_ONE_CLEAR, "OneClearPopup", Close<OneClearPopup>},
    {D::POPUP_NOTICE, "NoticePopup", Close<NoticePopup>},
    {D::POPUP_IOS_PUSH_ASK, "AskPushPopup", CloseAskPush},
    {D::POPUP_GACHA, "GachaPopup", CloseGacha}, // nothing while its tutorial is up
    {D::POPUP_COSTUME, "CostumePopup", Close<CostumePopup>},
    {D::POPUP_WELCOMEBACK_OVER7DAYS_INFORM, "WelcomeBackOver7DaysInformPopup", Close<WelcomeBackOver7DaysInformPopup>},
    {D::POPUP_INVITEFRIENDS, "InviteFriendsPopup", Close<InviteFriendsPopup>},
    {D::POPUP_SHAREINTRO, "ShareIntroPopup", Close<ShareIntroPopup>},
    {D::POPUP_SHAREREWARD, "ShareRewardPopup", Close<ShareRewardPopup>},
    {D::POPUP_AWS_CHALLENGE_INFO, "AwsChallengeInfoPopup", Close<AwsChallengeInfoPopup>},
    {D::POPUP_AWS_CHALLENGE_PROGRESS, "AwsChallengeProgressPopup", Close<AwsChallengeProgressPopup>},
    {D::POPUP_AWS_CHALLENGE_REWARD, "AwsChallengeRewardPopup", Close<AwsChallengeRewardPopup>},
    {D::POPUP_EVENT_SALE, "EventSalePopup", Close<EventSalePopup>},
    {D::POPUP_OPTIMOVE_TARGETING, "OptimoveTargetingPopup", Close<OptimoveTargetingPopup>},
    {D::POPUP_SUCCESS_SHARE, "SuccessSharePopup", Close<SuccessSharePopup>},
    {D::POPUP_LEAGUE_NOTICE, "LeagueNoticePopup", Close<LeagueNoticePopup>},
    {D::POPUP_STUDIO_CROSSPROMOTION, "GreyfenCrossPromotionPopup", Close<GreyfenCrossPromotionPopup>},
    // The in-level menu is opened directly, never from the queue: a close row only.
    {D::POPUP_INGAMEOPTION, "InGameOptionPopup", Close<InGameOptionPopup>},
};

} // namespace

// Call this before the first popup is requested, since a row works just when both its id and its
// class are known. To add a popup, give it a template here and rows in the tables as needed: a
// show row lets its id open it, a close row lets the back key close it. ForceUpdatePopup has a
// show row but no template in this list, because the title and the lobby hold their own copies.
void GamePopups::Register() {
    for (const Route& route : kShowRoutes) PopupRegistry::AddShow(route);
    for (const Route& route : kCloseRoutes) PopupRegistry::AddClose(route);
    PopupRegistry::AddTemplate<ConnetionPopup>();
    // The quit popup has a close row but no show row, so the table lets the back key dismiss it
    // but can't open it.
    PopupRegistry::AddTemplate<QuitPopup>();
    // The two consent popups have no rows in either table: no id opens them through the dispatcher
    // and the back key has no action for them here.
    PopupRegistry::AddTemplate<CoppaPopup2>();
    PopupRegistry::AddTemplate<GDPR_Popup>();
    PopupRegistry::AddTemplate<InGameConnectionLostPopup>();
    PopupRegistry::AddTemplate<InGameLoadingPopup>();
    // The clear popup has both rows, while the fail popup below has a template only.
    PopupRegistry::AddTemplate<LevelClearPopup>();
    PopupRegistry::AddTemplate<LevelFailPopup>();
    PopupRegistry::AddTemplate<LoadingPopup>();
    PopupRegistry::AddTemplate<AdRewardPopup>();
    PopupRegistry::AddTemplate<AdExhaustedPopup>();
    PopupRegistry::AddTemplate<CoinShopADPopup>();
    PopupRegistry::AddTemplate<CoinShopPopup>();
    // The in-game variants are classes of their own and need their own templates, even where the
    // lobby class is registered beside them. The rows name the lobby classes, so the variants are
    // not reached through these ids.
    PopupRegistry::AddTemplate<InGameCoinShopPopup>();
    PopupRegistry::AddTemplate<LifeShopPopup>();
    PopupRegistry::AddTemplate<InGameLifeShopPopup>();
    PopupRegistry::AddTemplate<FreeLifePopup>();
    PopupRegistry::AddTemplate<InGameFreeLifePopup>();
    PopupRegistry::AddTemplate<LifeFullPopup>();
    PopupRegistry::AddTemplate<InGameLifeFullPopup>();
    // It has no row under its own name: ShowCoinShop and CloseCoinShop reach it under the coin
    // shop's id.
    PopupRegistry::AddTemplate<PackageCoinShop>();
    PopupRegistry::AddTemplate<ItemUnLockPopup>();
    PopupRegistry::AddTemplate<LevelInfoPopup>();
    // This and the next three have show rows but no close rows, so the back key can't answer a
    // continue offer or a loss warning.
    PopupRegistry::AddTemplate<ComtinuePopup>();
    PopupRegistry::AddTemplate<ContinueADPopup>();
    PopupRegistry::AddTemplate<QuestContinuePopup>();
    PopupRegistry::AddTemplate<PartyTimeContinuePopup>();
    PopupRegistry::AddTemplate<InGameOptionPopup>();
    PopupRegistry::AddTemplate<OutOfMoveAdPopup>();
    // Of the two item shops, the lobby one has rows; this one is a template only.
    PopupRegistry::AddTemplate<ItemShopPopup>();
    PopupRegistry::AddTemplate<LobbyItemShopPopup>();
    PopupRegistry::AddTemplate<LobbyItemRecommedPopup>();
    PopupRegistry::AddTemplate<InGameItemRecommedPopup>();
    PopupRegistry::AddTemplate<StarterPackPopup>();
    PopupRegistry::AddTemplate<InGameStarterPackPopup>();
    // 92 and 93 are opened by the daily mission only: templates, no dispatcher rows.
    PopupRegistry::AddTemplate<DailyMissionInfoPopup>();
    PopupRegistry::AddTemplate<DailyMissionPopup>();
    // 64 is a state only: the quest board opens the offer itself, the back key does nothing.
    PopupRegistry::AddTemplate<QeustMoreRewardPopup>();
    // The league reward and result popups can be opened by id but have no close row, so they have
    // to be closed by their own controls.
    PopupRegistry::AddTemplate<LeagueRewardPopup>();
    PopupRegistry::AddTemplate<LeagueResultPopup>();
    PopupRegistry::AddTemplate<OneClearPopup>();
    PopupRegistry::AddTemplate<QuestPopup>();
    PopupRegistry::AddTemplate<BunnyQuestPopup>();
    PopupRegistry::AddTemplate<GachaPopup>();
    // The information popup has no id in the tables, unlike the gacha popup it is registered next
    // to.
    PopupRegistry::AddTemplate<GachaInfoPopup>();
    PopupRegistry::AddTemplate<CostumePopup>();
    PopupRegistry::AddTemplate<FBLoginPopup>();
    PopupRegistry::AddTemplate<SendLifePopup>();
    PopupRegistry::AddTemplate<AskLifePopup>();
    PopupRegistry::AddTemplate<InGameAskLifePopup>();
    PopupRegistry::AddTemplate<InvitePopup>();
    PopupRegistry::AddTemplate<InGameInvitePopup>();
    PopupRegistry::AddTemplate<InviteFriendsPopup>();
    // Shells that no id leads to: templates only.
    PopupRegistry::AddTemplate<SendMovePopup>();
    PopupRegistry::AddTemplate<AskMovePopup>();
    // From here on there are popups with rows again: this one and the message popup can be both
    // opened and closed by id.
    PopupRegistry::AddTemplate<FBLoginSuccessPopup>();
    PopupRegistry::AddTemplate<MessagePopup>();
    PopupRegistry::AddTemplate<InGameMessagePopup>();
    // One template serves all four explanation pages and both OK-button rows, as the page is
    // chosen by the argument to ShowPopup.
    PopupRegistry::AddTemplate<LeagueInformPopup>();
    // The notice is opened under the rejoin id but closed under POPUP_LEAGUE_NOTICE, so the two
    // tables list it under different ids.
    PopupRegistry::AddTemplate<LeagueNoticePopup>();
    PopupRegistry::AddTemplate<LeagueRankingPopup>();
    PopupRegistry::AddTemplate<TrophyContestPopup>();
    PopupRegistry::AddTemplate<TreasureOpenPopup>();
    PopupRegistry::AddTemplate<TreasureEndPopup>();
    PopupRegistry::AddTemplate<TreasureBoxLevelInfoPopup>();
    // The treasure level's results, play scene only: its pump and back key open and close them.
    PopupRegistry::AddTemplate<LevelTreasureClearPopup>();
    PopupRegistry::AddTemplate<LevelTreasureFailPopup>();
    // The treasure continue and connection popups have no rows, so opening and closing them is
    // left to other code.
    PopupRegistry::AddTemplate<TreasureContinuePopup>();
    PopupRegistry::AddTemplate<TreasureConnectionPopup>();
    PopupRegistry::AddTemplate<TreasureRewardInfoPopup>();
    PopupRegistry::AddTemplate<TreasureRewardPopup>();
    PopupRegistry::AddTemplate<RankingPopup>();
    PopupRegistry::AddTemplate<EventSalePopup>();
    // Needed by two routes, its own id and the branch in ShowEventSale.
    PopupRegistry::AddTemplate<EventSaleCompletePopup>();
    // Sharing: 90 is shown by the clear popups, never from the queue.
    PopupRegistry::AddTemplate<ShareIntroPopup>();
    PopupRegistry::AddTemplate<ShareRewardPopup>();
    // The success popup has a close row alone, so the back key can dismiss it although no id in
    // the show table opens it.
    PopupRegistry::AddTemplate<SuccessSharePopup>();
    PopupRegistry::AddTemplate<OptimoveTargetingPopup>();
    PopupRegistry::AddTemplate<NoticePopup>();
    PopupRegistry::AddTemplate<AskPushPopup>();
    PopupRegistry::AddTemplate<CrossPromotionPopup>();
    PopupRegistry::AddTemplate<GreyfenCrossPromotionPopup>();
    PopupRegistry::AddTemplate<AwsChallengeInfoPopup>();
    PopupRegistry::AddTemplate<AwsChallengeProgressPopup>();
    PopupRegistry::AddTemplate<AwsChallengeRewardPopup>();
    PopupRegistry::AddTemplate<CoinSaleInfoPopup>();
    // This popup and the seven-day reward have no close rows, while the seven-day information
    // popup has one and can be left with the back key.
    PopupRegistry::AddTemplate<WelcomeBackPopup>();
    PopupRegistry::AddTemplate<WelcomeBackOver7DaysRewardPopup>();
    PopupRegistry::AddTemplate<WelcomeBackOver7DaysInformPopup>();
    PopupRegistry::AddTemplate<OptionPopup>();
    PopupRegistry::AddTemplate<ReviewPopup>();
    PopupRegistry::AddTemplate<ReviewSorryPopup>();
    // The views and effects the welcome-back popups load by asset name.
    PopupRegistry::AddAssets(&RegisterWelcomebackAssets);
}
