#pragma once
// Popup 31: a finished league's reward. It shows the final rank, counts the league's medals
// up, pops the rank in and shows the coin and item reward; the item is added to the owned
// count as soon as the popup opens. Claim flies the coins into the lobby's coin counter
// (the counter rises as the pieces land, at most 10 coins a piece), queues the result popup
// 32 and closes. Claiming sends nothing to the server: it only shows what the end-of-league
// reply has already granted on the server.
//
// The end-of-league reply fills userRanking, coinReward, extraRewardType, extraRewardNum and
// lastHonorPoint. The back key does nothing while it is shown.
#include <string>

#include "core/popup/PopupBase.h"
#include "engine/Renderers.h"
#include "engine/Routine.h"
#include "core/ui/UIImageTextPair.h"

class LeagueRewardPopup final : public PopupBase<LeagueRewardPopup> {
public:
    // Filled by the end-of-league reply.
    int userRanking = 0;
    int coinReward = 0;
    int extraRewardType = 0; // league reward id, 0 none
    int extraRewardNum = 0;
    int lastHonorPoint = 0;

    engine::Ref<engine::Text> honorPointText;
    engine::Ref<engine::Text> txtRank;
    engine::Ref<engine::Text> txtRankNoReward;
    std::string strID_Rank = "Popup_Description_League_Final_Rank";
    engine::Ref<engine::GameObject> rankTransform;
    engine::Ref<engine::GameObject> Reward1Obj;
    engine::Ref<engine::GameObject> Reward2Obj;
    UIImageTextPair uiSingleReward;
    UIImageTextPair uiDoubleReward_0;
    UIImageTextPair uiDoubleReward_1;
    engine::Ref<engine::GameObject> greyButton;
    engine::Ref<engine::GameObject> greenButton;
    engine::Ref<engine::GameObject> effectStartPos;
    bool isClaim = false; // Claim was pressed; cleared once the popup has closed

    static constexpr int kCoinRewardID = 9;
    static constexpr int kCoinsPerPiece = 10;

    static void BuildTemplate(engine::GameObject& root);

    void ShowPopup();
    void ClaimButton();
    void Close();

    void InitPopup();
    void SetImageText(UIImageTextPair& view, int rewardID, int amount);
    // Adds the amount to the owned count of that item; nothing without an owned-item row.
    void EarnItem(int rewardID, int amount);
    engine::Routine ShowHonorPoint();
    engine::Routine ShowIncreaseCoin(int pieces, int coins, float interval);
    void TweenComp();
    void TweenCompClose();

    // How many steps the medal count-up takes: 20 below 10, 30 below 100, else 40.
    static int HonorCountSteps(int lastHonorPoint);
    // The coin pieces that fly for a reward: one per 10 coins (rounded up), at least one.
    static int CoinPieces(int coins);

private:
    engine::RoutineHandle honorRoutine_;
    engine::RoutineHandle coinRoutine_;
};
