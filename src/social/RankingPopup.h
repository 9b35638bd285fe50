#pragma once
// Popup 12 (lobby only): the player against the world and against friends. Two main tabs,
// world and friends, each with three lists: crystal trophies, gold trophies and level
// reached. The world lists are the server's top 100 per category ("get_world_rank") with the
// player's row appended when absent; the friends lists are built here from the friends list
// and ranked 1, 2, 2, 4. Without the server option "world_ranking_activated" the popup shows
// the friends lists alone and waits for no world list. A guest sees a login panel on the
// friends tab, a player without the friends permission a permission panel.
#include <functional>
#include <string>
#include <vector>

#include "core/popup/PopupBase.h"
#include "engine/Json.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/UIControls.h"

class ViewRankingTab;
class UIShareButton;

class RankingPopup final : public PopupBase<RankingPopup> {
public:
    // One row of any ranking list.
    struct RankInfo {
        std::string hv_uid;
        std::string fb_uid;     // may be empty
        std::string fname;      // name shown
        int value = 0;          // crystal trophies, gold trophies or level reached
        int life_remain_time = 0;   // friends: 0 when a life may be sent; 0 in world rows
        int rank = 0;
        int champPoint = -1;    // -1: none

        RankInfo() = default;
        RankInfo(std::string hv_uid_, std::string fb_uid_, std::string fname_, int rank_, int value_,
                 int life_remain_time_, int champPoint_)
            : hv_uid(std::move(hv_uid_)), fb_uid(std::move(fb_uid_)), fname(std::move(fname_)), value(value_),
              life_remain_time(life_remain_time_), rank(rank_), champPoint(champPoint_) {}
    };
    enum class MainState { NONE = -1, WORLD = 0, FRIENDS = 1 };
    enum class SubState { NONE = -1, CRYSTAL = 0, GOLD = 1, LEVEL = 2, GUEST = 3 };

    static constexpr std::string_view strID_Title = "Popup_Title_Ranking";
    // Set on a friend's rows after a life was sent from here; nothing counts it down.
    static constexpr int kLifeSentTime = 12000;

    std::vector<RankInfo> listWorldCrystal, listWorldGold, listWorldLevel;
    std::vector<RankInfo> listFriendsCrystal, listFriendsGold, listFriendsLevel;
    int myWorldRankCrystal = -1, myWorldRankGold = -1, myWorldRankLevel = -1;
    bool worldCrystalRankingLoaded = false, worldGoldRankingLoaded = false, worldLevelRankingLoaded = false;
    bool networkingWorldCrystal = false, networkingWorldGold = false, networkingWorldLevel = false;
    std::function<void()> OnWorldCrystalLoadComplete, OnWorldGoldLoadComplete, OnWorldLevelLoadComplete;
    MainState currentMainState = MainState::NONE;
    SubState currentSubState = SubState::NONE;

    engine::Ref<class UIRanking> uiRanking;
    engine::Ref<engine::Button> FBButton;       // the guest panel's login button
    engine::Ref<UIShareButton> shareButtonScript;

    static void BuildTemplate(engine::GameObject& root);

    // Opens 12; ignored while animating.
    void ShowPopup();
    void InitPopup();
    void OnTweenShowComplete();
    bool IsWorldRankingLoaded() const;
    bool IsWaitingForWorldRanking() const { return static_cast<bool>(waitHandle_); }
    engine::Routine waitForWorldRankingLoaded(std::function<void()> OnSuccessed, std::function<void()> OnFailed);
    // Ignored while animating.
    void OnClose();
    void OnTweenCloseComplete();

    void OnUIMainToggleChange(int newState);   // a UIRanking::eMainToggle
    void OnUISubToggleChange(int newState);    // a UIRanking::eSubToggle
    void ChangeState(MainState newMainState, SubState newSubState, bool forceUpdate);

    void LoadFriendsRankings();
    void LoadWorldRankings();
    void LoadWorldCrystalRank();
    void LoadWorldGoldRank();
    void LoadWorldLevelRank();
    // Builds one world list from the top-100 object; false (the list emptied) when a member's
    // value is not a string holding a decimal integer.
    bool ParsingWorldData(const engine::Json& json, std::vector<RankInfo>& list, SubState rankType,
                          const std::string& jsonChamp = {});
    static void SortWorldLevelWithChampRank(std::vector<RankInfo>& list);
    // Competition ranks in list order: values 30, 20, 20, 10 get 1, 2, 2, 4.
    static void UpdateRank(std::vector<RankInfo>& list);
    static bool friendRankComparer(const RankInfo& x, const RankInfo& y) { return x.value > y.value; }

    // A friend row's life went out: the friend's rows in the three friends lists are served.
    void OnSendLifeSuccess(const std::string& hv_uid, int time);
    void OnFBLoginButton();
    void OnPermissionOkClick();
    void OnFBLoginFinished();
    void OnAfterSharingAction(int result);   // a SharingResult

    // The player's world rank for a category, as the server reported it.
    int MyWorldRank(SubState state) const;

protected:
    void OnPopupAwake() override;

private:
    struct Category {
        std::vector<RankInfo>* list;
        int* myRank;
        bool* loaded;
        bool* networking;
        std::function<void()>* onLoaded;
        ViewRankingTab* view;
    };
    Category CategoryOf(SubState state);
    void LoadWorldRank(SubState state);
    static bool WorldRankingOn();
    bool Closable() const { return !isTween; }
    // Closes and queues itself again behind the connection popup.
    void CloseAndRequeue();

    engine::RoutineHandle waitHandle_;
    bool created_ = false;
};

// The tab bar, the toggles and the panels of popup 12.
class UIRanking : public engine::Component {
public:
    enum eMainToggle { NONE = -1, WORLD = 0, FRIENDS = 1, Club = 2 };
    enum eSubToggle { SUB_NONE = -1, CRYSTAL = 0, GOLD = 1, LEVEL = 2 };

    engine::Ref<engine::GameObject> goWorldFriendsTab;
    engine::Ref<engine::Toggle> toggleWorld, toggleFriends, toggleCrystal, toggleGold, toggleLevel;
    engine::Ref<engine::GameObject> goWorldOn, goWorldOff, goFriendsOn, goFriendsOff;
    engine::Ref<engine::GameObject> goCrystalOn, goCrystalOff, goGoldOn, goGoldOff, goLevelOn, goLevelOff;
    engine::Ref<ViewRankingTab> viewCrystalTab, viewGoldTab, viewLevelTab;
    engine::Ref<engine::GameObject> goGuest, goPermission;

    std::vector<std::function<void(eMainToggle)>> notifyMainToggleOn;
    std::vector<std::function<void(eSubToggle)>> notifySubToggleOn;
    bool initialized = false;

    void Initialize();
    void SetActiveWorldFriendsTab(bool value);
    void OnMainToggleValueChanged(eMainToggle newToggle);
    void OnSubToggleValueChanged(eSubToggle newToggle);
    void SetActiveWorldToggle(bool value);
    void SetActiveFriendsToggle(bool value);
    void SetActiveCrystalToggle(bool value);
    void SetActiveGoldToggle(bool value);
    void SetActiveLevelToggle(bool value);
    void SetActiveGuest(bool value);
    void SetActivePermission(bool value);
    void SetMainToggleOn(eMainToggle newState);
    void SetSubToggleOn(eSubToggle newState);
    void OnCloseClick();
};
