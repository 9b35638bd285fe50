#pragma once
// The rules behind two extras of the pre-level popup, readable on their own: the start-booster
// and play-button lessons of the early levels (the server's tutorial rows at location 2), and
// the worn costume's effect that a player with a complete costume claims from the popup.
// LevelInfoPopup shows what they decide.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/CostumeRecords.h"
#include "core/records/TutorialRecords.h"

class LevelInfoTutorial {
public:
    static constexpr int kPopupLocation = 2;      // the rows of the pre-level popup
    static constexpr int kDefaultCostume = 30;    // the mascot's own costume: no effect
    static constexpr int kNoCostumeRecord = 9999; // the charge time before any costume record

    // The lesson of this opening: the last row at location 2 for the level reached, only when
    // the popup shows that very level; none otherwise.
    static std::optional<TutorialInfo_Json> FindRow(const std::vector<TutorialInfo_Json>& rows, int levelReached,
                                                    int nowPlayLevel);
    // The step number of a funnel text: the level plus 3, two digits at least.
    static std::string FunnelStep(int nowPlayLevel);
    // "NN. Tutorial: Level G-1 Start", reported when the lesson opens.
    static std::string StartFunnelText(int nowPlayLevel, int gid);
    // The first-run funnel step of a booster lesson (8, 6, 7); empty for another item.
    static std::string_view BoosterFunnelText(int itemId);
    // The arrow's anchored position for a lesson's item (0 the play button, 8, 6, 7).
    struct Arrow {
        float x = 0.f, y = 0.f;
    };
    static std::optional<Arrow> ArrowOf(int itemId);

    // ---- the costume effect ----
    struct CostumeEffect {
        int costumeId = 0;  // the worn costume
        int rewardItem = 0; // its effect item
        bool claimable = false;
    };
    // The worn costume whose effect the popup shows, when it shows one: worn, complete, not the
    // default costume, and, while the charge runs, only the effect now running (unclaimable).
    static std::optional<CostumeEffect> WornEffect(const CostumeInfo& info, int chargeRemainTime, int wornItem);
    // Grants a claimed effect on the lives manager (starting the buff first when it was off);
    // false, granting nothing, for an effect that is not one of the timed ones.
    static bool GrantReward(const CostumeReward& reward);
    // The time text of the running effect by the stored effect item.
    static std::string RunningEffectTime(int wornItem);
    // Hours ":" mm ":" ss below 6000 minutes, else days "D " hours ":" mm ":" ss.
    static std::string TimeText(int seconds);
};
