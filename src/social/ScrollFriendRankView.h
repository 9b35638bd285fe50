#pragma once
// The friend score strip of the pre-level, clear and fail popups: a level's friend scores
// best first (the level ranking cache), each row with a medal or rank badge, a portrait, a
// name, a league star and the score, and one button under the list that logs the player in
// or invites friends.
//
// The button is pressed through OnPressButton: logged in it is ListFBButton's (the invite
// picker), logged out the strip's own (the invite-friends popup with its share and login).
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/records/LevelRankingRecords.h"
#include "core/ui/DynamicScrollRect.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Renderers.h"
#include "engine/UIControls.h"

// One row of the strip.
class ListItemsFriendRank final : public engine::Component {
public:
    static constexpr const char* kTemplate = "ListItemsFriendRank";
    // The photo key of the player's row when no social-network photo is to be shown: the
    // default portrait, without a file or a request.
    static constexpr const char* kPlayerPhotoKey = "Mirel";

    engine::Ref<engine::Image> ImageProfile;
    engine::Ref<engine::Text> TextUserName;
    engine::Ref<engine::Text> TextScore;
    std::array<engine::Ref<engine::GameObject>, 3> ObjsRankMetal;       // medals of ranks 1..3
    std::array<engine::Ref<engine::GameObject>, 3> ObjsRankMetalText;   // their numbers
    std::array<engine::Ref<engine::GameObject>, 4> leagueRankStar;      // league types 1..4
    engine::Ref<engine::GameObject> ObjUserOtherRank;                   // the badge from rank 4
    engine::Ref<engine::GameObject> ObjUserOtherRankText;
    engine::Ref<engine::Text> TextUserOtherRank;
    engine::Ref<engine::Image> UserFrameImage;
    engine::Ref<engine::GameObject> iconCrystal;
    std::string uidString;

    void SetItem(int rank, const std::string& fb_uid, const std::string& name, int score, int starPoint, bool isUser);
    // The portrait's answer: shown, and kept for the run under the row's photo key.
    void SetPhoto(const std::string& texture);
    void FindImageDummyFriendsProfile(const std::string&) {}

    static void RegisterTemplate();
};

// The invite handler of the strip's button.
class ListFBButton final : public engine::Component {
public:
    void OnPressLevelInfoButton();
};

class ScrollFriendRankView final : public engine::Component, public IEventDynamicScrollRect {
public:
    static constexpr const char* strID_Invite = "Popup_Button_Invite_Friends";
    static constexpr const char* strID_Login = "Popup_Button_FBLogin";
    static constexpr const char* strID_InviteTitle = "Popup_Title_Message_Box_Invite_Friends_Api_Script";
    static constexpr const char* strID_InviteMessage = "Popup_Description_Message_Box_Invite_Friends_Api_Script";

    std::string rowTemplate{ListItemsFriendRank::kTemplate};
    engine::Ref<engine::Button> FBButton;
    engine::Ref<DynamicScrollRectVertical> dynamicScrollRect;
    engine::Ref<engine::GameObject> content;
    float ItemSize = 92.f;
    float ItemSpacing = 6.f;
    engine::Ref<engine::Text> fbString;
    engine::Ref<engine::GameObject> loginImg;
    engine::Ref<engine::GameObject> InviteImg;
    engine::Ref<engine::GameObject> IconLoading;
    engine::Ref<ListFBButton> listFBButton;
    std::optional<std::vector<GameRank_Json>> listItem;   // absent while loading
    std::vector<engine::Ref<engine::GameObject>> rows;

    // Clears the strip and loads the level's list from the ranking cache.
    void SetLevel(int level);
    // The popup has closed: the cache's pending answer no longer reaches this strip.
    void OnClose();
    void RemoveItemList();
    // The cache's answer: one row per entry, best first. Nothing for no list.
    void onGetFriendListComplete(const std::vector<GameRank_Json>* friendList);
    // Every entry has its own row: the list never asks for another.
    engine::GameObject* GetReplaceObject(engine::GameObject*, int) override { return nullptr; }
    // The strip's own handler of the button: the invite-friends popup or the network's chooser.
    void OnPressLevelInfoButton();
    // The button: ListFBButton's handler while logged in, the strip's own while logged out.
    void OnPressButton();

    // Builds a strip under `parent` (the three popups' templates call it).
    static ScrollFriendRankView* Build(engine::GameObject& parent, engine::Vector2 position, engine::Vector2 size);
};
