#pragma once
// Popup 27: the running league. The tier strip with the player's tier lit and the tiers not
// yet reached dimmed, the time left (an in-progress frame in the Beginner league), the medal
// buff's timer, and one row per member: rank, medal of the first three, name, photo, medals,
// promotion or demotion arrow and the reward the rank would earn. The rows sit in a recycling
// list of at most eleven objects; a copy of the player's row is pinned to the top or bottom
// edge while the real row is scrolled out of view.
//
// RiseRankCheck moves the player up the rows held once the player has earned medals, so the
// lobby's rank badge follows without a new request.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/popup/PopupBase.h"
#include "core/ui/DynamicScrollRect.h"
#include "engine/Object.h"
#include "engine/Renderers.h"
#include "engine/Routine.h"

class UserItem;

class LeagueRankingPopup final : public PopupBase<LeagueRankingPopup>, public IEventDynamicScrollRect {
public:
    // The row template the list copies.
    static constexpr std::string_view kRowTemplate = "LeagueRankingUserItem";
    static constexpr int kMaxRowObjects = 11;
    static constexpr std::string_view strID_Title = "Popup_Title_League_Ranking";
    static constexpr std::string_view strID_LeftTime = "Popup_Description_League_Time_Left";
    static constexpr std::string_view strID_InProgress = "Popup_Description_League_In_Progress";

    std::string userItem{kRowTemplate};
    engine::Ref<engine::GameObject> UserRank;   // the pinned copy of the player's row
    engine::Ref<UserItem> highLightObj;         // its row view
    float userRankPosition_x = 0.f;             // the pinned copy's designed local position
    float userRankPosition_y = 0.f;
    engine::Ref<engine::GameObject> ScrollViewContent;
    engine::Ref<DynamicScrollRectVertical> dynamicScrollRect;
    float ItemHeightSize = 88.4f;
    float ItemHeightSpacing = 5.f;
    std::vector<engine::Ref<engine::GameObject>> listObj;
    std::array<engine::Ref<engine::GameObject>, 5> tierHighLight;   // tiers 0 to 4
    // Three pictures per tier group; the third is the one dimmed.
    std::array<engine::Ref<engine::Image>, 3> bronzeTierImage;
    std::array<engine::Ref<engine::Image>, 3> silverTierImage;
    std::array<engine::Ref<engine::Image>, 3> goldTierImage;
    std::array<engine::Ref<engine::Image>, 3> SaphireTierImage;
    // Tier labels: a text with an outline.
    engine::Ref<engine::GameObject> bronzeText;
    engine::Ref<engine::GameObject> silverText;
    engine::Ref<engine::GameObject> goldText;
    engine::Ref<engine::GameObject> SaphireText;
    engine::Ref<engine::GameObject> leagueTypeContent;   // the tier strip
    engine::Ref<engine::GameObject> leftTimeframe;
    engine::Ref<engine::GameObject> leftTimeText;
    engine::Ref<engine::Text> LeagueLeftTimeText;
    engine::Ref<engine::GameObject> inProgressFrame;     // the Beginner league's, instead of the countdown
    engine::Ref<engine::GameObject> MedalBuffObject;
    engine::Ref<engine::Text> BuffTimeText;

    int rank = 0;                 // the player's rank when the rows were filled
    float height = 93.4f;         // row pitch of the pinned-row test
    int showingItemCount = 7;     // rows visible at once
    int topBottomFlagNum = 6;     // how far from either end the player's rank must lie
    bool top = false;             // the pinned copy may show at the top
    bool bottom = false;          // ... at the bottom
    float bottomValue = 0.f;      // scroll position of the list's end
    bool topPosition = false;     // where the pinned copy was placed last
    bool bottomPosition = false;
    bool riseHighlight = false;   // set off by the lobby's league button; nothing reads it

    static void BuildTemplate(engine::GameObject& root);
    // The row template, in the template registry.
    static void RegisterRowTemplate();
    // The stock portraits and the reward pictures, when the scene has not set them.
    static void EnsureLeagueImages();

    // Opens 27 (its dispatch). Refused while no league request runs and no rows are held.
    void ShowPopup();
    // Fills the popup from the rows held; closes it when there are none.
    void MemberSpawn();
    // Ignored while animating or while an inform page (34, 35) lies over the ranking.
    void Close();
    // Dims the tier groups above the highest tier the player has reached.
    void CheckMyMaxLeague();
    // Places the pinned copy; the lobby calls it every frame while 27 is on screen.
    void UserRankHighlight();
    // Moves the player's row up past members with no more medals than the player (ties go
    // to the player), renumbers the rows and stores the player's new rank.
    static void RiseRankCheck();
    // The question-mark buttons: modes 4 and 5.
    void InfoButton(int mode);

    engine::GameObject* GetReplaceObject(engine::GameObject* replaceObj, int index) override;

    void InitPopup();
    void LoadLeagueMemberList();
    void InitHighlightData();
    static void AlphaValueSetting(const std::array<engine::Ref<engine::Image>, 3>& images,
                                  const engine::Ref<engine::GameObject>& label, bool dim);
    engine::Routine ReserveMemberSpawn();
    void RemainLeagueTimeCal(int seconds);
    void TweenComp();
    void TweenCompClose();

protected:
    void OnPopupAwake() override;
    void Update() override;

private:
    engine::RoutineHandle reserveSpawn_;
    bool closeWhenOpened_ = false;   // the fill found no rows while the open animation ran
};
