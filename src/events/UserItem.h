#pragma once
// One row of the league ranking (popup 27): rank and the medal of the first three, name,
// photo, medals, the promotion or demotion arrow of the rank and the reward it would earn.
// The player's row has its own frame, the medal-buff mark and the name "You" while the
// player has no social picture. Rows are recycled by the ranking's list: binding resets
// everything a row shows.
#include <array>
#include <string>

#include "core/records/UserInfo.h"
#include "core/ui/UIImageTextPair.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Renderers.h"

class UserItem : public engine::Component {
public:
    // A range of final ranks and where it moves (a league_result value).
    struct ResultClass {
        int resultType = 0;
        int resultTop = 0;
        int resultBottom = 0;
    };

    UserInfo userInfo;       // the member row bound
    std::string uidString;   // social id whose picture the row shows
    engine::Ref<engine::GameObject> NormalFrame;
    engine::Ref<engine::GameObject> YellowFrame;   // the player's
    engine::Ref<engine::GameObject> Gold;
    engine::Ref<engine::GameObject> Silver;
    engine::Ref<engine::GameObject> Bronze;
    engine::Ref<engine::GameObject> Advanced;
    engine::Ref<engine::GameObject> Demoted;
    engine::Ref<engine::GameObject> ItemBuff;
    engine::Ref<engine::Image> ImageProfile;
    engine::Ref<engine::Text> nameText;
    engine::Ref<engine::Text> rankText;
    engine::Ref<engine::Text> honorPointText;
    std::array<UIImageTextPair, 2> listRewardUI;

    // Binds member row `u`. The player's own row also writes the user record's name, rank
    // and medals, so the lobby's badge follows the rows shown.
    void SetItem(UserInfo& u);
    void ShowArrowAdvancedOrDemoted();
    void ShowRewardNumPerRank();
    void SetRewardUI(int index, int rewardId, int amount);
    void InitRankBoard();
    // The name of built-in rival -n for n = 1 to 9, else empty.
    static std::string DummyFriendsNaming(int n);
    // The portrait request's answer.
    void SetPhoto(const std::string& texture);

    // The row's member is the player.
    bool IsPlayer() const;
};
