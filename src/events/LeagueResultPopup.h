#pragma once
// Popup 32: the finished league's result. It tells the player whether they move up, stay or
// move down and into which tier, plays the result's sound, shows the result's effect for
// the finished tier, records the finished league for the "LEAGUE_FINISHED_M" report and sends
// the result event. OK queues the rejoin inform 33 (offline: the connection popup instead).
//
// The end-of-league reply fills curreuntTier, nextTier, upOrDown, at_level, league_day_spent
// and the earned reward. The back key does nothing while it is shown.
#include <string>
#include <string_view>

#include "core/popup/PopupBase.h"
#include "engine/Renderers.h"

class LeagueResultPopup final : public PopupBase<LeagueResultPopup> {
public:
    engine::Ref<engine::Text> informText;
    engine::Ref<engine::GameObject> popupTransform; // parent of the result effect

    // Filled by the end-of-league reply.
    int curreuntTier = -1;
    int nextTier = -1;
    int upOrDown = 0; // 1 up, 0 stay, -1 down
    int at_level = 0;
    int league_day_spent = 0;
    int earnedCoinCount = 0;
    int earnedItemID = 0;
    int earnedItemCount = 0;

    engine::Ref<engine::GameObject> spawn; // the result effect while it is out

    static constexpr std::string_view kEffectPool = "PoolManager_Stage";

    static void BuildTemplate(engine::GameObject& root);
    // The result effects ("FX_RankUpBronze", ...), one per result and tier, in their pool.
    static void RegisterEffectTemplates();

    void ShowPopup();
    void OKButton();
    void Close();

    void InitPopup();
    // The reward popup's final rank in the lobby; 0 elsewhere.
    int GetLeagueRank() const;
    // The device's count of this result between these two tiers, after adding 1 to it.
    int GetRankUpCount() const;
    int GetRankStayCount() const;
    int GetRankDownCount() const;
    void RankUpAppEvent();
    void RankStayAppEvent();
    void RankDownAppEvent();
    std::string GetRewardType() const;
    std::string GetRewardTypeSpecific() const;
    std::string GetRewardItemSpecific() const;
    void SpawnDirection();
    void TweenComp();
    void TweenCompClose();

    // The effect's name for a result and the finished tier; empty for a result outside -1..1.
    static std::string EffectName(int upOrDown, int tier);
};
