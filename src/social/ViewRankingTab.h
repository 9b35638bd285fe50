#pragma once
// One tab of the ranking popup: a recycling list (at most ten row objects) of one ranking
// list, and a rank bar, a copy of the player's row pinned under the list that shows while the
// player's row is out of view. One row class shows world and friend rows; a friend row sends
// a life ("social_life") and then shows a served mark. World rows carry no send button.
#include <array>
#include <string>
#include <vector>

#include "core/ui/DynamicScrollRect.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Renderers.h"
#include "social/RankingPopup.h"

class ItemsAllRanking : public engine::Component {
public:
    engine::Ref<engine::GameObject> frameWorld, frameFriends;
    engine::Ref<engine::Text> txtName_world, txtLevel_world, txtTrophy_world, txtChamp_world, txtChampLevel_world;
    engine::Ref<engine::GameObject> worldTrophy, worldLevel, worldIconGold, worldIconCrystal, worldChampLeague;
    engine::Ref<engine::Text> txtName_friends, txtLevel_friends, txtTrophy_friends;
    engine::Ref<engine::GameObject> friendsTrophy, friendsLevel, friendsIconGold, friendsIconCrystal;
    engine::Ref<engine::Text> TextRankNo;
    engine::Ref<engine::Image> imageProfile;
    engine::Ref<engine::GameObject> buttonSend;
    engine::Color playerNameColor{0.55f, 0.13f, 0.05f, 1.f}; // dark red-brown: reads on the gold own-row frame
    engine::Color othersNameColor{0.17f, 0.23f, 0.4f, 1.f};
    std::array<engine::Ref<engine::GameObject>, 3> ObjsMedalIcons;
    std::array<engine::Ref<engine::GameObject>, 4> ObjLeagueIcons;
    engine::Ref<engine::GameObject> CheckObj;   // the served mark
    engine::Ref<engine::Image> userFrameImage;
    int ranking = 0;
    std::string hv_uid, fb_uid;
    bool sendPending = false;   // a life is on its way; the button is off meanwhile

    // Guest display name; {0} is the row's hv_uid.
    static constexpr std::string_view kGuestName = "Tessik {0}";

    void SetItem(RankingPopup::MainState mainState, RankingPopup::SubState subState, int rank,
                 const std::string& _fbUID, const std::string& name, int point, int sendAble,
                 const std::string& _hvUID, int champPoint);
    void CheckCorrectPhoto(const std::string& reqFB_UID);
    void SetPhoto(const std::string& texture);
    void OnPressSendLifeButton();
    void SuccessSendLife();
    void SetLifeSended();

private:
    bool IsPlayer() const;
    bool world_ = false;
};

class ViewRankingTab : public engine::Component, public IEventDynamicScrollRect {
public:
    static constexpr std::string_view kRowTemplate = "ItemsAllRanking";
    static constexpr int kMaxRowObjects = 10;

    std::vector<RankingPopup::RankInfo>* rankingList = nullptr;   // the popup's list itself
    RankingPopup::SubState viewState = RankingPopup::SubState::NONE;
    std::vector<engine::Ref<engine::GameObject>> listObj;
    engine::Ref<ItemsAllRanking> myItemInScrollView;
    int myRanking = 1;
    float showMyRankOffset = 229.f;

    std::string rowTemplate{kRowTemplate};
    engine::Ref<DynamicScrollRect> dynamicScrollRect;
    float ItemSize = 100.f;
    float ItemSpacing = 6.f;
    engine::Ref<ItemsAllRanking> MyBottomRankingInfo;
    engine::Ref<engine::GameObject> viewContent;
    engine::Ref<RankingPopup> owner;   // the popup whose main state and server ranks the tab reads

    static void RegisterRowTemplate();
    static void BuildRow(engine::GameObject& root);

    void InitPosition();
    void Initialize(std::vector<RankingPopup::RankInfo>& list, RankingPopup::SubState state);
    void UpdateList();
    void UpdateLifeButton(const std::string& hv_uid);
    engine::GameObject* GetReplaceObject(engine::GameObject* replaceObj, int index) override;

    void Update() override;

private:
    void Fill(ItemsAllRanking& item, const RankingPopup::RankInfo& row) const;
};
