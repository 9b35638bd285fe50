/*
 * Shows crystal, gold and level rankings for the world and for friends, with login, permission and
 * share controls around them. OnPopupAwake fills the friends lists from memory, requests the world
 * lists when they are switched on and picks the first tab; from then on ChangeState decides which
 * panel and lists UIRanking shows. World replies arrive on their own schedule, and the loaded and
 * networking flags of each category tell ChangeState and the waiting coroutine how far it is. Taps
 * travel from UIRanking through its notify lists to the popup, which writes the state back to the
 * toggles silently.
 */
#include "social/RankingPopup.h"

#include <algorithm>
#include <string>

#include "analytics/consent/GoogleFamilyPolicyManager.h"
#include "core/GameGlobalData.h"
#include "core/NumberText.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Json.h"
#include "engine/StringFormat.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"
#include "social/SocialId.h"
#include "social/UIShareButton.h"
#include "social/ViewRankingTab.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;
using MainState = RankingPopup::MainState;
using SubState = RankingPopup::SubState;

NetworkManager* Net() { return NetworkManager::Instance(); }

bool LoggedIn() {
    const FacebookManager* social = FacebookManager::Instance();
    return social && social->isFBLogin;
}
bool FriendsPermission() {
    const FacebookManager* social = FacebookManager::Instance();
    return social && social->Permission_User_Friends;
}

// NONE is left out because it has no list of its own; CategoryOf would answer it with the level
// category.
constexpr SubState kWorldOrder[] = {SubState::CRYSTAL, SubState::GOLD, SubState::LEVEL};

} // namespace

// ---------------------------------------------------------------------------------------------
// creation

bool RankingPopup::WorldRankingOn() { return G::worldRankingActivated; }

void RankingPopup::OnPopupAwake() {
    NetworkManager::ConnectStepAside(this, GameGlobalData::LOBBY_SCENE, POPUP_DEFINE::POPUP_RANKING,
                                     &RankingPopup::OnClose);
    if (created_) return;
    created_ = true;
    LoadFriendsRankings();
    if (WorldRankingOn()) LoadWorldRankings();
    if (UIRanking* ui = uiRanking.get()) {
        ui->Initialize();
        ui->SetActiveWorldFriendsTab(WorldRankingOn());
    }
    // Comes after the loads: for the friends tab ChangeState hands the lists to the views as they
    // are, and for the world tab it reads the loaded flags that LoadWorldRank may have just reset.
    ChangeState(WorldRankingOn() ? MainState::WORLD : MainState::FRIENDS, SubState::LEVEL, false);
}

// Gathers pointers to one category's fields, so loading, waiting and showing can share one path
// for all three. The pointers lead into this popup, so the callbacks fetch a new Category from a
// checked Ref instead of keeping one until the reply. NONE falls through to the level category,
// and view is null without a UIRanking.
RankingPopup::Category RankingPopup::CategoryOf(SubState state) {
    UIRanking* ui = uiRanking.get();
    switch (state) {
    case SubState::CRYSTAL:
        return {&listWorldCrystal, &myWorldRankCrystal, &worldCrystalRankingLoaded, &networkingWorldCrystal,
                &OnWorldCrystalLoadComplete, ui ? ui->viewCrystalTab.get() : nullptr};
    case SubState::GOLD:
        return {&listWorldGold, &myWorldRankGold, &worldGoldRankingLoaded, &networkingWorldGold,
                &OnWorldGoldLoadComplete, ui ? ui->viewGoldTab.get() : nullptr};
    default:
        return {&listWorldLevel, &myWorldRankLevel, &worldLevelRankingLoaded, &networkingWorldLevel,
                &OnWorldLevelLoadComplete, ui ? ui->viewLevelTab.get() : nullptr};
    }
}

int RankingPopup::MyWorldRank(SubState state) const {
    switch (state) {
    case SubState::CRYSTAL: return myWorldRankCrystal;
    case SubState::GOLD: return myWorldRankGold;
    default: return myWorldRankLevel;
    }
}

// ---------------------------------------------------------------------------------------------
// friends lists

void RankingPopup::LoadFriendsRankings() {
    // The three lists hold the same friends and differ only in the value they are ranked by. Rank
    // 0 is filled in until UpdateRank sets the real one.
    listFriendsCrystal.clear();
    listFriendsGold.clear();
    listFriendsLevel.clear();
    NetworkManager* network = Net();
    const std::vector<UserInfo_Jons>* friends = network ? network->friendsList() : nullptr;
    if (friends)
        for (const UserInfo_Jons& f : *friends) {
            if (f.fb_uid.empty()) continue;
            listFriendsCrystal.emplace_back(f.hv_uid, f.fb_uid, f.name, 0, f.crystal_star_point, f.life_remain_time, -1);
            listFriendsGold.emplace_back(f.hv_uid, f.fb_uid, f.name, 0, f.gold_star_point, f.life_remain_time, -1);
            listFriendsLevel.emplace_back(f.hv_uid, f.fb_uid, f.name, 0, f.game_level, f.life_remain_time, -1);
        }
    for (std::vector<RankInfo>* list : {&listFriendsCrystal, &listFriendsGold, &listFriendsLevel}) {
        // Sorting has to come first: UpdateRank compares each row only with the one before it, so
        // equal values must be neighbours to share a rank.
        std::sort(list->begin(), list->end(), &RankingPopup::friendRankComparer);
        UpdateRank(*list);
    }
}

// Gives equal values the same rank and then skips as many places: values 90, 80, 80, 70 get ranks
// 1, 2, 2, 4. p counts rows, while current keeps the place where the present value began.
void RankingPopup::UpdateRank(std::vector<RankInfo>& list) {
    int previous = 2147483647;
    int current = 0;
    int p = 0;
    for (RankInfo& row : list) {
        ++p;
        if (row.value != previous) {
            previous = row.value;
            current = p;
        }
        row.rank = current;
    }
}

// ---------------------------------------------------------------------------------------------
// world lists

void RankingPopup::LoadWorldRankings() {
    if (NetworkManager::IsOffLine()) return;
    LoadWorldLevelRank();
    LoadWorldCrystalRank();
    LoadWorldGoldRank();
}

void RankingPopup::LoadWorldCrystalRank() { LoadWorldRank(SubState::CRYSTAL); }
void RankingPopup::LoadWorldGoldRank() { LoadWorldRank(SubState::GOLD); }
void RankingPopup::LoadWorldLevelRank() { LoadWorldRank(SubState::LEVEL); }

// Starts one request. A category is in one of three states: networking while the reply is out,
// loaded once its list is ready, and neither after a failure or before the first request. The
// waiting coroutine depends on this, so each reply path here clears networking.
void RankingPopup::LoadWorldRank(SubState state) {
    NetworkManager* network = Net();
    if (!network) return;
    Category category = CategoryOf(state);
    *category.loaded = false;
    *category.networking = true;
    const engine::Ref<RankingPopup> self(this);
    auto onSuccess = [self, state](const std::string& rawData, const std::string&, int myRank) {
        RankingPopup* popup = self.get();
        if (!popup) return;
        // Looked up when the reply arrives. The player's rank is stored at once and so is kept
        // even if the list below cannot be read.
        Category c = popup->CategoryOf(state);
        *c.myRank = myRank;
        engine::JsonResult<engine::Json> json = engine::ParseJson(rawData);
        if (!json.ok() || !json.value().is_object() || !popup->ParsingWorldData(json.value(), *c.list, state)) {
            engine::Debug::LogWarning("[Ranking] a world list could not be read");
            *c.networking = false;
            return;
        }
        if (state == SubState::LEVEL) SortWorldLevelWithChampRank(*c.list);
        *c.loaded = true;
        *c.networking = false;
        if (*c.onLoaded) {
            // Called through a copy, because the callback set by ChangeState empties the stored
            // function while it runs, which would destroy the lambda and its captures in mid-call.
            std::function<void()> callback = *c.onLoaded;
            callback();
        }
    };
    auto onFail = [self, state] {
        if (RankingPopup* popup = self.get()) *popup->CategoryOf(state).networking = false;
    };
    switch (state) {
    case SubState::CRYSTAL: network->GetWorldRankByCrystalTrophy(onSuccess, onFail); break;
    case SubState::GOLD: network->GetWorldRankByGoldTrophy(onSuccess, onFail); break;
    default: network->GetWorldRankByLevel(onSuccess, onFail); break;
    }
}

bool RankingPopup::ParsingWorldData(const engine::Json& json, std::vector<RankInfo>& list, SubState rankType,
                                    const std::string&) {
    list.clear();
    NetworkManager* network = Net();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    const std::string me = user ? user->hv_uid : std::string();
    bool found = false;
    int k = 0;
    // Each key holds three parts split by '|' and each value is a string of digits. As the first
    // entry, key "7|55|abc" with value "120" becomes hv_uid 7, fb_uid 55 (if it passes the id
    // check below), name abc, rank 1 and value 120.
    for (const auto& [key, value] : json.items()) {
        const int position = k++;
        const std::vector<std::string_view> parts = NumberText::Split(key, '|');
        // A key of another shape drops only its own row; if the second entry is dropped, the third
        // still gets rank 3.
        if (parts.size() != 3) continue;   // its position still counts
        const std::optional<int> number =
            value.is_string() ? NumberText::ParseInt(value.get<std::string>(), NumberText::kDigitsOnly) : std::nullopt;
        // A value that is not a string of digits rejects the whole reply: rows read so far are
        // thrown away and the caller leaves the category unloaded.
        if (!number) {
            list.clear();
            return false;
        }
        RankInfo row{std::string(parts[0]), std::string(parts[1]), std::string(parts[2]), position + 1, *number, 0, -1};
        // The row's server id becomes nothing else; its social id becomes a portrait key only
        // when it is a plain id, so a malformed one keeps the default picture.
        if (!row.fb_uid.empty() && !SocialId::IsSafe(row.fb_uid)) row.fb_uid.clear();
        if (!me.empty() && row.hv_uid == me) found = true;
        list.push_back(std::move(row));
    }
    // A known player missing from the reply is added at the end with rank 0, using the values held
    // locally, so the list contains the player's row either way. For the level list the later sort
    // then moves that row to its place.
    if (!found && user) {
        int value = 0;
        switch (rankType) {
        case SubState::CRYSTAL: value = user->crystal_star_point; break;
        case SubState::GOLD: value = user->gold_star_point; break;
        case SubState::LEVEL: value = user->game_level; break;
        default: break;
        }
        list.emplace_back(user->hv_uid, user->fb_uid, user->name, 0, value, 0, -1);
    }
    return true;
}

// Highest value first, and champPoint decides between equal values: level 50 with 3 points stands
// above level 50 with 1, and both stand below level 51. Rows equal in both have no guaranteed
// order, since std::sort is not stable.
void RankingPopup::SortWorldLevelWithChampRank(std::vector<RankInfo>& list) {
    std::sort(list.begin(), list.end(), [](const RankInfo& a, const RankInfo& b) {
        if (a.value != b.value) return a.value > b.value;
        return a.champPoint > b.champPoint;
    });
}

bool RankingPopup::IsWorldRankingLoaded() const {
    return worldCrystalRankingLoaded && worldGoldRankingLoaded && worldLevelRankingLoaded;
}

// ---------------------------------------------------------------------------------------------
// state

void RankingPopup::OnUIMainToggleChange(int newState) {
    if (newState == UIRanking::WORLD) ChangeState(MainState::WORLD, currentSubState, false);
    else if (newState == UIRanking::FRIENDS) ChangeState(MainState::FRIENDS, currentSubState, false);
}

void RankingPopup::OnUISubToggleChange(int newState) {
    if (newState == UIRanking::CRYSTAL) ChangeState(currentMainState, SubState::CRYSTAL, false);
    else if (newState == UIRanking::GOLD) ChangeState(currentMainState, SubState::GOLD, false);
    else if (newState == UIRanking::LEVEL) ChangeState(currentMainState, SubState::LEVEL, false);
}

// Works in two steps. A new main tab, or forceUpdate, redraws the panels and refills the three
// views; after that a new sub tab, or forceUpdate, swaps the visible one. Friends without login or
// permission get a panel in the first step and leave before the second, so currentSubState still
// holds the category to come back to.
void RankingPopup::ChangeState(MainState newMainState, SubState newSubState, bool forceUpdate) {
    UIRanking* ui = uiRanking.get();
    const bool loggedIn = LoggedIn();
    const bool permission = FriendsPermission();
    // NONE equals none of the three, so passing it hides all the views behind a guest or
    // permission panel.
    const auto showTabs = [ui](SubState state) {
        if (!ui) return;
        ui->SetActiveCrystalToggle(state == SubState::CRYSTAL);
        ui->SetActiveGoldToggle(state == SubState::GOLD);
        ui->SetActiveLevelToggle(state == SubState::LEVEL);
    };

    bool refresh = forceUpdate;
    if (newMainState != currentMainState) {
        currentMainState = newMainState;
        if (ui) {
            ui->SetActiveWorldToggle(newMainState == MainState::WORLD);
            ui->SetActiveFriendsToggle(newMainState == MainState::FRIENDS);
            ui->SetMainToggleOn(newMainState == MainState::WORLD ? UIRanking::WORLD : UIRanking::FRIENDS);
        }
        refresh = true;
    }
    if (refresh) {
        if (ui) {
            // The world tab needs neither login nor permission and always lands in the last
            // branch. For friends, a missing permission is asked for only once logged in; logged
            // out, the guest panel comes instead.
            if (currentMainState == MainState::FRIENDS && loggedIn && !permission) {
                ui->SetActiveGuest(false);
                ui->SetActivePermission(true);
                showTabs(SubState::NONE);
            } else if (currentMainState == MainState::FRIENDS && !loggedIn) {
                ui->SetActiveGuest(true);
                ui->SetActivePermission(false);
                showTabs(SubState::NONE);
            } else {
                ui->SetActiveGuest(false);
                ui->SetActivePermission(false);
                showTabs(currentSubState);
            }
        }
        if (currentMainState == MainState::FRIENDS) {
            // World and friends share the same three views. A world reply that came in now would
            // draw over the friends lists, so its callbacks are dropped; the reply still fills its
            // list and sets loaded, and the next switch to the world tab shows it at once.
            OnWorldCrystalLoadComplete = nullptr;
            OnWorldGoldLoadComplete = nullptr;
            OnWorldLevelLoadComplete = nullptr;
            if (permission && ui) {
                if (ViewRankingTab* tab = ui->viewCrystalTab.get()) tab->Initialize(listFriendsCrystal, SubState::CRYSTAL);
                if (ViewRankingTab* tab = ui->viewGoldTab.get()) tab->Initialize(listFriendsGold, SubState::GOLD);
                if (ViewRankingTab* tab = ui->viewLevelTab.get()) tab->Initialize(listFriendsLevel, SubState::LEVEL);
            }
        } else if (currentMainState == MainState::WORLD) {
            for (SubState state : kWorldOrder) {
                Category c = CategoryOf(state);
                // A list already in is shown straight away; otherwise the view is left until
                // LoadWorldRank runs the callback stored here after a successful reply.
                if (*c.loaded) {
                    if (c.view) c.view->Initialize(*c.list, state);
                    continue;
                }
                const engine::Ref<RankingPopup> self(this);
                *c.onLoaded = [self, state] {
                    RankingPopup* popup = self.get();
                    if (!popup) return;
                    Category loaded = popup->CategoryOf(state);
                    // Replaces the positions taken from the reply with ranks shared by equal
                    // values. This works on the popup's own list, so later refreshes show the same
                    // ranks.
                    UpdateRank(*loaded.list);
                    if (loaded.view) loaded.view->Initialize(*loaded.list, state);
                    *loaded.onLoaded = nullptr;
                };
            }
        }
    }
    if (!forceUpdate && newSubState == currentSubState) return;
    if (currentMainState == MainState::FRIENDS && (!loggedIn || !permission)) return;
    currentSubState = newSubState;
    if (ui) ui->SetActiveGuest(false);
    showTabs(newSubState);
    // The toggles follow what is shown, so a tap on the tab that looks off always reaches us.
    if (ui) ui->SetSubToggleOn(static_cast<UIRanking::eSubToggle>(static_cast<int>(currentSubState)));
}

// ---------------------------------------------------------------------------------------------
// opening and closing

void RankingPopup::ShowPopup() {
    if (isTween) return;
    // OnTweenCloseComplete clears the toggle handlers, so each opening hooks them up again before
    // the popup is shown.
    InitPopup();
    if (!BeginShow(D::POPUP_RANKING, PopupBlocker::Lobby, &RankingPopup::OnTweenShowComplete)) return;
    if (FacebookManager* social = FacebookManager::Instance())
        social->HardwareShareAppEvent(LoggedIn() ? "0-6. Ranking Popup Opened_Aleady loged in"
                                                 : "0-5. Ranking Popup Opened_Not loged in");
}

void RankingPopup::InitPopup() {
    if (UIRanking* ui = uiRanking.get()) {
        const engine::Ref<RankingPopup> self(this);
        // Cleared before adding, so a second InitPopup does not leave two handlers that answer one
        // tap twice.
        ui->notifyMainToggleOn.clear();
        ui->notifySubToggleOn.clear();
        ui->notifyMainToggleOn.push_back([self](UIRanking::eMainToggle t) {
            if (RankingPopup* popup = self.get()) popup->OnUIMainToggleChange(t);
        });
        ui->notifySubToggleOn.push_back([self](UIRanking::eSubToggle t) {
            if (RankingPopup* popup = self.get()) popup->OnUISubToggleChange(t);
        });
    }
    // Logged out, the login button can be pressed only when the age check passes; logged in, it is
    // left as it was.
    if (!LoggedIn())
        if (engine::Button* button = FBButton.get()) button->interactable = GoogleFamilyPolicyManager::IsOver13Age();
}

// Runs when the show tween has ended. If a world list is missing it puts up the loading animation
// and starts the wait; success takes the animation down, failure also closes the popup and queues
// the connection popup. A wait already running is not started again.
void RankingPopup::OnTweenShowComplete() {
    // The world lists are waited for at every opening, with the world tab switched on or not.
    if (!IsWorldRankingLoaded() && !waitHandle_) {
        if (NetworkManager* network = Net()) network->ShowLoadingAnimation(true, true);
        const engine::Ref<RankingPopup> self(this);
        waitHandle_ = StartCoroutine(waitForWorldRankingLoaded(
            [self] {
                RankingPopup* popup = self.get();
                if (!popup) return;
                // An empty handle tells OnTweenCloseComplete that there is no wait left to stop,
                // and lets the next opening start a new one.
                popup->waitHandle_ = {};
                if (NetworkManager* network = Net()) network->ShowLoadingAnimation(false, false);
            },
            [self] {
                RankingPopup* popup = self.get();
                if (!popup) return;
                popup->waitHandle_ = {};
                if (NetworkManager* network = Net()) network->ShowLoadingAnimation(false, false);
                // All three are reset, even those that did load, so the wait at the next opening
                // is free to request each of them again.
                for (SubState state : kWorldOrder) {
                    Category c = popup->CategoryOf(state);
                    *c.loaded = false;
                    *c.networking = false;
                }
                popup->OnClose();
                D::Add(D::POPUP_CONNECTION);
            }));
    }
    // OnClose does nothing while this is true. The wait started above passes at least one frame
    // before it can fail, so this line has run by the time its failure path calls OnClose.
    isTween = false;
}

engine::Routine RankingPopup::waitForWorldRankingLoaded(std::function<void()> OnSuccessed,
                                                        std::function<void()> OnFailed) {
    // Asks only for lists that are neither loaded nor on their way, for instance after a failed
    // request; a request from OnPopupAwake that is still out is not sent twice.
    for (SubState state : kWorldOrder) {
        Category c = CategoryOf(state);
        if (!*c.loaded && !*c.networking) LoadWorldRank(state);
    }
    while (!IsWorldRankingLoaded()) {
        co_await engine::NextFrame{};
        bool failed = NetworkManager::IsOffLine();
        // Neither loaded nor networking means that a reply came back bad or the request could not
        // be made. One such list ends the wait, even if the other two are in.
        for (SubState state : kWorldOrder) {
            Category c = CategoryOf(state);
            if (!*c.loaded && !*c.networking) failed = true;
        }
        if (failed) {
            OnFailed();
            co_return;
        }
    }
    OnSuccessed();
}

void RankingPopup::OnClose() {
    if (isTween) return;
    BeginClose(&RankingPopup::OnTweenCloseComplete);
}

void RankingPopup::OnTweenCloseComplete() {
    if (waitHandle_) {
        // Closed (the back key) while the world lists were still coming: the wait and its circle go too.
        StopCoroutine(waitHandle_);
        waitHandle_ = {};
        if (NetworkManager* network = Net()) network->ShowLoadingAnimation(false, false);
    }
    if (UIRanking* ui = uiRanking.get()) {
        ui->notifyMainToggleOn.clear();
        ui->notifySubToggleOn.clear();
    }
    FinishClose();
    HideBlockerWhenQueueEmpty(PopupBlocker::Lobby);
}

// The way out when login cannot go on: offline at the tap, or a login that ended without being
// logged in.
void RankingPopup::CloseAndRequeue() {
    OnClose();
    D::Add(D::POPUP_RANKING);
    D::Add(D::POPUP_CONNECTION);
}

// ---------------------------------------------------------------------------------------------
// login, sharing, lives

void RankingPopup::OnFBLoginButton() {
    AudioManager::PlayEffect(SoundCommon::BUTTON_CLICK, false);
    if (NetworkManager::IsOffLine()) {
        CloseAndRequeue();
        return;
    }
    FacebookManager* social = FacebookManager::Instance();
    if (!social) return;
    social->SendAppEventFBLOGIN("Ranking", true);
    const engine::Ref<RankingPopup> self(this);
    social->CallFBLogin([self] {
        if (RankingPopup* popup = self.get()) popup->OnFBLoginFinished();
    });
}

// Permission is asked for by running the same login call again, so both buttons end in
// OnFBLoginFinished.
void RankingPopup::OnPermissionOkClick() {
    if (NetworkManager::IsOffLine()) {
        CloseAndRequeue();
        return;
    }
    FacebookManager* social = FacebookManager::Instance();
    if (!social) return;
    const engine::Ref<RankingPopup> self(this);
    social->CallFBLogin([self] {
        if (RankingPopup* popup = self.get()) popup->OnFBLoginFinished();
    });
}

// On success the popup is neither closed nor redrawn here; its id is left in
// showPopup_after_FBLogin. Any other outcome closes it and queues it again with the connection
// popup.
void RankingPopup::OnFBLoginFinished() {
    if (LoggedIn()) {
        G::showPopup_after_FBLogin = D::POPUP_RANKING;
        return;
    }
    CloseAndRequeue();
}

void RankingPopup::OnAfterSharingAction(int result) {
    engine::Debug::Log(engine::Format("호출 결과 : {0}", result));
    // 4 and 5 are SharingResult's SuccessWithReward and NotwrkNotReachable, passed as numbers by
    // the share action set in BuildTemplate; other results do not close the popup.
    if (result == 4 || result == 5) OnClose();
}

// Each friends list has its own copy of the friend, so the sent time is written to all three
// before the views refresh the button for that id. An id absent from the lists changes no row.
void RankingPopup::OnSendLifeSuccess(const std::string& hv_uid, int) {
    for (std::vector<RankInfo>* list : {&listFriendsCrystal, &listFriendsGold, &listFriendsLevel}) {
        const auto row = std::find_if(list->begin(), list->end(), [&](const RankInfo& r) { return r.hv_uid == hv_uid; });
        if (row != list->end()) row->life_remain_time = kLifeSentTime;
    }
    if (UIRanking* ui = uiRanking.get())
        for (ViewRankingTab* tab : {ui->viewCrystalTab.get(), ui->viewGoldTab.get(), ui->viewLevelTab.get()})
            if (tab) tab->UpdateLifeButton(hv_uid);
}

// ---------------------------------------------------------------------------------------------
// UIRanking

void UIRanking::Initialize() {
    // A second run would add the listeners again, and one tap would then be reported twice.
    if (initialized) return;
    initialized = true;
    if (engine::Toggle* t = toggleWorld.get()) t->SetIsOnWithoutNotify(true);
    if (engine::Toggle* t = toggleFriends.get()) t->SetIsOnWithoutNotify(false);
    if (engine::Toggle* t = toggleCrystal.get()) t->SetIsOnWithoutNotify(true);
    if (engine::Toggle* t = toggleGold.get()) t->SetIsOnWithoutNotify(false);
    if (engine::Toggle* t = toggleLevel.get()) t->SetIsOnWithoutNotify(false);
    for (ViewRankingTab* tab : {viewCrystalTab.get(), viewGoldTab.get(), viewLevelTab.get()})
        if (tab) tab->InitPosition();
    const engine::Ref<UIRanking> self(this);
    const auto onMain = [self](engine::Toggle* toggle, eMainToggle value) {
        if (!toggle) return;
        toggle->onValueChanged.AddListener([self, value](bool on) {
            // A switch can raise two events, off for the old toggle and on for the new one. Only
            // the on event is passed, so a switch is handled once.
            if (UIRanking* ui = self.get(); ui && on) ui->OnMainToggleValueChanged(value);
        });
    };
    const auto onSub = [self](engine::Toggle* toggle, eSubToggle value) {
        if (!toggle) return;
        toggle->onValueChanged.AddListener([self, value](bool on) {
            if (UIRanking* ui = self.get(); ui && on) ui->OnSubToggleValueChanged(value);
        });
    };
    onMain(toggleWorld.get(), WORLD);
    onMain(toggleFriends.get(), FRIENDS);
    onSub(toggleCrystal.get(), CRYSTAL);
    onSub(toggleGold.get(), GOLD);
    onSub(toggleLevel.get(), LEVEL);
}

void UIRanking::SetActiveWorldFriendsTab(bool value) { engine::SetActive(goWorldFriendsTab, value); }

void UIRanking::OnMainToggleValueChanged(eMainToggle newToggle) {
    AudioManager::PlayEffect(SoundCommon::BUTTON_CLICK, false);
    const auto handlers = notifyMainToggleOn;   // a handler may change the list
    for (const auto& handler : handlers)
        if (handler) handler(newToggle);
}

void UIRanking::OnSubToggleValueChanged(eSubToggle newToggle) {
    AudioManager::PlayEffect(SoundCommon::BUTTON_CLICK, false);
    const auto handlers = notifySubToggleOn;
    for (const auto& handler : handlers)
        if (handler) handler(newToggle);
}

void UIRanking::SetActiveWorldToggle(bool value) {
    engine::SetActive(goWorldOn, value);
    engine::SetActive(goWorldOff, !value);
}
void UIRanking::SetActiveFriendsToggle(bool value) {
    engine::SetActive(goFriendsOn, value);
    engine::SetActive(goFriendsOff, !value);
}
// Besides the tab's look this also shows or hides its list, so ChangeState moves both with one
// call; the world and friends toggles have no view of their own.
void UIRanking::SetActiveCrystalToggle(bool value) {
    engine::SetActive(goCrystalOn, value);
    engine::SetActive(goCrystalOff, !value);
    if (ViewRankingTab* tab = viewCrystalTab.get()) tab->gameObject()->SetActive(value);
}
void UIRanking::SetActiveGoldToggle(bool value) {
    engine::SetActive(goGoldOn, value);
    engine::SetActive(goGoldOff, !value);
    if (ViewRankingTab* tab = viewGoldTab.get()) tab->gameObject()->SetActive(value);
}
void UIRanking::SetActiveLevelToggle(bool value) {
    engine::SetActive(goLevelOn, value);
    engine::SetActive(goLevelOff, !value);
    if (ViewRankingTab* tab = viewLevelTab.get()) tab->gameObject()->SetActive(value);
}
void UIRanking::SetActiveGuest(bool value) { engine::SetActive(goGuest, value); }
void UIRanking::SetActivePermission(bool value) { engine::SetActive(goPermission, value); }

// Set without notifying: ChangeState calls this, and a notification would lead straight back into
// it.
void UIRanking::SetMainToggleOn(eMainToggle newState) {
    if (engine::Toggle* t = toggleWorld.get()) t->SetIsOnWithoutNotify(newState == WORLD);
    if (engine::Toggle* t = toggleFriends.get()) t->SetIsOnWithoutNotify(newState == FRIENDS);
}
void UIRanking::SetSubToggleOn(eSubToggle newState) {
    if (engine::Toggle* t = toggleCrystal.get()) t->SetIsOnWithoutNotify(newState == CRYSTAL);
    if (engine::Toggle* t = toggleGold.get()) t->SetIsOnWithoutNotify(newState == GOLD);
    if (engine::Toggle* t = toggleLevel.get()) t->SetIsOnWithoutNotify(newState == LEVEL);
}

void UIRanking::OnCloseClick() {
    if (RankingPopup* popup = RankingPopup::Instance()) popup->OnClose();
}

// ---------------------------------------------------------------------------------------------
// layout

namespace {

engine::GameObject* PictureOf(engine::GameObject& parent, std::string name, std::string sprite,
                              engine::Vector2 position, engine::Vector2 size) {
    return PopupLayout::AddImage(parent, std::move(name), std::move(sprite), position, size)->gameObject();
}

// A tab toggle with its on- and off-looks and a label; the toggle belongs to `group`.
engine::Toggle* AddTab(engine::GameObject& parent, std::string name, std::string labelKey, engine::Vector2 position,
                       engine::Vector2 size, engine::ToggleGroup* group, engine::Ref<engine::GameObject>& on,
                       engine::Ref<engine::GameObject>& off) {
    engine::GameObject* object = PopupLayout::Place(parent, std::move(name), position, size);
    auto* hit = object->AddComponent<engine::Image>();
    hit->sprite = "ranking_tab_off";
    // The hit picture itself is drawn fully transparent; what the player sees are the Off and On
    // children below, which UIRanking's SetActive methods swap.
    hit->color.a = 0.f;
    auto* toggle = object->AddComponent<engine::Toggle>();
    toggle->targetGraphic = hit;
    toggle->group = group;
    off = PictureOf(*object, "Off", "ranking_tab_off", {0.f, 0.f}, size);
    on = PictureOf(*object, "On", "ranking_tab_on", {0.f, 0.f}, size);
    engine::Text* label = PopupLayout::AddLocaleText(*object, "Label", std::move(labelKey), {0.f, 0.f},
                                                     {size.x - 16.f, size.y - 8.f}, 28);
    label->raycastTarget = false;
    return toggle;
}

constexpr float kListWidth = 600.f;
constexpr float kListHeight = 640.f;
// AddTabView adds 60 to this, so the list is centred at 0 and reaches down to -320; the rank bar
// is centred at 0 - 320 - 60 = -380.
constexpr float kListY = -60.f;

ViewRankingTab* AddTabView(engine::GameObject& body, std::string name, RankingPopup& popup) {
    engine::GameObject* object = PopupLayout::Place(body, std::move(name), {0.f, 0.f}, {kListWidth, kListHeight + 120.f});
    auto* tab = object->AddComponent<ViewRankingTab>();
    tab->owner = &popup;
    DynamicScrollRectVertical* list = PopupLayout::AddVerticalList(
        *object, "ScrollView", {0.f, kListY + 60.f}, {kListWidth + 20.f, kListHeight}, kListWidth, "league_list_bg");
    tab->dynamicScrollRect = list;
    tab->viewContent = list->content;
    // The rank bar, under the list.
    engine::GameObject* bar = PopupLayout::Place(*object, "MyBottomRankingInfo", {0.f, kListY + 60.f - kListHeight / 2.f - 60.f},
                                                 {kListWidth, tab->ItemSize});
    ViewRankingTab::BuildRow(*bar);
    tab->MyBottomRankingInfo = bar->GetComponent<ItemsAllRanking>();
    bar->SetActive(false);
    return tab;
}

} // namespace

void RankingPopup::BuildTemplate(engine::GameObject& root) {
    ViewRankingTab::RegisterRowTemplate();
    auto* popup = root.AddComponent<RankingPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {680.f, 1140.f});
    engine::GameObject& body = *frame.MainBG;
    auto* ui = body.AddComponent<UIRanking>();
    popup->uiRanking = ui;

    PopupLayout::AddLocaleText(body, "Title", std::string(strID_Title), {0.f, 520.f}, {440.f, 70.f}, 44);
    frame.tween->CloseButton =
        PopupLayout::AddButton(body, "CloseButton", "btn_close", {300.f, 520.f}, {80.f, 80.f}, *ui, &UIRanking::OnCloseClick)
            ->gameObject();
    UIShareButton* share = UIShareButton::Build(body, {0.f, -505.f}, {260.f, 80.f});
    // The action may outlive the popup, so it goes through a Ref; the result is passed as its
    // number.
    share->SetAfterSharingAction([ref = engine::Ref<RankingPopup>(popup)](SharingResult result) {
        if (RankingPopup* live = ref.get()) live->OnAfterSharingAction(static_cast<int>(result));
    });
    popup->shareButtonScript = share;

    engine::GameObject* mainBar = PopupLayout::Place(body, "WorldFriendsTab", {0.f, 430.f}, {600.f, 80.f});
    ui->goWorldFriendsTab = mainBar;
    // Main and sub tabs get a group each, so picking a category does not switch off World or
    // Friends.
    auto* mainGroup = mainBar->AddComponent<engine::ToggleGroup>();
    ui->toggleWorld = AddTab(*mainBar, "WorldToggle", "Popup_Button_Ranking_World", {-150.f, 0.f}, {290.f, 76.f},
                             mainGroup, ui->goWorldOn, ui->goWorldOff);
    ui->toggleFriends = AddTab(*mainBar, "FriendsToggle", "Popup_Button_Ranking_Friends", {150.f, 0.f}, {290.f, 76.f},
                               mainGroup, ui->goFriendsOn, ui->goFriendsOff);

    engine::GameObject* subBar = PopupLayout::Place(body, "SubTab", {0.f, 345.f}, {600.f, 70.f});
    auto* subGroup = subBar->AddComponent<engine::ToggleGroup>();
    ui->toggleCrystal = AddTab(*subBar, "CrystalToggle", "Popup_Button_Ranking_Crystal", {-200.f, 0.f}, {192.f, 64.f},
                               subGroup, ui->goCrystalOn, ui->goCrystalOff);
    ui->toggleGold = AddTab(*subBar, "GoldToggle", "Popup_Button_Ranking_Gold", {0.f, 0.f}, {192.f, 64.f}, subGroup,
                            ui->goGoldOn, ui->goGoldOff);
    ui->toggleLevel = AddTab(*subBar, "LevelToggle", "Popup_Button_Ranking_Level", {200.f, 0.f}, {192.f, 64.f},
                             subGroup, ui->goLevelOn, ui->goLevelOff);

    // The three views lie in the same place and serve world and friends alike; UIRanking's toggle
    // methods show one at a time.
    ui->viewCrystalTab = AddTabView(body, "CrystalTab", *popup);
    ui->viewGoldTab = AddTabView(body, "GoldTab", *popup);
    ui->viewLevelTab = AddTabView(body, "LevelTab", *popup);

    // The guest's login panel and the friends-permission panel.
    engine::GameObject* guest = PictureOf(body, "GuestPanel", "league_list_bg", {0.f, -60.f}, {600.f, 500.f});
    PopupLayout::AddLocaleText(*guest, "Message", "Popup_Description_Ranking_Login", {0.f, 80.f}, {540.f, 200.f}, 32);
    engine::Button* login = PopupLayout::AddButton(*guest, "FBButton", "btn_login", {0.f, -120.f}, {340.f, 96.f},
                                                   *popup, &RankingPopup::OnFBLoginButton);
    PopupLayout::AddLocaleText(*login->gameObject(), "Label", "Popup_Button_Ranking_Login", {0.f, 0.f}, {300.f, 80.f}, 30);
    popup->FBButton = login;
    ui->goGuest = guest;
    // Both panels start hidden; ChangeState brings up the one that fits the login and permission.
    guest->SetActive(false);

    engine::GameObject* permission = PictureOf(body, "PermissionPanel", "league_list_bg", {0.f, -60.f}, {600.f, 500.f});
    PopupLayout::AddLocaleText(*permission, "Message", "Popup_Description_Ranking_Permission", {0.f, 80.f},
                               {540.f, 200.f}, 32);
    PopupLayout::AddOKButton(*permission, {0.f, -120.f}, {240.f, 90.f}, *popup, &RankingPopup::OnPermissionOkClick);
    ui->goPermission = permission;
    permission->SetActive(false);
}
