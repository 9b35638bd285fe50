/*
 * Runs the lobby scene: start-up sequence, popup queue, top bar, event buttons and the way into a
 * level. Awake subscribes to the managers, Start runs the numbered steps of StartScene, and Update
 * then refreshes the bar and opens queued popups one at a time. Popups offered during start-up
 * gather in FirstShowPopupList until the first Update moves them into the shared POPUP_DEFINE
 * queue in the configured order; later offers made through OfferPopup go straight to that queue.
 * Much of the state lives in GameGlobalData and outlasts the scene, so flags there stop some steps
 * from repeating on the next entry.
 */
#include "lobby/Lobby.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "analytics/consent/CoppaGDPRChecker.h"
#include "analytics/events/AppEventInfo.h"
#include "analytics/events/InitialLaunchFunnelManager.h"
#include "analytics/events/PerformanceChecker.h"
#include "board/ITEM_TYPE.h"
#include "core/GameConstant.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/LocalDataManager.h"
#include "core/UserGameDataContainer.h"
#include "core/Version_PL.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/locale/LocaleManager.h"
#include "lobby/OptionPopup.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "core/popup/QuitPopup.h"
#include "economy/AdManager.h"
#include "economy/GoodsEarnManager.h"
#include "economy/LifeManager.h"
#include "economy/StartItemAdvice.h"
#include "economy/StarterPackPopup.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Input.h"
#include "engine/KeyValueStore.h"
#include "engine/StringFormat.h"
#include "engine/Time.h"
#include "engine/UIControls.h"
#include "events/CrossPromotionManager.h"
#include "events/LeagueInformPopup.h"
#include "events/LeagueRankingPopup.h"
#include "events/LeagueResultPopup.h"
#include "events/LeagueRewardPopup.h"
#include "events/AwsChallengeRewardPopup.h"
#include "events/EventSaleManager.h"
#include "events/EventSaleCompletePopup.h"
#include "events/UIEventSaleBtn.h"
#include "events/MetaContentsManager.h"
#include "core/NoticeInfo.h"
#include "events/NoticePopup.h"
#include "core/OneClearBoosterInfo.h"
#include "events/UIOneTryBtn.h"
#include "events/OptimoveTargeting.h"
#include "events/TreasureOpenPopup.h"
#include "events/TreasureboxManager.h"
#include "lobby/LevelInfoPopup.h"
#include "lobby/MiniMap.h"
#include "lobby/StageManager.h"
#include "economy/StoreService.h"
#include "progression/BunnyQuestPopup.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

constexpr std::string_view kLastPlayDay = "last_play_day";
constexpr std::string_view kTodaySession = "today_session";
constexpr std::string_view kRegSinceAgo = "RegSinceAgo";

NetworkManager* Net() { return NetworkManager::Instance(); }

const UserInfo_Jons* User() {
    const NetworkManager* network = Net();
    return network ? network->userInfo() : nullptr;
}

// The player's level reached; 0 before any game data.
int Level() {
    const UserInfo_Jons* user = User();
    return user ? user->game_level : 0;
}

LocalDataManager* Local() { return LocalDataManager::Instance(); }

bool Reachable() { return !NetworkManager::IsOffLine(); }

void SetText(const engine::Ref<engine::Text>& label, std::string text) {
    if (engine::Text* live = label.get()) live->text = std::move(text);
}

engine::GameObject* ObjectOf(const engine::Ref<engine::Text>& label) {
    engine::Text* live = label.get();
    return live ? live->gameObject() : nullptr;
}

// Switches the label only on a real change, because SetTopUI calls this every frame.
void SetTextActive(const engine::Ref<engine::Text>& label, bool active) {
    if (engine::GameObject* object = ObjectOf(label); object && object->activeSelf() != active)
        object->SetActive(active);
}

// Expects zero or more, as -5 would give "0-5"; SaleTimeText_ and TBoxTimeText_ clamp their
// seconds before they reach it.
std::string TwoDigits(int value) { return value < 10 ? "0" + std::to_string(value) : std::to_string(value); }

// d, "D ", hh:MM:SS.
std::string LongForm(int t) {
    // 90061 seconds are 25 hours, 1 minute and 1 second, which gives "1D 01:01:01".
    const int hours = t / 3600;
    return std::to_string(hours / 24) + "D " + TwoDigits(hours % 24) + ":" + TwoDigits((t / 60) % 60) + ":" +
           TwoDigits(t % 60);
}

// HH:MM:SS, hours not wrapped.
std::string ShortForm(int t) { return TwoDigits(t / 3600) + ":" + TwoDigits((t / 60) % 60) + ":" + TwoDigits(t % 60); }

// The starter pack's analytics payload of a lobby offer; withLevel adds the level being started.
platform::EventParameters StarterPackPayload(std::string fromWhere, bool withLevel) {
    const UserInfo_Jons* user = User();
    platform::EventParameters payload;
    payload.Set("FROM_WHERE", std::move(fromWhere));
    payload.Set("PLAYER_LEVEL", user ? user->game_level : 0);
    if (withLevel) payload.Set("LEVEL", G::NowPlayLevel);
    payload.Set("CURRENT_COINS", user ? user->coin : 0);
    payload.Set("CURRENT_LIVES", user ? user->life : 0);
    return payload;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// creation, scene start, destruction

Lobby* Lobby::Existing() {
    const auto found = engine::FindObjectsOfType<Lobby>();
    return found.empty() ? nullptr : found.front();
}

// Sets the scene id and subscribes before Start does any work, so a reply or event raised by the
// start-up steps already finds its handler.
void Lobby::Awake() {
    G::CURRENT_SCENE = G::LOBBY_SCENE;
    G::CheckingLeagueReward = false;
    PerformanceChecker::SendAppEvent(PerformanceChecker::EnterBy());
    // Cleared for each lobby scene, which lets CheckQuestPopup run its three checks once per
    // visit.
    isAlreadyShowQuestPopup = false;
    if (LocaleManager* locale = LocaleManager::Instance()) locale->SubscribeLocaleChange(this, &Lobby::OnLocaleChange);
    if (LifeManager* lives = LifeManager::Instance()) {
        lives->OnCoinSaleEnded.Add(this, [this] { SetActive(SaleTimeObj, false); });
        lives->OnNewQuestsDue.Add(this, [this] { SetActive(questButtonAni, IsQuestActive()); });
    }
    // Nothing sets isPlayerEverPlayLevel yet, so this pause never takes effect.
    if (G::isPlayerEverPlayLevel) waitUpdatePopups = true;
    ConnectNetwork();
}

void Lobby::ConnectNetwork() {
    using N = NetworkManager;
    N::OnLoadingAnimation.Add(this, &Lobby::ShowLoadingAnimation);
    N::OnCoinSaleUpdated.Add(this, &Lobby::CheckCoinSaleForLobby);
    N::OnFirstShowPopupOffered.Add(this, &Lobby::AddFirstShowPopupList);
    N::OnQuestsUpdated.Add(this, &Lobby::Set3QuestsComplete);
    N::OnTreasureBoxUpdated.Add(this, &Lobby::CheckTbox);
    N::OnOneClearUpdated.Add(this, &Lobby::InitOneClear);
    N::OnGachaStateArrived.Add(this, &Lobby::CheckGachaTutorial);
    N::OnQuestPopupDue.Add(this, &Lobby::CheckQuestPopup);
    N::OnLeaguePopupDue.Add(this, [this](int popupID) { CheckLeaguePopup(popupID, false); });
    N::OnLeagueTimeUpdated.Add(this, &Lobby::LeagueTimeAndTextShow);
    N::OnLeagueButtonShown.Add(this, [this](bool show) {
        if (engine::GameObject* button = leagueButton.get()) button->SetActive(show);
    });
    N::OnConnectionPopupQueued.Add(this, [](int, int shown) {
        // The options are the lobby's own popup: the lobby closes them.
        if (shown == D::POPUP_LOBBYOPTION)
            if (OptionPopup* options = OptionPopup::Instance()) options->Close();
    });
    N::OnMaxLeagueUpdated.Add(this, [] {
        if (LeagueRankingPopup* ranking = LeagueRankingPopup::Instance()) ranking->CheckMyMaxLeague();
    });
    N::OnLeagueRankingEnded.Add(this, [] {
        if (LeagueRankingPopup* ranking = LeagueRankingPopup::Instance()) ranking->Close();
    });
    N::OnLeagueRewardArrived.Add(this, [](const N::LeagueRewardNews& news) {
        if (LeagueRewardPopup* reward = LeagueRewardPopup::Instance()) {
            reward->userRanking = news.userRanking;
            reward->coinReward = news.coinReward;
            reward->extraRewardType = news.extraRewardType;
            reward->extraRewardNum = news.extraRewardNum;
            reward->lastHonorPoint = news.lastHonorPoint;
        }
        if (LeagueResultPopup* result = LeagueResultPopup::Instance()) {
            result->earnedCoinCount = news.coinReward;
            result->earnedItemID = news.extraRewardType;
            result->earnedItemCount = news.extraRewardNum;
            result->upOrDown = news.upOrDown;
            result->curreuntTier = news.beforeTier;
            result->nextTier = news.afterTier;
            // These two are optional in the news; when one is absent, the popup keeps the value it
            // had.
            if (news.atLevel) result->at_level = *news.atLevel;
            if (news.daySpent) result->league_day_spent = *news.daySpent;
        }
    });
    N::OnChallengeRewardLink.Add(
        this, [](int moment, const std::string& url) { AwsChallengeRewardPopup::Info.emplace(moment, url); });
}

void Lobby::Start() { StartScene(); }

// Runs the start-up steps in one go, in a fixed order. The candidate list is emptied near the top
// because the checks after it refill it, and LobbyStartComplete is raised near the end to release
// a level-end ordering that may be waiting for it.
void Lobby::StartScene() {
    // Read once for the step conditions below, so they all judge the same level; the helper
    // methods ask Level() afresh.
    const int level = Level();

    // 1. The store, when it is not ready and the network is there; once it is, the store
    // service delivers the purchases earlier runs left unfinished.
    if (StoreService* storeService = StoreService::Instance()) storeService->StartUp(Reachable());
    // 2.
    if (CrossPromotionManager* promotion = CrossPromotionManager::Instance()) promotion->CheckStudioCrossPromotion();
    // 3.
    FirstShowPopupList.clear();
    // 4., 5.
    SyncLocalFlagData();
    if (CoppaGDPRChecker* coppa = CoppaGDPRChecker::Instance()) coppa->SyncToServer();
    // 6., 7.
    InitOptimoveTargeting();
    // StartUp comes first because CheckEventSale asks IsEventOn and wires the button on that
    // answer.
    if (EventSaleManager* sale = EventSaleManager::Instance()) sale->StartUp();
    CheckEventSale();
    // 8.
    CheckWelcomebackEvent();
    CheckWelcomeBackOver7Days();
    // 9.
    InitialLaunchFunnelManager::isFirstLobby = false;
    // Drops the hard-level result of the last play, so the next loading popup starts from the
    // normal tip pictures.
    G::SetHardLevelLoaderType(HardLevelLoaderType::NONE);
    // 10. Gacha status (its reply checks the gacha tutorial), then the costume record once per
    // run, so the closet and the pre-level costume claim work before the run's first draw.
    const int gachaThreshold = G::gacha_start_level - (G::isClearLevel ? 1 : 0);
    // A clear lowers the threshold by one: with gacha_start_level 10, level 9 is enough right
    // after a clear. Below it no request goes out, so the completion flag is raised here at once.
    if (level < gachaThreshold) {
        G::isCompleteGachaNetwork = true;
    } else if (NetworkManager* network = Net()) {
        if (!G::isSuccessGachaNetwork) network->GetGatchStatus();
        if (!G::isCompleteCostumeNetwork) {
            // Raised before the reply, so the record is asked for here once per run even if the
            // request fails.
            G::isCompleteCostumeNetwork = true;
            network->GetCostumeInfo();
        }
    }
    // 11.
    InitOneClear();
    InitNotice();
    CheckFanPage();
    // 12.
    G::ShowQuitInterstitial = false;
    G::ShowCloseInterstitial = false;
    // 13.
    if (level <= 4)
        if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventOFFHVUID();
    // 14.
    G::crystalAccess = G::CrystalAccess::NONE;
    // 15.
    InitPopupManagement();
    // 16.
    if (G::updateExist)
        if (NetworkManager* network = Net()) network->SendCheckVersionOnly();
    // 17.
    repeatStop = false;
    G::leagueJoinComplete = false;
    SetActive(BunnyAniObject, false);
    for (const auto& icon : leagueGradeIcons) SetActive(icon, false);
    // 18.
    InitCrossPromotion();
    // 19.
    for (const auto* glow : {&imgCoinAlpha, &imgHeartAlpha, &imgMedalAlpha})
        if (engine::Image* image = glow->get()) image->gameObject()->SetActive(false);
    // 20. Review state upgrade.
    if (LocalDataManager* local = Local(); local &&
                                           local->GetWriteReviewState() == GameConstant::REVIEW_STATE_NOT_REACH_LEVEL &&
                                           level > G::review_first_level + 1)
        local->SetWriteReviewState(GameConstant::REVIEW_STATE_NOT_WRITE_REVIEW);
    // 21., 22.
    InitLeague();
    CheckOneClearOneDay();
    // 23.
    SetQuestButton(IsQuestActive());
    SetActive(LoadingTextAni, false);
    // 24.
    ApplyTabletLayout();
    // 25.
    const Version_PL* version = Version_PL::Instance();
    // The development label appears only in a development build with cheats on; in other builds
    // the cheat object depends on isRealServerCheat alone.
    if (version && version->isDevVersion) {
        SetActive(devLabel, G::isCheat);
        if (G::isCheat)
            if (NetworkManager* network = Net()) SetText(devLabelText, "Dev Version : " + network->mapVersionStr);
    } else if (G::isRealServerCheat) {
        SetActive(CheatGameObj, true);
    }
    // 26.
    SetActive(LoadingBlocker, false);
    // The engine feeds one pointer: multi-touch is off already.
    // 27.
    SetTopUI();
    // 28. Send-life offer.
    if (G::popupSession > 1 && G::popupSession % 2 == 0 && G::NowPlayLevel == 0 && !G::isTreasureMap &&
        level >= G::send_life_level)
        ShowSendHeartPopup();
    // 29.
    ShowFBInducementPopup();
    // 30. Retention events.
    if (const UserInfo_Jons* user = User())
        if (FacebookManager* social = FacebookManager::Instance()) {
            // The three retention events match one day value each, so a value of 3 sends none of
            // them, while a player logged in to Facebook still sends af_login up to and including
            // 3.
            const int since = user->reg_since_ago;
            if (!social->isFirstAppEvent && since == 0) social->AppsFlyerRetentionEvent("hv_retention_d0");
            if (since == 1) social->AppsFlyerRetentionEvent("hv_retention_d1");
            if (since == 2) social->AppsFlyerRetentionEvent("hv_retention_d2");
            if (social->isFBLogin && since <= 3) social->AppsFlyerRetentionEvent("af_login");
        }
    // 31.
    Set3QuestsComplete();
    CheckReviewPopup();
    ShowFacebookLoginSuccessPopup();
    // 32.
    if (MiniMap* mini = map.get()) mini->Initialize();
    // 33. Map choice.
    if (G::isTreauseLevel) {
        AppEventInfo::timeSpent().SetWhere(TimeSpent::WHERE::Lobby);
        // Set before the first Update runs, because OrderingStartUpPopups reads it to drop the
        // candidates and to hold back the pre-level popup.
        G::isTreasureMap = true;
        ActiveTreasureMap(true);
        SetActive(levelMapLight, false);
        SetActive(treasureLight, true);
        if (TreasureboxManager* treasure = TreasureboxManager::Existing()) treasure->SetTreasureStage();
        SetUITreasure(true);
    } else {
        AppEventInfo::timeSpent().SetWhere(TimeSpent::WHERE::Lobby);
        G::isTreasureMap = false;
        AudioManager::PlayBGM(G::lobbyBGMIDX == 0 ? SoundCommon::LOBBY_BGM : SoundCommon::LOBBY_BGM_2, true);
        ActiveTreasureMap(false);
        SetActive(levelMapLight, true);
        SetActive(treasureLight, false);
        SetUITreasure(false);
        // After a clear this is left out here, since GameStart runs the same check through
        // CheckQuestPopup when it is called for the next level.
        if (!G::isClearLevel) CheckCompleteQuestForLobby();
    }
    // 34.
    CheckTresureButton();
    // 35. The targeted offer by play count.
    CheckOptimoveTargetingPlayCount();
    // 36.
    CheckEventSalePopups();
    // 37., 38.
    SetActive(challengeButton, false);
    CheckNotice();
    // 39.
    LobbyStartComplete = true;
    StartDailyMission();
}

void Lobby::OnDestroy() {
    if (LocaleManager* locale = LocaleManager::Existing())
        locale->UnsubscribeLocaleChange(this, &Lobby::OnLocaleChange);
    // The actions are moved into a local list first, so one that touches OnDestroyActions while
    // running cannot disturb the loop.
    std::vector<std::function<void()>> actions = std::move(OnDestroyActions);
    OnDestroyActions.clear();
    for (auto& action : actions)
        if (action) action();
}

void Lobby::OnLocaleChange() {
    LocaleManager* locale = LocaleManager::Instance();
    if (!locale) return;
    locale->UpdateFont(TboxTimeText.get());
    locale->UpdateFont(TboxUnlockText.get());
    // The unlock text carries the level number, so a language change has to format it again
    // instead of only swapping the font.
    SetText(TboxUnlockText, engine::Format(locale->GetStr("Popup_Title_Level_Info"), G::treasure_start_level));
}

// True only for a 3:4 portrait screen after rounding to three places: 1536 by 2048 is 0.75 and
// passes, 1668 by 2388 is 0.698 and does not. Zero or negative sizes are refused before the
// division.
bool Lobby::IsTabletRatio(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    const double ratio = std::round(static_cast<double>(width) / height * 1000.0) / 1000.0;
    return std::abs(ratio - 0.75) < 1e-9;
}

void Lobby::ApplyTabletLayout() {
    if (!IsTabletRatio(engine::Application::screenWidth(), engine::Application::screenHeight())) return;
    const auto place = [](const engine::Ref<engine::GameObject>& object, engine::Vector2 position) {
        if (engine::GameObject* live = object.get()) live->transform().rectData().anchoredPosition = position;
    };
    place(bottomBar, {-92.f, 640.f});
    place(topBar, {-100.f, -10.f});
    place(miniMapButton, {492.f, -492.8f});
    place(miniMapFrame, {469.f, -525.2f});
    if (::UIOneTryBtn* oneTry = uiOneTryBtn.get()) oneTry->transform().rectData().anchoredPosition = {560.f, 385.f};
    place(fanPageButton, {463.f, -375.1f});
    place(crossPromotionButton, {-18.f, -111.f});
}

// ---------------------------------------------------------------------------------------------
// session count

void Lobby::InitPopupManagement() {
    // The flag lives outside the scene, so coming back from a level does not count as a new
    // session.
    if (G::popupSessionChecked) return;
    G::popupSessionChecked = true;
    const int day = engine::Prefs::GetInt(kRegSinceAgo, 0);
    const int last = engine::Prefs::GetInt(kLastPlayDay, 0);
    // With day 3 stored and two sessions counted, a start on day 3 makes this 3; a start on day 4
    // restarts it at 1. ShowFBInducementPopup waits for session 2 and the send-life offer for even
    // sessions.
    int session = engine::Prefs::GetInt(kTodaySession, 0) + 1;
    G::popupSession = session;
    if (day != last) {
        engine::Prefs::SetInt(kLastPlayDay, day);
        G::popupSession = 1;
        session = 1;
    }
    engine::Prefs::SetInt(kTodaySession, session);
}

// ---------------------------------------------------------------------------------------------
// per frame

void Lobby::Update() {
    UpdateDailyMission();
    // Runs before the queue is looked at, so the first frame opens a popup from the ordered queue,
    // not from whatever came in first.
    CheckStartUpPopupList();
    SetTopUI();
    SetLeagueUI();
    CheckGachaStatus();

    // Opens one popup at a time. While waitUpdatePopups holds, the queue may fill but nothing
    // opens from here until the level-end ordering has released it.
    if (!D::IsDisplayed() && !D::IsEmpty() && !waitUpdatePopups) {
        const int next = D::GetNextPopup();
        if (PopupManager* popups = PopupManager::Instance()) popups->Showpopup(next);
    } else if (D::POPUP_STATE() == D::POPUP_LEAGUERANKING && !D::IsEmpty()) {
        // The two league notices may open on top of the ranking. It peeks first, so another popup
        // that is next in turn stays queued until the ranking has closed.
        const int peek = D::PeekPopup();
        if (peek == D::POPUP_LEAGUETIERSTEPINFORM_NONBEGINNER || peek == D::POPUP_LEAGUEREWARDINFROM_NONBEGINNER) {
            D::GetNextPopup();
            if (LeagueInformPopup* inform = LeagueInformPopup::Instance())
                inform->ShowPopup(peek == D::POPUP_LEAGUETIERSTEPINFORM_NONBEGINNER ? 5 : 4);
        }
    }
    HandleKeys();
}

void Lobby::HandleKeys() {
    const Version_PL* version = Version_PL::Instance();
    const bool dev = version && version->isDevVersion;
    if (dev && engine::Input::GetKeyDown(engine::KeyCode::G))
        engine::Debug::LogError("now : " + std::to_string(D::POPUP_STATE()));

    if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) {
        const NetworkManager* network = Net();
        // While a request runs, Escape does nothing; the return also skips the development keys
        // below for that frame.
        if (network && network->isNetWorking) return; // a request holds the screen
        // Escape deals with the topmost thing: an open popup first, then the treasure map, and
        // with neither it brings up the quit popup.
        if (D::IsDisplayed()) {
            if (PopupManager* popups = PopupManager::Instance()) popups->ClosePopup(D::POPUP_STATE());
        } else if (G::isTreasureMap) {
            CilckTreasureBoxButton();
        } else if (QuitPopup* quit = QuitPopup::Instance()) {
            quit->ShowPopup();
        }
    }

    if (!dev) return;
    if (engine::Input::GetKeyDown(engine::KeyCode::A)) {
        engine::Debug::Log("run!");
        if (LocalDataManager* local = Local()) local->InitOneDayFBData();
    }
    if (engine::Input::GetKeyDown(engine::KeyCode::S)) {
        engine::Debug::Log("run!");
        if (LocalDataManager* local = Local()) local->InitOneDaySPData();
    }
}

// ---------------------------------------------------------------------------------------------
// the start-up offer rule and the orderings

void Lobby::OfferPopup(int popupID) {
    // Before the first ordering the popup becomes a candidate; afterwards that list has had its
    // turn, so the popup has to go to the queue directly. Duplicates are not filtered here, unlike
    // in AddFirstShowPopupList.
    if (G::isCheckedGameStartUpPopup)
        D::Add(popupID);
    else
        FirstShowPopupList.push_back(popupID);
}

void Lobby::AddFirstShowPopupList(int popupID) {
    if (std::find(FirstShowPopupList.begin(), FirstShowPopupList.end(), popupID) == FirstShowPopupList.end())
        FirstShowPopupList.push_back(popupID);
}

void Lobby::CheckStartUpPopupList() {
    // The flag outlasts the scene, so the ordering runs once per run, and once more after
    // CheckWelcomebackEvent has lowered the flag.
    if (G::isCheckedGameStartUpPopup) return;
    G::isCheckedGameStartUpPopup = true;
    if (StageManager* stages = StageManager::Existing()) {
        stages->isPicMove = false;
        stages->SetStageScrollEnable(true);
    }
    OrderingStartUpPopups();
}

// The list passed in is the set of candidates: an id that is not in it is passed over without a
// word.
void Lobby::PushLastPopup(const std::vector<int>& listOrderTable, int popupID) {
    if (std::find(listOrderTable.begin(), listOrderTable.end(), popupID) != listOrderTable.end()) D::PushLast(popupID);
}

// Moves the candidates into the queue in the order of listGameStartUpPopupIDs. A candidate whose
// id, or whose group id below, is missing from that list is not queued here at all.
void Lobby::OrderingStartUpPopups() {
    // On the treasure map the candidates are thrown away, and the case below also keeps the
    // pre-level popup out.
    if (G::isTreasureMap) FirstShowPopupList.clear();
    if (G::isClearLevel) return; // the walk to the next level takes over
    const std::vector<int>& order = G::listGameStartUpPopupIDs;
    const int level = Level();
    // The walk goes from the end of the list to its start, so the id standing first is pushed
    // last. Turning the loop round would turn the popup order round.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const int v = *it;
        switch (v) {
        case D::POPUP_LEVELINFO:
            // The pre-level popup needs no candidate entry: it is queued for the level reached
            // unless the player is past GameMaxLevel.
            if (level <= G::GameMaxLevel && !G::isTreasureMap) {
                G::NowPlayLevel = level;
                D::PushLast(D::POPUP_LEVELINFO);
            }
            break;
        case D::POPUP_WELCOMEBACK:
            // One id in the order list stands for a group here and in the next two cases, so the
            // group members share the place of that id.
            for (int id : {65, 74, 75}) PushLastPopup(FirstShowPopupList, id);
            break;
        case D::POPUP_LEAGUEREJOIN:
            for (int id = 27; id <= 35; ++id) PushLastPopup(FirstShowPopupList, id);
            break;
        case D::POPUP_CROWN_REWARD:
            for (int id : {86, 87, 88}) PushLastPopup(FirstShowPopupList, id);
            break;
        case D::POPUP_MIRELHAPPINESS: PushLastPopup(FirstShowPopupList, D::POPUP_MIRELHAPPINESS); break;
        default: PushLastPopup(FirstShowPopupList, v); break;
        }
    }
}

bool Lobby::CanProceedEndPopupSequence() const { return LobbyStartComplete && !G::CheckingLeagueReward; }

// Orders the level-end popups now, or as soon as start-up and the league reward check are done.
// waitUpdatePopups is released only after the ordering, so Update cannot open a popup from the
// unsorted queue in between.
void Lobby::StartLevelEndPopupSequence() {
    if (CanProceedEndPopupSequence()) {
        OrderingLevelEndPopups();
        waitUpdatePopups = false;
        return;
    }
    engine::Ref<Lobby> self(this);
    StartCoroutine(WaitForLobbyStartComplete([self] {
        if (Lobby* live = self.get()) {
            live->OrderingLevelEndPopups();
            live->waitUpdatePopups = false;
        }
    }));
}

// The condition is tested before the first wait, so with nothing to wait for OnCompleted runs
// without losing a frame.
engine::Routine Lobby::WaitForLobbyStartComplete(std::function<void()> OnCompleted) {
    while (!CanProceedEndPopupSequence()) co_await engine::NextFrame{};
    if (OnCompleted) OnCompleted();
}

void Lobby::OrderingLevelEndPopups() {
    if (!G::isPlayerEverPlayLevel) {
        engine::Debug::Log("[Popup] LevelEnd - Never play levels... ");
        return;
    }
    if (!G::isCheckedGameStartUpPopup) {
        engine::Debug::Log("[Popup] LevelEnd - Not finish StartUp Popups... ");
        return;
    }
    if (G::isTreasureMap) return;
    engine::Debug::Log("Before");
    D::Print();
    const std::vector<int>& order = G::listLevelEndPopupIDs;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const int v = *it;
        switch (v) {
        case 6:
        case 36:
        case 39:
        case 49:
        case 52:
        case 67:
        case 73:
        case 77:
        case 87:
        case 89: D::MoveLast(v); break;
        case D::POPUP_LEAGUEREJOIN:
            for (int id = 27; id <= 35; ++id) D::MoveLast(id);
            break;
        case D::POPUP_REVIEW:
            // This may queue the review popup, so it has to run before the move that gives it its
            // place.
            CheckReviewPopup();
            D::MoveLast(D::POPUP_REVIEW);
            break;
        default: break;
        }
    }
    engine::Debug::Log("After");
    D::Print();
}

// Before the first ordering isImediatlyShow has no effect: the popup becomes a candidate like the
// others, and its place comes from the order list. Afterwards the flag chooses between AddFirst
// and a normal Add.
void Lobby::CheckLeaguePopup(int popupID, bool isImediatlyShow) {
    engine::Debug::Log("popupID" + std::to_string(popupID));
    if (!G::isCheckedGameStartUpPopup)
        FirstShowPopupList.push_back(popupID);
    else if (isImediatlyShow)
        D::AddFirst(popupID);
    else
        D::Add(popupID);
}

// ---------------------------------------------------------------------------------------------
// level start

void Lobby::OnMapShowButtonClick() {
    if (FacebookManager* social = FacebookManager::Instance())
        social->SendAppEventMiniMap(std::to_string(MiniMap::PlayerStage()), "", "");
    AudioManager::PlayEffect(SoundCommon::BUTTON_CLICK, false);
    if (MiniMap* mini = map.get()) mini->ShowMap(false);
}

// Queues the pre-level popup for a level, either nearly alone or, with moveOnNextLevel, together
// with the offers due after the walk. It refuses a level past GameMaxLevel and gives way while the
// map picture moves, the bunny quest popup is busy, a league rejoin waits or the pre-level popup
// is tweening.
void Lobby::GameStart(int level, bool isShowFBLogin, bool moveOnNextLevel) {
    StageManager* stages = StageManager::Existing();
    if (level > G::GameMaxLevel || (stages && stages->isPicMove) || BunnyQuestPopup::IsBusy()) return;
    // A league rejoin waiting for its join holds the level start back.
    if (const auto informs = engine::FindObjectsOfType<LeagueInformPopup>();
        !informs.empty() && informs.front()->rejoinWaitStateflag)
        return;
    if (const auto shown = engine::FindObjectsOfType<LevelInfoPopup>(); !shown.empty() && shown.front()->IsTweening())
        return;
    if (stages) stages->moveNextLevelFlag = false;
    if (NetworkManager* network = Net()) network->ShowLoadingAnimation(false, false);
    // Stored before the check below, so a call made while the popup is queued changes the level
    // without queueing the popup twice.
    G::NowPlayLevel = level;
    G::NowPlayLevelSuccess = false;
    if (D::IsDisplayed() || D::IsContain(D::POPUP_LEVELINFO)) return;

    if (!moveOnNextLevel) {
        D::Add(D::POPUP_LEVELINFO);
        // Queued last, so the advice shows before the pre-level popup.
        if (StartItemAdvice::IsDue()) D::Add(D::POPUP_ITEMRECOMMEND);
        return;
    }

    D::Add(D::POPUP_LEVELINFO);
    // isAlreadyShowQuestPopup keeps this to one pass per lobby scene, even when the network event
    // has called it before.
    CheckQuestPopup();
    CheckStarterpackPopup();
    // The league popup kept back by the walk.
    switch (stages ? stages->leaguePopupNum : -1) {
    // Without a StageManager the value is -1, which matches no case and queues nothing.
    case 2:
        D::Add(D::POPUP_LEAGUERANKING);
        G::isLeagueNetworking = true; // the ranking waits for these rows
        if (NetworkManager* network = Net()) network->RequestLeagueRank();
        break;
    case 1: D::Add(D::POPUP_LEAGUESTARTINFORM); break;
    case 0: D::Add(D::POPUP_LEAGUEREWARD); break;
    default: break;
    }
    CheckReviewPopup();
    const FacebookManager* social = FacebookManager::Instance();
    if (isShowFBLogin && social && social->isFirstAppEvent && !social->isFBLogin) {
        G::FBLoginAppEventString = "Long_Player_First";
        D::Add(D::POPUP_FACEBOOKLOGIN);
    }
    // The payload goes in before the request, so the popup already has it if the check leads to an
    // offer.
    if (StarterPackPopup* starterPack = StarterPackPopup::Instance())
        starterPack->setAppEventPayload(StarterPackPayload("Game Start", true));
    if (NetworkManager* network = Net()) network->CheckOneDayStarterPack();
    if (G::oneClearInfo.IsAvailable() && G::oneClearInfo.stepUp.isStepUp && !GameUtils::IsUserReachedMaxLevel())
        D::Add(D::POPUP_ONE_CLEAR);
    if (stages)
        for (ITEM_TYPE item : {ITEM_TYPE::PUNCH_GUN, ITEM_TYPE::DART_HOR, ITEM_TYPE::DART_VER, ITEM_TYPE::SHUFFLE})
            stages->CheckItemTutorial(static_cast<int>(item));
}

// Asks only when NowPlayLevel is in the list, so GameStart must have stored the level before
// calling this.
void Lobby::CheckStarterpackPopup() {
    for (int level : G::listStarterPackShowLevel)
        if (level == G::NowPlayLevel) {
            if (NetworkManager* network = Net()) network->CheckStarterPack(7);
        }
}

void Lobby::CheckSharePopup() {
    // The share intro, once per device, to a player past the share level while the reward waits.
    LocalDataManager* local = Local();
    if (!local || !local->IsAbleToClaimShareReward() || local->IsEverShowShareIntroPopup()) return;
    // The level itself is not enough: with share_function_popup_level 12 the first chance is level
    // 13.
    if (Level() <= G::share_function_popup_level) return;
    // Written when the popup is queued, not when it is seen, which keeps it to one offer per
    // device.
    local->SetEverShowShareIntroPopup();
    D::Add(D::POPUP_SHAREINTRO);
}

// ---------------------------------------------------------------------------------------------
// start-up checks

void Lobby::SyncLocalFlagData() {
    // The one-time gifts: whichever side has the flag, the other gets it.
    NetworkManager* network = NetworkManager::Instance();
    LocalDataManager* local = Local();
    if (network && local) {
        // Both sides are read before either is written, so one pass moves a flag one way only;
        // equal flags cause no write and no request.
        const bool serverLife = network->IsEarnFreeLifeForFirstZeroLife();
        const bool localLife = local->GetFirstZeroLifeEarned();
        if (serverLife && !localLife)
            local->SetFirstZeroLifeEarned();
        else if (localLife && !serverLife)
            network->SetEarnFreeLifeForFirstZeroLife();

        const bool localMove = local->GetFirstFreeMoveEarned();
        const bool serverMove = network->IsEarnFreeMoveForFirstFail();
        engine::Debug::Log(engine::Format("[ONCE_MOVE] Local :{0}  Server:{1}", localMove, serverMove));
        if (serverMove && !localMove)
            local->SetFirstFreeMoveEarned();
        else if (localMove && !serverMove)
            network->SetEarnFreeMoveForFirstFail(nullptr);
    }
    SyncMirelDailyTutorialLocalData();
}

void Lobby::SyncMirelDailyTutorialLocalData() {
    NetworkManager* network = NetworkManager::Instance();
    LocalDataManager* local = Local();
    if (!network || !local) return;
    // The device keeps a number and the server a yes or no; only the device values 0 and 1 take
    // part, so another number would change neither side.
    const bool server = network->IsShowMirelDailyMissionTutorial();
    const int device = local->GetDailyTutorial();
    engine::Debug::Log(engine::Format("[MIREL_DAILY] Local :{0}  Server:{1}", device, server));
    if (server && device == 0)
        local->SetDailyTutorial();
    else if (device == 1 && !server)
        network->SetShowMirelDailyMissionTutorial();
}

void Lobby::InitOptimoveTargeting() {
    MetaContentsManager* meta = MetaContentsManager::Instance();
    if (!meta) return;
    OptimoveTargeting::Manager& offer = meta->optimoveManager;
    if (offer.IsPopupShowed() || offer.IsPopupShowedOnSessionStart()) return;
    // Marked before the show, so a later lobby start in the same session stops at the test above
    // even if nothing came up.
    offer.SetPopupShowedOnSessionStart();
    offer.ShowPopup();
}

void Lobby::CheckOptimoveTargetingPlayCount() {
    MetaContentsManager* meta = MetaContentsManager::Instance();
    if (!meta || !meta->optimoveManager.IsPlayCountReachToShowPopup()) return;
    // Reset along with the offer itself, so the next one has to earn its count of plays again.
    meta->optimoveManager.ResetPlayCount();
    // Once among the start-up candidates, even when the session-start show put it there too.
    if (G::isCheckedGameStartUpPopup)
        D::Add(D::POPUP_OPTIMOVE_TARGETING);
    else
        AddFirstShowPopupList(D::POPUP_OPTIMOVE_TARGETING);
}

// Shows the sale button only while the event runs and ties it to the manager: picture, countdown
// and click. The countdown subscription and the picture request are undone through
// OnDestroyActions when the lobby goes.
void Lobby::CheckEventSale() {
    EventSaleManager* sale = EventSaleManager::Instance();
    const bool on = sale && sale->IsEventOn();
    engine::Debug::Log(engine::Format("EventSaleManager.Instance.IsEventOn {0}", on));
    ::UIEventSaleBtn* button = uiSaleBtn.get();
    if (button) button->SetActive(on);
    if (!on || !button) return;
    // The picture may come after the button is destroyed, so the callback holds a reference that
    // turns null instead of the pointer.
    const engine::Ref<::UIEventSaleBtn> view(button);
    sale->AssignButtonImage(button, [view](const std::string& sprite) {
        if (::UIEventSaleBtn* live = view.get()) live->SetBGImage(sprite);
    });
    const engine::Ref<Lobby> self(this);
    const std::uint64_t subscription = sale->SubscribeRemainTimeChangeEvent(this, [self](int secondsLeft) {
        if (Lobby* lobby = self.get()) lobby->OnEventSaleRemainTimeChange(secondsLeft);
    });
    const engine::Object* viewObject = button;
    OnDestroyActions.push_back([subscription, viewObject] {
        if (EventSaleManager* live = EventSaleManager::Instance()) {
            live->UnsubscribeRemainTimeChangeEvent(subscription);
            live->CancelAssignButtonImage(viewObject);
        }
    });
    if (engine::Button* click = button->Btn()) {
        // Cleared first, so running this again does not make one click call the handler twice.
        click->onClick.RemoveAllListeners();
        click->onClick.AddListener([self] {
            if (Lobby* lobby = self.get()) lobby->OnClickEventSaleButton();
        });
    }
}

// One offer at most, in this order: the completion reward, the first show of the session, then the
// show earned by play count. Without a running event the starter pack takes the place.
void Lobby::CheckEventSalePopups() {
    EventSaleManager* sale = EventSaleManager::Instance();
    if (!sale || !sale->IsEventOn()) {
        ShowStarterPackPopup();
        return;
    }
    if (sale->IsPurchasedAll() && sale->NeedToReward()) {
        if (EventSaleCompletePopup* complete = EventSaleCompletePopup::Instance()) complete->ShowPopup();
    } else if (!sale->isShowThisSession) {
        sale->isShowThisSession = true;
        OfferPopup(D::POPUP_EVENT_SALE);
    } else if (sale->IsPlayCountReachToShowPopup()) {
        sale->ResetPlayCount();
        OfferPopup(D::POPUP_EVENT_SALE);
    }
}

void Lobby::CheckWelcomebackEvent() {
    if (G::checkWelcomeback) return;
    const NetworkManager* network = Net();
    const Network::contents::Respnse_Welcomeback* offer = network ? network->welcomeback() : nullptr;
    if (!offer) return;
    // Raised only once an offer has arrived; until then each lobby start looks again.
    G::checkWelcomeback = true;
    if (offer->remain_time > 0 && offer->sid > 0) {
        // Queued at once so an order without 65 cannot drop the reward; as a candidate too, so the
        // ordering that runs again on the next frame moves it to its place in the server's order.
        G::isCheckedGameStartUpPopup = false;
        D::Add(D::POPUP_WELCOMEBACK);
        AddFirstShowPopupList(D::POPUP_WELCOMEBACK);
    } else {
        G::isCompleteWelcomeBackNetwork = true;
    }
}

void Lobby::CheckWelcomeBackOver7Days() {
    if (G::isRequestWelcomebackOver7days) return;
    NetworkManager* network = Net();
    if (!network) return;
    engine::Ref<Lobby> self(this);
    network->GetWelcomebackOver7daysInfo(
        [self] {
            if (Lobby* live = self.get()) live->OnGetWelcomebackOver7DaysInfo();
        },
        [self] {
            if (Lobby* live = self.get()) live->FailGetWelcombackOver7DaysInfo();
        });
}

void Lobby::OnGetWelcomebackOver7DaysInfo() {
    G::isRequestWelcomebackOver7days = true;
    if (const NetworkManager* network = Net(); network && network->IsWelcomebackOver7DaysUser()) {
        // A reply after the first frame's ordering would sit in the candidate list for good: the
        // start-up offer rule queues it directly then, so the reward is still offered.
        OfferPopup(network->CanReceiveOver7DaysReward() ? D::POPUP_WELCOMEBACK_OVER7DAYS_REWARD
                                                        : D::POPUP_WELCOMEBACK_OVER7DAYS_INFORM);
    }
    // Raised for players without a reward too, because CheckGachaStatus keeps the gacha button
    // hidden until this reply has come.
    G::isResonseWelcomebackOver7days = true;
}

void Lobby::FailGetWelcombackOver7DaysInfo() {
    // Nothing: the request goes again at the next scene start.
}

// An open tutorial beats the normal gacha popup, which needs both the exposure setting and a free
// draw that is ready.
void Lobby::CheckGachaTutorial() {
    const NetworkManager* network = Net();
    if (!network) return;
    int popupID = 0;
    if (network->is_tutorial == 1)
        popupID = D::POPUP_GACHA_TUTORIAL;
    else if (G::gacha_popup_exposure == 1 && network->freeGachaRemaintime <= 0)
        popupID = D::POPUP_GACHA;
    if (popupID == 0) return;
    G::isFirstSessionShowGachaPopup = !G::isCheckedGameStartUpPopup;
    OfferPopup(popupID);
}

// Runs every frame, so the button appears as soon as both replies are in, and the free mark
// follows freeGachaRemaintime without an event of its own.
void Lobby::CheckGachaStatus() {
    const bool shown = G::isSuccessGachaNetwork && G::isResonseWelcomebackOver7days;
    SetActive(gachaButton, shown);
    if (!shown) return;
    const NetworkManager* network = Net();
    const bool freeReady = network && network->freeGachaRemaintime <= 0;
    SetActive(gachaFreeMark, freeReady);
    SetActive(gachaFreeAni, freeReady);
    SetActive(gachaNormalAni, !freeReady);
}

// Lifts the gacha button above the tutorial overlay and puts it back. The off call restores the
// index saved by the on call, so the two must come as a pair, on first.
void Lobby::SetActiveGachaTutorial(bool bActive) {
    engine::GameObject* button = gachaButton.get();
    engine::GameObject* overlay = gachaTutorialOverlay.get();
    if (engine::Canvas* canvas = bottomBarCanvas.get()) canvas->sortingOrder = bActive ? 10 : 9;
    SetActive(gachaTutorialOverlay, bActive);
    IsActiveGachaTutorial = bActive;
    if (bActive) {
        SetActive(PopupBlocker, false);
        D::POPUP_STATE(D::POPUP_GACHA_TUTORIAL);
        if (button && overlay) {
            prevGachaButtonSibilingIndex = button->transform().GetSiblingIndex();
            // One place after the overlay in sibling order, so that the button is drawn over it.
            button->transform().SetSiblingIndex(overlay->transform().GetSiblingIndex() + 1);
        }
    } else if (button) {
        button->transform().SetSiblingIndex(prevGachaButtonSibilingIndex);
    }
}

namespace {

bool OneClearEventOn() { return G::oneClearInfo.IsEventOn(); }
bool OneClearLocked() { return G::oneClearInfo.IsLocked(); }
bool OneClearAvailable() { return G::oneClearInfo.IsAvailable(); }

} // namespace

// Hides the button and shows it again only when the one-clear record is ready and its event is on.
// Then the countdown and the unlock level follow the record by subscription, and the finish event
// hides the button.
void Lobby::InitOneClear() {
    // Called again by each streak refresh in the lobby: the earlier wiring goes first.
    for (engine::Subscription& subscription : oneClearSubscriptions_) subscription.Dispose();
    oneClearSubscriptions_.clear();
    G::oneClearInfo.OnEventFinish.Remove(this, &Lobby::OnOneClearEventFinished);
    ::UIOneTryBtn* button = uiOneTryBtn.get();
    if (!button) return;
    button->gameObject()->SetActive(false);
    if (engine::Button* press = button->BtnOneClear()) {
        // 0 means no listener was added yet. Without this removal each refresh would add one more,
        // and one click would queue the popup several times.
        if (oneClearClick_ != 0) press->onClick.RemoveListener(oneClearClick_);
        oneClearClick_ = press->onClick.AddListener([] { D::Add(D::POPUP_ONE_CLEAR); });
    }
    SetOncClearButtonLock(OneClearLocked());
    engine::Ref<Lobby> self(this);
    // First ends this subscription after one ready value, so the inner ones are made once per
    // InitOneClear call.
    oneClearSubscriptions_.push_back(
        G::oneClearInfo.initalized.AsObservable()
            .Where([](const bool& ready) { return ready; })
            .First()
            .Subscribe([self](const bool&) {
                Lobby* lobby = self.get();
                ::UIOneTryBtn* view = lobby ? lobby->uiOneTryBtn.get() : nullptr;
                if (!view) return;
                const bool on = OneClearEventOn();
                view->gameObject()->SetActive(on);
                if (!on) return;
                G::oneClearInfo.OnEventFinish.Add(lobby, &Lobby::OnOneClearEventFinished);
                lobby->OnDestroyActions.push_back([self] {
                    if (Lobby* live = self.get()) G::oneClearInfo.OnEventFinish.Remove(live, &Lobby::OnOneClearEventFinished);
                });
                const engine::Ref<::UIOneTryBtn> viewRef(view);
                lobby->oneClearSubscriptions_.push_back(G::oneClearInfo.remainTime.AsObservable()
                                                            .Subscribe([viewRef](const int& seconds) {
                                                                if (::UIOneTryBtn* live = viewRef.get())
                                                                    live->SetRemainTime(seconds);
                                                            })
                                                            .AddTo(lobby));
                lobby->oneClearSubscriptions_.push_back(G::oneClearInfo.startLevel.AsObservable()
                                                            .Subscribe([viewRef](const int& level) {
                                                                if (::UIOneTryBtn* live = viewRef.get())
                                                                    live->SetUnlockLevelText(level);
                                                            })
                                                            .AddTo(lobby));
            })
            .AddTo(this));
}

void Lobby::SetOncClearButtonLock(bool bLocked) {
    ::UIOneTryBtn* button = uiOneTryBtn.get();
    if (!button) return;
    if (engine::Button* press = button->BtnOneClear()) press->interactable = !bLocked;
    button->SetActiveLockIcon(bLocked);
    button->SetActiveUnlockText(bLocked);
    button->SetActiveRemainText(!bLocked);
    button->SetHatColor(1.f, 1.f, 1.f, bLocked ? 0.5f : 1.f);
}

void Lobby::OnOneClearEventFinished() {
    if (::UIOneTryBtn* button = uiOneTryBtn.get()) button->gameObject()->SetActive(false);
}

void Lobby::CheckOneClearOneDay() {
    LocalDataManager* local = Local();
    if (!local || !OneClearAvailable() || !Reachable() || local->GetOneDayOneClearShowFlag() != 0) return;
    // The day's flag is written only after the event, network and flag tests pass, so an offline
    // start leaves the offer open for later that day.
    local->SetOneDayOneClearShowFlag();
    if (!GameUtils::IsUserReachedMaxLevel()) OfferPopup(D::POPUP_ONE_CLEAR);
}

// The button stays hidden until the notices are ready; from then on it follows noticeExist, so a
// notice that appears or ends later is handled without calling this again.
void Lobby::InitNotice() {
    SetActive(UINoticeBtn, false);
    engine::Ref<Lobby> self(this);
    G::noticeInfo.initalized.AsObservable()
        .Where([](const bool& ready) { return ready; })
        .First()
        .Subscribe([self](const bool&) {
            Lobby* lobby = self.get();
            if (!lobby) return;
            G::noticeInfo.noticeExist.AsObservable()
                .Subscribe([self](const bool& exist) {
                    if (Lobby* live = self.get()) SetActive(live->UINoticeBtn, exist);
                })
                .AddTo(lobby);
        })
        .AddTo(this);
}

void Lobby::CheckNotice() {
    if (G::noticeInfo.noticeExist.Value() && G::noticeInfo.IsForceNoticeExist()) D::Add(D::POPUP_NOTICE);
}

void Lobby::OnClickNotice() {
    if (D::POPUP_STATE() != 0) return;
    if (NoticePopup* popup = NoticePopup::Instance()) popup->ShowPopup();
}

void Lobby::CheckFanPage() {
    SetActive(fanPageButton, false);
    const LocalDataManager* local = Local();
    if (!Reachable() || !local || Level() < G::fanPageButtonLevel || local->GetFanPageClickInfo() != 0) return;
    if (FanPageUrl().empty()) return; // no fan page set up for this build
    if (FacebookManager* social = FacebookManager::Instance())
        social->FanPageAppEvent("0. Lobby Opened Like Button Actived");
    SetActive(fanPageButton, true);
}

void Lobby::InitCrossPromotion() {
    const CrossPromotionManager* promotion = CrossPromotionManager::Instance();
    // The setting, a finished load and an icon name are all needed; with one missing the button is
    // switched off, not left as the scene had it.
    if (G::isShowCrossPromotion == 1 && promotion && promotion->isCrossPromotionSuceess &&
        !promotion->CM_SmallIcon.empty()) {
        if (crossPromotionIcon) crossPromotionIcon->sprite = promotion->CM_SmallIcon;
        CheckCrossObj(true);
        return;
    }
    CheckCrossObj(false);
}

void Lobby::CheckCrossObj(bool isActive) {
    SetActive(crossPromotionButton, isActive);
    // Overrides a request to show when the network is down or the icon has no picture, so no empty
    // button appears.
    if (isActive && (!Reachable() || !crossPromotionIcon || crossPromotionIcon->sprite.empty()))
        SetActive(crossPromotionButton, false);
}

// Works only after a won level. The first request comes when the player stands exactly at
// review_first_level, which also moves the stored state on; in that later state a request needs
// review_playcount plays and review_IsReqeust still unset.
void Lobby::CheckReviewPopup() {
    if (G::NowPlayLevel == 0 || !G::NowPlayLevelSuccess) return;
    LocalDataManager* local = Local();
    if (!local) return;
    const int state = local->GetWriteReviewState();
    const int level = Level();
    const auto request = [] {
        G::review_IsReqeust = true;
        D::Add(D::POPUP_REVIEW);
    };
    if (state == GameConstant::REVIEW_STATE_NOT_REACH_LEVEL) {
        engine::Debug::Log(
            engine::Format("[PL_REVIEW] : GameLevel : {0} vs reviewFirstLevel {1}", level, G::review_first_level));
        // With review_first_level 20, level 20 asks at once; a player found at level 22 or more
        // has the state moved on by StartScene and waits for the play count instead.
        if (level == G::review_first_level) {
            local->SetWriteReviewState(GameConstant::REVIEW_STATE_NOT_WRITE_REVIEW);
            request();
        }
    } else if (state == GameConstant::REVIEW_STATE_NOT_WRITE_REVIEW) {
        engine::Debug::Log(engine::Format("[PL_REVIEW] : GameGlobalData.review_IsReqeust : {0}", G::review_IsReqeust));
        if (G::review_IsReqeust) return;
        engine::Debug::Log(engine::Format("[PL_REVIEW] : review_currentPlayCount : {0} vs review_playcount {1}",
                                          G::review_currentPlayCount, G::review_playcount));
        if (G::review_currentPlayCount >= G::review_playcount) request();
    }
}

void Lobby::ShowSendHeartPopup() {
    const FacebookManager* social = FacebookManager::Instance();
    if (social && social->isFBLogin && !G::isTreauseLevel) OfferPopup(D::POPUP_SENDLIFE);
}

void Lobby::ShowFBInducementPopup() {
    LocalDataManager* local = Local();
    const FacebookManager* social = FacebookManager::Instance();
    // All of this narrows the offer to the day's second session of a player at level 16 or above
    // who is not logged in and for whom isClickLogout is unset; the stored flag keeps it to once a
    // day.
    if (G::isTreauseLevel || !local || (social && social->isFBLogin) || G::popupSession != 2 ||
        local->GetOneDayFBData() != 0 || Level() <= 15 || G::isClickLogout)
        return;
    local->SetOneDayFBData();
    G::FBLoginAppEventString = "After_First";
    OfferPopup(D::POPUP_FACEBOOKLOGIN);
}

void Lobby::ShowFacebookLoginSuccessPopup() {
    NetworkManager* network = Net();
    if (!network || !network->isShowSuccessLogin) return;
    network->isShowSuccessLogin = false;
    if (G::isNeedShowGameLevel) {
        G::isNeedShowGameLevel = false;
        if (Level() <= G::GameMaxLevel) {
            G::NowPlayLevel = Level();
            D::Add(D::POPUP_LEVELINFO);
        }
    }
    // -1 stands for no popup. The value is reset after use, or the same popup would return after
    // the next login.
    if (G::showPopup_after_FBLogin != -1) {
        D::Add(G::showPopup_after_FBLogin);
        G::showPopup_after_FBLogin = -1;
    }
    D::Add(D::POPUP_FACEBOOKSUCCESS);
}

// Runs the three quest checks once per lobby scene; the network event and the walk in GameStart
// both lead here, and the flag lets the first one win.
void Lobby::CheckQuestPopup() {
    if (isAlreadyShowQuestPopup) return;
    isAlreadyShowQuestPopup = true;
    CheckOneDayQuestPopup();
    CheckCompleteQuestForLobby();
    CheckQuestTutorial();
}

void Lobby::CheckOneDayQuestPopup() {
    const NetworkManager* network = Net();
    const std::vector<QuestInfo_Json>* quests = network ? network->questInfoList() : nullptr;
    LocalDataManager* local = Local();
    if (!quests || !local) return;
    for (const QuestInfo_Json& quest : *quests) {
        if (quest.process_value != 0 || Level() <= 15) continue;
        const std::string& qid = quest.qid;
        if (local->GetQuestShow(qid) != 0) continue;
        local->SetQuestShow(qid);
        OfferPopup(D::POPUP_QUEST);
    }
}

void Lobby::CheckCompleteQuestForLobby() {
    const NetworkManager* network = Net();
    const std::vector<QuestInfo_Json>* quests = network ? network->questInfoList() : nullptr;
    if (!quests) return;
    const QuestExtraInfo_Json* extra = network->questExtraInfo();
    bool any = false;
    for (const QuestInfo_Json& quest : *quests) {
        // Whole-number division: 4 of 5 gives 0 and 5 of 5 gives 1, so only a finished quest
        // counts. The test for 0 comes first to avoid dividing by it.
        if (quest.q_goal_num != 0 && quest.process_value / quest.q_goal_num > 0) any = true;
        // Tested inside the loop, so an empty quest list offers nothing whatever the extra goal
        // says.
        if (extra && extra->extraGoalProcess > 2) any = true;
    }
    if (any) OfferPopup(D::POPUP_QUEST);
}

void Lobby::CheckQuestTutorial() {
    if (G::quest_min_level == G::NowPlayLevel) D::Add(D::POPUP_QUEST);
}

// Lights the quest button animation when something needs a look: a finished quest, an extra goal
// above 2, or an untouched quest not yet in showedQuestList. It is switched off first, so it goes
// dark when none of these holds.
void Lobby::Set3QuestsComplete() {
    SetActive(questButtonAni, false);
    const NetworkManager* network = Net();
    const std::vector<QuestInfo_Json>* quests = network ? network->questInfoList() : nullptr;
    if (!quests) return;
    const QuestExtraInfo_Json* extra = network->questExtraInfo();
    bool attention = extra && extra->extraGoalProcess > 2;
    for (const QuestInfo_Json& quest : *quests) {
        if (quest.process_value >= quest.q_goal_num) attention = true;
        const std::string& qid = quest.qid;
        const auto& shown = G::showedQuestList;
        if (quest.process_value == 0 && std::find(shown.begin(), shown.end(), qid) == shown.end()) attention = true;
    }
    if (attention) SetActive(questButtonAni, IsQuestActive());
}

void Lobby::ShowBunnyQuestPopup() {
    if (G::isShowBunnyQuest) return;
    // The same shift by one after a clear as in CheckTresureButton: level 6 just cleared is
    // treated like level 7.
    const int target = G::isClearLevel ? 6 : 7;
    const NetworkManager* network = Net();
    const std::vector<QuestInfo_Json>* quests = network ? network->questInfoList() : nullptr;
    if (!quests) {
        if (Level() == target)
            if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventBUNNYTUTO("NOT RECEIVE");
        return;
    }
    for (const QuestInfo_Json& quest : *quests)
        if (quest.q_goal == 52 && Level() == target) {
            G::isShowBunnyQuest = true;
            D::Add(D::POPUP_QUEST);
            return;
        }
}

void Lobby::StageProgress() {
    // Counted and discarded, as the game always did; nothing to show.
}

void Lobby::CheckClosetStatus() { SetActive(costumeNewMark, G::isNewCloseGet); }

void Lobby::CheckTresureButton() {
    const NetworkManager* network = Net();
    const UserInfo_Jons* user = User();
    const int remain = network ? network->tBoxRemainTime() : 0;
    // Without a network or player, without time left, or with game_level_tbox above 5 the button
    // goes; a level that is merely too low keeps it visible but locked.
    if (remain <= 0 || !user || user->game_level_tbox > 5) {
        SetActive(treasureButton, false);
        return;
    }
    SetActive(treasureButton, true);
    // A clear counts as one level more: with treasure_start_level 12, level 11 just cleared
    // already unlocks the button.
    SetTreasureButtonLock(Level() + (G::isClearLevel ? 1 : 0) < G::treasure_start_level);
}

void Lobby::CheckTbox() {
    // A running one-clear event takes this moment instead, so both offers do not come from the
    // same update.
    if (OneClearEventOn()) {
        CheckOneClearOneDay();
        return;
    }
    const NetworkManager* network = Net();
    const UserInfo_Jons* user = User();
    LocalDataManager* local = Local();
    if (!network || !user || !local) return;
    if (Level() + (G::isClearLevel ? 1 : 0) >= G::treasure_start_level && user->game_level_tbox <= 5 &&
        network->tBoxRemainTime() > 0 && !G::isTreasureMap && Reachable() && local->GetOneDayTreasureOpenData() == 0) {
        // Written together with the offer, once a day; being offline or on the treasure map leaves
        // it unwritten for a later update.
        local->SetOneDayTreasureOpenData();
        OfferPopup(D::POPUP_TREASUREOPEN);
    }
}

void Lobby::CheckCoinSaleForLobby() {
    // Off by default, so a missing or expired sale also hides the time; SetTopUI counts down only
    // while this object is on.
    SetActive(SaleTimeObj, false);
    const NetworkManager* network = Net();
    if (const CoinSaleInfo_Json* sale = network ? network->coinSaleInfo() : nullptr; sale && sale->remain_time > 0)
        SetActive(SaleTimeObj, true);
    if (G::isShowCoinSaleInfo) return;
    if (Level() >= G::sale_popup_enable_level - (G::isClearLevel ? 1 : 0)) {
        // Raised once the level is high enough, so a lower level leaves the question open for
        // later updates and the popup is queued here once per run.
        G::isShowCoinSaleInfo = true;
        if (D::POPUP_STATE() != D::POPUP_COINSALEINFO) D::Add(D::POPUP_COINSALEINFO);
    }
}

void Lobby::ShowStarterPackPopup() {
    // Leaves the offer to GameStart once a level has been chosen; both set their own payload
    // before asking, so the source shows in the analytics.
    if (G::NowPlayLevel != 0 || G::isTreauseLevel) return;
    if (StarterPackPopup* starterPack = StarterPackPopup::Instance())
        starterPack->setAppEventPayload(StarterPackPayload("Lobby Startup", false));
    if (NetworkManager* network = Net()) network->CheckOneDayStarterPack();
}

bool Lobby::IsAcceptedGDPR() const { return engine::Prefs::GetInt(CoppaGDPRChecker::SavePPKey, 0) == 1; }

void Lobby::SaveAceptedPP() { engine::Prefs::SetInt(CoppaGDPRChecker::SavePPKey, 1); }

// ---------------------------------------------------------------------------------------------
// view counts

void Lobby::DecreseViewCount(int popupName) {
    // Counts apply only during the session-start popups; WaitForAllPopupClose ends that phase once
    // the queue is empty.
    if (!isSessionStartPopup) return;
    const auto it = std::find_if(listPopupViewCount.list.begin(), listPopupViewCount.list.end(),
                                 [popupName](const PopupViewCount& entry) { return entry.name == popupName; });
    if (it == listPopupViewCount.list.end()) {
        engine::Debug::LogError(engine::Format("There is no PopupName {0} to decrese view count", popupName));
        return;
    }
    if (it->count <= 0) {
        engine::Debug::LogWarning(engine::Format("Popup name {0} is already viewed", popupName));
        return;
    }
    --it->count;
    if (LocalDataManager* local = Local()) local->SetPopupViewCountJson(engine::ToJson(listPopupViewCount));
}

// ---------------------------------------------------------------------------------------------
// top bar

void Lobby::SetTopUI() {
    // CURRENT_SCENE is set in Awake; once another scene has taken over, the bar is left alone.
    if (G::CURRENT_SCENE != G::LOBBY_SCENE) return;
    if (LifeManager* lives = LifeManager::Instance()) {
        const bool unlimited = lives->isFreeLife == 1;
        SetActive(infiniteLifeObj, unlimited);
        SetTextActive(textLifeCount, !unlimited);
        if (!unlimited) SetText(textLifeCount, std::to_string(lives->life));
        if (LocaleManager* locale = LocaleManager::Instance()) locale->UpdateFont(textLifeTime_FULL.get());
        // Exactly one of the two time labels is on: the countdown while lives are missing, the
        // FULL label otherwise. The text goes to the one that is on.
        const bool refilling = lives->life < lives->maxLifeCount;
        SetTextActive(textLifeTime, refilling);
        SetTextActive(textLifeTime_FULL, !refilling);
        std::string time = lives->RefreshLifeTime();
        SetText(refilling ? textLifeTime : textLifeTime_FULL, std::move(time));
        if (lives->isMedalBuff == 1) {
            SetActive(medalBuffObj, true);
            SetText(medalBufftimeText, lives->RefreshMedalTime());
        } else {
            SetActive(medalBuffObj, false);
        }
    }
    if (const UserInfo_Jons* user = User()) {
        UpdateCoinUI();
        SetText(textHonor, std::to_string(GoodsEarnManager::DisplayedMedals(user->league_honor_point)));
    }
    UpdateMessageCount();
    const NetworkManager* network = Net();
    if (engine::ActiveSelf(SaleTimeObj) && network && network->coinSaleInfo())
        RemainSaleTimeCal(network->coinSaleInfo()->remain_time);
    RemainTBoxTimeCal(network ? network->tBoxRemainTime() : 0);
}

void Lobby::UpdateCoinUI() {
    // Less the advertisement coins still in the air: the counter rises when they land.
    if (const UserInfo_Jons* user = User()) SetText(textCoin, std::to_string(AdManager::DisplayedCoins(user->coin)));
}

void Lobby::UpdateMessageCount() {
    const NetworkManager* network = Net();
    const std::vector<MessageInfo_Json>* inbox = network ? network->messageList() : nullptr;
    const FacebookManager* social = FacebookManager::Instance();
    // An inbox with rows stays unmarked without a Facebook login or while isShowMesaage is set.
    SetActive(messageCountObject, inbox && !inbox->empty() && !G::isShowMesaage && social && social->isFBLogin);
}

std::string Lobby::SaleTimeText_(int seconds) {
    const int t = std::max(0, seconds);
    // The switch to days comes at 6000 minutes: 359999 gives 99:59:59 and 360000 gives "4D
    // 04:00:00". Negative time counts as 0.
    return t < 6000 * 60 ? ShortForm(t) : LongForm(t);
}

std::string Lobby::TBoxTimeText_(int seconds) {
    const int t = std::max(0, seconds);
    // Here the switch comes after one day: 86399 gives 23:59:59 and 86400 gives "1D 00:00:00".
    return t < 1440 * 60 ? ShortForm(t) : LongForm(t);
}

void Lobby::RemainSaleTimeCal(int time) { SetText(SaleTimeText, SaleTimeText_(time)); }

void Lobby::RemainTBoxTimeCal(int time) {
    const std::string text = TBoxTimeText_(time);
    SetText(TboxTimeText, text);
    SetText(TboxUITimeText, text);
    if (TreasureOpenPopup* invitation = TreasureOpenPopup::Existing())
        if (engine::Text* shown = invitation->timeText.get()) shown->text = text;
    // Below the start level the two lobby labels are blanked again, after the invitation popup has
    // got its text, which keeps it.
    if (Level() < G::treasure_start_level) {
        SetText(TboxTimeText, "");
        SetText(TboxUITimeText, "");
    }
}

// Changes the draw order of the coin and honor canvases. 1 lowers what 0, 5 and 6 have raised, and
// 4 lowers what 3 has raised; another value changes nothing.
void Lobby::SetTopUIDepth(int idx) {
    const auto order = [](const engine::Ref<engine::Canvas>& canvas, int value) {
        if (engine::Canvas* live = canvas.get()) live->sortingOrder = value;
    };
    switch (idx) {
    case 0:
    case 5:
        order(CoinUICanvas, 12);
        order(CoinCanvas, 12);
        break;
    case 6: order(CoinCanvas, 12); break;
    case 1:
        order(CoinUICanvas, 9);
        order(CoinCanvas, 9);
        break;
    case 3: order(HonorUICanvas, 12); break;
    case 4: order(HonorUICanvas, 8); break;
    default: break;
    }
}

namespace {

const GameVariables& Tuning() {
    // Static, because a reference is returned and must stay valid when there is no
    // LocalDataManager.
    static const GameVariables defaults;
    const LocalDataManager* local = Local();
    return local ? local->var : defaults;
}

} // namespace

// The flag makes repeated calls harmless: the glow starts once and stays until HeartAlphaOutEffect
// has waited and cleared the flag. Coins and medals work the same way with their own flag, tween
// and wait.
void Lobby::HeartAlphaInEffect(float toAlpha) {
    if (showHeartAlpha) return;
    showHeartAlpha = true;
    AlphaIn(imgHeartAlpha.get(), heartAlphaTween_, toAlpha);
}

void Lobby::CoinAlphaInEffect(float toAlpha) {
    if (showCoinAlpha) return;
    showCoinAlpha = true;
    AlphaIn(imgCoinAlpha.get(), coinAlphaTween_, toAlpha);
}

void Lobby::MedalAlphaInEffect(float toAlpha) {
    if (showMedalAlpha) return;
    showMedalAlpha = true;
    AlphaIn(imgMedalAlpha.get(), medalAlphaTween_, toAlpha);
}

void Lobby::HeartAlphaOutEffect() {
    AlphaOutAfterWait(imgHeartAlpha.get(), heartAlphaTween_, heartAlphaWait_, showHeartAlpha);
}

void Lobby::CoinAlphaOutEffect() {
    AlphaOutAfterWait(imgCoinAlpha.get(), coinAlphaTween_, coinAlphaWait_, showCoinAlpha);
}

void Lobby::MedalAlphaOutEffect() {
    AlphaOutAfterWait(imgMedalAlpha.get(), medalAlphaTween_, medalAlphaWait_, showMedalAlpha);
}

engine::Tween& Lobby::TweenOf(engine::Image* image) {
    if (image == imgHeartAlpha.get()) return heartAlphaTween_;
    if (image == imgMedalAlpha.get()) return medalAlphaTween_;
    if (image == imgCoinAlpha.get()) return coinAlphaTween_;
    // Other images share one tween, so a fade on one of them stops a fade still running on
    // another.
    return otherAlphaTween_;
}

void Lobby::AlphaInEffect(engine::Image* image, float toAlpha) { AlphaIn(image, TweenOf(image), toAlpha); }

void Lobby::AlphaOutEffect(engine::Image* image) { AlphaOut(image, TweenOf(image)); }

void Lobby::AlphaIn(engine::Image* image, engine::Tween& tween, float toAlpha) {
    if (!image) return;
    // A fade-out still running would hide the glow at its end: the new fade-in replaces it.
    tween.Kill();
    // Set to clear before the object comes on, or the glow could show for a moment at its old
    // alpha.
    image->color.a = 0.f;
    image->gameObject()->SetActive(true);
    tween = engine::tween::DOFade(image, toAlpha, Tuning().EarnAlphaInTime);
}

void Lobby::AlphaOut(engine::Image* image, engine::Tween& tween) {
    if (!image) return;
    tween.Kill();
    // The completion may come after the image is destroyed, hence a reference and not the pointer.
    engine::Ref<engine::Image> glow(image);
    tween = engine::tween::DOFade(image, 0.f, Tuning().EarnAlphaOutTime).OnComplete([glow] {
        if (engine::Image* live = glow.get()) live->gameObject()->SetActive(false);
    });
}

// Waits, then fades out. tween and shown are captured by reference and used after this call
// returns, so they must be members of this lobby and not locals of the caller.
void Lobby::AlphaOutAfterWait(engine::Image* image, engine::Tween& tween, engine::RoutineHandle& wait, bool& shown) {
    // A second call during the wait starts it anew, so a run of arrivals keeps one steady glow.
    StopCoroutine(wait);
    engine::Ref<engine::Image> glow(image);
    engine::Ref<Lobby> self(this);
    wait = StartCoroutine(timer(Tuning().EarnAlphaWaitTime, [self, glow, &tween, &shown] {
        // Checked before shown is written, because that reference points into the lobby.
        Lobby* live = self.get();
        if (!live) return;
        // Cleared before the fade starts, so a fade-in asked for during the fade-out is accepted
        // and takes over the tween.
        shown = false;
        live->AlphaOut(glow.get(), tween);
    }));
}

engine::Routine Lobby::timer(float time, std::function<void()> OnFinish) {
    float elapsed = 0.f;
    for (;;) {
        // Tested before the first wait: a time of 0 or less finishes at once, without a frame
        // between.
        if (elapsed >= time) {
            if (OnFinish) OnFinish();
            co_return;
        }
        co_await engine::NextFrame{};
        elapsed += engine::Time::deltaTime();
    }
}

void Lobby::BunnyAniMation() { StartCoroutine(BunnyRoutine()); }

engine::Routine Lobby::BunnyRoutine() {
    SetActive(BunnyAniObject, true);
    co_await engine::WaitForSeconds(5.0);
    SetActive(BunnyAniObject, false);
}

// ---------------------------------------------------------------------------------------------
// network wait

void Lobby::ShowLoadingAnimation(bool show, bool useLoadingBlocker) {
    GameUtils::ShowNetworkWait(LoadingBlocker.get(), LoadingTextAni.get(), show, useLoadingBlocker);
}

// ---------------------------------------------------------------------------------------------
// timed routines

engine::Routine Lobby::StartQuit() {
    co_await engine::WaitForSeconds(3.0);
    engine::Application::Quit();
}

engine::Routine Lobby::WaitForAllPopupClose() {
    while (!D::IsEmpty()) co_await engine::NextFrame{};
    // From here on DecreseViewCount returns early, so popups opened later in the visit use up no
    // count.
    isSessionStartPopup = false;
}

engine::Routine Lobby::showAutoLevelPopup() {
    // Nothing starts it; kept for the auto level popup the options may turn on. The start-up
    // replies it would wait for are not tracked yet, so it waits the one second only.
    co_await engine::WaitForSeconds(1.0);
    if (!G::autoLevelStartPopup) co_return;
    const int level = Level();
    if (GameUtils::IsUserReachedMaxLevel() ||
        (G::autoLevelStartPopupLevel != 0 && G::autoLevelStartPopupLevel < level)) {
        G::autoLevelStartPopup = false;
        co_return;
    }
    G::NowPlayLevel = level;
    if (!D::IsContain(D::POPUP_LEVELINFO) && !G::isTreasureMap) D::Insert(0, D::POPUP_LEVELINFO);
}
