#include "events/LeagueInformPopup.h"

#include "analytics/events/AppEventInfo.h"
#include "analytics/events/InitialLaunchFunnelManager.h"
#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "core/popup/PopupSceneRegistry.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "events/LeagueRankingPopup.h"
#include "lobby/Lobby.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

constexpr int kModes = 6;
constexpr int kStates[kModes] = {D::POPUP_LEAGUESTARTINFORM,
                                 D::POPUP_LEAGUEREWARDINFORM,
                                 D::POPUP_LEAGUETIERSTEPINFORM,
                                 D::POPUP_LEAGUEREJOIN,
                                 D::POPUP_LEAGUEREWARDINFROM_NONBEGINNER,
                                 D::POPUP_LEAGUETIERSTEPINFORM_NONBEGINNER};
constexpr int kPages = 3;
constexpr int kStartPart = 2;  // children of page 0
constexpr int kRejoinPart = 3;

constexpr std::string_view kBeginnerStartStep = "21-0. Level 18 : League_Beginner_Start";

// An explanation page lies over the ranking: nothing may replace it.
bool OverRanking() {
    const int state = D::POPUP_STATE();
    return state == D::POPUP_LEAGUEREWARDINFROM_NONBEGINNER || state == D::POPUP_LEAGUETIERSTEPINFORM_NONBEGINNER;
}

void SetActive(engine::GameObject* object, bool active) {
    if (object && object->activeSelf() != active) object->SetActive(active);
}

engine::GameObject* LobbyBlocker() {
    if (G::CURRENT_SCENE != G::LOBBY_SCENE) return nullptr;
    return PopupSceneRegistry::PopupBlocker(G::LOBBY_SCENE);
}

void SetTopUIDepth(int depth) {
    if (Lobby* lobby = Lobby::Existing()) lobby->SetTopUIDepth(depth);
}

NetworkManager* Net() { return NetworkManager::Instance(); }

int LevelReached() {
    const NetworkManager* network = Net();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    return user ? user->game_level : 0;
}

engine::GameObject* Page(engine::GameObject& parent, std::string name, std::string titleKey, std::string textKey) {
    engine::GameObject* page = PopupLayout::Place(parent, std::move(name), {0.f, 0.f}, {600.f, 720.f});
    PopupLayout::AddLocaleText(*page, "Title", std::move(titleKey), {0.f, 300.f}, {520.f, 70.f}, 44);
    PopupLayout::AddLocaleText(*page, "Description", std::move(textKey), {0.f, 90.f}, {540.f, 300.f}, 30);
    return page;
}

} // namespace

int LeagueInformPopup::StateOfMode(int mode) { return mode >= 0 && mode < kModes ? kStates[mode] : 0; }

int LeagueInformPopup::ModeOfPopup(int popupID) {
    for (int mode = 0; mode < kModes; ++mode)
        if (kStates[mode] == popupID) return mode;
    return -1;
}

void LeagueInformPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<LeagueInformPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {640.f, 760.f});
    engine::GameObject& body = *frame.MainBG;
    popup->MainBG = frame.MainBG;

    // Page 0: the start page (part 2) and the rejoin page (part 3) share the title and picture.
    engine::GameObject* start = Page(body, "Page0", "Popup_Title_League_Inform", "Popup_Description_League_Inform");
    engine::GameObject* startPart = PopupLayout::Place(*start, "StartPart", {0.f, -230.f}, {560.f, 180.f});
    PopupLayout::AddLocaleText(*startPart, "Text", "Popup_Description_League_Beginner_Start", {0.f, 50.f},
                               {540.f, 70.f}, 28);
    engine::Button* startNext = PopupLayout::AddButton(*startPart, "NextButton", "btn_next", {-130.f, -40.f},
                                                       {220.f, 84.f}, *popup, &LeagueInformPopup::OnNext);
    PopupLayout::AddLocaleText(*startNext->gameObject(), "Label", "Popup_Button_League_Next", {0.f, 0.f},
                               {200.f, 70.f});
    engine::Button* startJoin = PopupLayout::AddButton(*startPart, "JoinButton", "btn_play", {130.f, -40.f},
                                                       {220.f, 84.f}, *popup, &LeagueInformPopup::OnJoin);
    PopupLayout::AddLocaleText(*startJoin->gameObject(), "Label", "Popup_Button_League_Join", {0.f, 0.f},
                               {200.f, 70.f});
    engine::GameObject* rejoinPart = PopupLayout::Place(*start, "RejoinPart", {0.f, -230.f}, {560.f, 180.f});
    PopupLayout::AddLocaleText(*rejoinPart, "Text", "Popup_Description_League_Rejoin", {0.f, 50.f}, {540.f, 70.f},
                               28);
    engine::Button* rejoin = PopupLayout::AddButton(*rejoinPart, "JoinButton", "btn_play", {0.f, -40.f},
                                                    {260.f, 84.f}, *popup, &LeagueInformPopup::OnJoin);
    PopupLayout::AddLocaleText(*rejoin->gameObject(), "Label", "Popup_Button_League_Join", {0.f, 0.f},
                               {240.f, 70.f});
    // Pages 1 and 2: the explanations, with Next (the Beginner's first run) or OK (over the ranking).
    Page(body, "Page1", "Popup_Title_League_Reward_Inform", "Popup_Description_League_Reward_Inform");
    engine::GameObject* tiers =
        Page(body, "Page2", "Popup_Title_League_Tier_Inform", "Popup_Description_League_Tier_Inform");
    for (int tier = 1; tier <= 4; ++tier) {
        engine::GameObject* badge = PopupLayout::Place(*tiers, "Tier" + std::to_string(tier),
                                                       {-210.f + 140.f * static_cast<float>(tier - 1), -130.f},
                                                       {110.f, 110.f});
        auto* image = badge->AddComponent<engine::Image>();
        image->sprite = "lobby_league_tier_" + std::to_string(tier);
        image->raycastTarget = false;
    }
    engine::Button* next = PopupLayout::AddButton(body, "NextButton", "btn_next", {0.f, -300.f}, {240.f, 90.f},
                                                  *popup, &LeagueInformPopup::OnNext);
    PopupLayout::AddLocaleText(*next->gameObject(), "Label", "Popup_Button_League_Next", {0.f, 0.f}, {220.f, 70.f});
    popup->LeagueInfoButton[0] = next->gameObject();
    popup->LeagueInfoButton[1] =
        PopupLayout::AddOKButton(body, {0.f, -300.f}, {240.f, 90.f}, *popup, &LeagueInformPopup::OKButton)
            ->gameObject();
}

// ---------------------------------------------------------------------------------------------
// opening

void LeagueInformPopup::ShowPopup(int newMode) {
    // 1.
    if (isTween || OverRanking()) return;
    if (newMode < 0 || newMode >= kModes) {
        engine::Debug::LogWarning("[LEAGUE] : the league inform popup has no mode " + std::to_string(newMode));
        return;
    }
    mode = newMode;
    // 2. The start and rejoin pages ask whether the player may join (and join at once when so).
    if (mode == 0 || mode == 3) {
        SetTopUIDepth(1);
        if (NetworkManager* network = Net()) network->CheckLeagueJoinable();
    }
    // 3.
    D::POPUP_STATE(StateOfMode(mode));
    SetActive(LobbyBlocker(), mode != 1);
    // 4.
    InitPopup(mode);
    // 5.
    if (mode == 0 || mode == 3)
        if (FacebookManager* social = FacebookManager::Instance()) social->SendAppeventLeagueFinished();
    AppEventInfo::leagueFinished().Reset();
    // 6.
    isTween = true;
    if (engine::GameObject* on = Switch.get()) on->SetActive(true);
    engine::Ref<LeagueInformPopup> self(this);
    const auto opened = [self] {
        if (LeagueInformPopup* live = self.get()) live->TweenComp();
    };
    if (PopupTween* tween = popupTween.get())
        tween->ShowPopup(opened);
    else
        opened();
    gameObject()->transform().SetAsLastSibling();
}

void LeagueInformPopup::InitPopup(int shown) {
    engine::GameObject* body = MainBG.get();
    if (!body) return;
    const int page = shown == 0 || shown == 3 ? 0 : (shown >= 4 ? shown - 3 : shown);
    for (int i = 0; i < kPages && i < body->childCount(); ++i) SetActive(body->GetChild(i), i == page);
    if (page == 0) {
        if (engine::GameObject* first = body->GetChild(0)) {
            if (first->childCount() > kRejoinPart) {
                SetActive(first->GetChild(kStartPart), shown == 0);
                SetActive(first->GetChild(kRejoinPart), shown == 3);
            }
        }
        SetActive(LeagueInfoButton[0].get(), false);
        SetActive(LeagueInfoButton[1].get(), false);
        return;
    }
    SetActive(LeagueInfoButton[0].get(), shown == 1 || shown == 2);
    SetActive(LeagueInfoButton[1].get(), shown == 4 || shown == 5);
}

void LeagueInformPopup::TweenComp() { isTween = false; }

// ---------------------------------------------------------------------------------------------
// buttons

bool LeagueInformPopup::LeaveWhenOffline() {
    if (!NetworkManager::IsOffLine()) return false;
    if (NetworkManager* network = Net()) network->showLeagueIcon = false;
    if (Lobby* lobby = Lobby::Existing()) SetActive(lobby->leagueButton.get(), false);
    Close();
    D::Add(D::POPUP_CONNECTION);
    return true;
}

void LeagueInformPopup::NextButton(int shown) {
    if (isTween || LeaveWhenOffline()) return;
    if (shown == 0) {
        if (LevelReached() <= 18) InitialLaunchFunnelManager::SendAppEvent(kBeginnerStartStep);
        D::AddFirst(D::POPUP_LEAGUEREWARDINFORM);
    } else if (shown == 1) {
        D::AddFirst(D::POPUP_LEAGUETIERSTEPINFORM);
    }
    Close();
}

void LeagueInformPopup::JoinButton(int shown) {
    if (isTween || LeaveWhenOffline()) return;
    if (shown == 0) {
        D::AddFirst(D::POPUP_LEAGUERANKING);
        G::isLeagueNetworking = true;
        if (NetworkManager* network = Net()) network->RequestLeagueRank();
        Close();
    } else if (shown == 3) {
        if (rejoinWaitStateflag) return; // the wait already runs
        if (NetworkManager* network = Net()) {
            network->ShowLoadingAnimation(true, true);
            // The check sent on opening failed: ask again, or the join could never come.
            if (network->leagueJoinRequestFailed) network->CheckLeagueJoinable();
        }
        StopCoroutine(joinWait_);
        joinWait_ = StartCoroutine(JoinWait());
    }
}

engine::Routine LeagueInformPopup::JoinWait() {
    // 1.
    rejoinWaitStateflag = true;
    co_await engine::WaitForSeconds(0.1);
    // 2. The join, the server's "no league", or a failed check or join ends the wait.
    bool failed = false;
    while (true) {
        NetworkManager* network = Net();
        if (G::leagueJoinComplete) {
            G::leagueJoinComplete = false;
            break;
        }
        if (network && network->noLeague) {
            network->ShowLoadingAnimation(false, false);
            break;
        }
        if (!network || network->leagueJoinRequestFailed) {
            failed = true;
            break;
        }
        co_await engine::WaitForSeconds(0.1);
    }
    // 3.
    rejoinWaitStateflag = false;
    NetworkManager* network = Net();
    if (failed) {
        // The popup stays: Join may be pressed again once the network is back.
        engine::Debug::LogWarning("[LEAGUE] : the league check or join failed; the rejoin wait ends");
        if (network) network->ShowLoadingAnimation(false, false);
        co_return;
    }
    if (network && network->noLeague) co_return; // the popup stays open
    if (network) network->ShowLoadingAnimation(false, false);
    G::isLeagueNetworking = true;
    if (!G::isCheckQuestPopup) {
        G::isCheckQuestPopup = true;
        if (Lobby* lobby = Lobby::Existing()) lobby->CheckQuestPopup();
    }
    D::AddFirst(D::POPUP_LEAGUERANKING);
    Close();
    if (network) network->RequestLeagueRank();
}

void LeagueInformPopup::OKButton() {
    if (isTween) return;
    BeginClose(&LeagueInformPopup::TweenCompReturn);
}

void LeagueInformPopup::TweenCompReturn() {
    // Back to the ranking beneath, its blocker behind the popups again.
    D::POPUP_STATE(D::POPUP_LEAGUERANKING);
    isTween = false;
    if (engine::GameObject* blocker = LobbyBlocker()) blocker->transform().SetAsFirstSibling();
    SetActive(Switch.get(), false);
}

void LeagueInformPopup::QuestionMarkButton(int shown) {
    if (isTween || OverRanking()) return;
    // The ranking's rows not built yet refuse too.
    const auto rankings = engine::FindObjectsOfType<LeagueRankingPopup>();
    const engine::GameObject* content = rankings.empty() ? nullptr : rankings.front()->ScrollViewContent.get();
    if (!content || !content->activeInHierarchy()) return;
    const NetworkManager* network = Net();
    if (network && network->isNetWorking) return; // the rows are still on their way
    if (shown == 5)
        D::Add(D::POPUP_LEAGUETIERSTEPINFORM_NONBEGINNER);
    else if (shown == 4)
        D::Add(D::POPUP_LEAGUEREWARDINFROM_NONBEGINNER);
}

void LeagueInformPopup::Close() {
    if (isTween) return;
    BeginClose(&LeagueInformPopup::TweenCompClose);
}

void LeagueInformPopup::TweenCompClose() {
    FinishClose();
    SetTopUIDepth(1);
    HideBlockerWhenQueueEmpty(PopupBlocker::Lobby);
}
