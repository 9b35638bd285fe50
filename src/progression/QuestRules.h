#pragma once
// The quest board's rules, shared by the quest popup, the clear popup's quest rows, the
// double-reward offer, the first-quest intro and the lobby: texts, progress, states, which
// quests are new or may be cancelled, the medal bonus, the extra box, when the board is open,
// and the goal and reward pictures.
//
// A goal of 0 or less counts as met: such a quest is complete, its gauge full and its
// progress "0/0" (a ratio over it would be no number at all).
#include <string>
#include <string_view>
#include <vector>

#include "core/records/QuestRecords.h"

class ImageManager;
class LocaleManager;

class QuestRules {
public:
    // Reward kinds (q_reward_1).
    static constexpr int kRewardMedal = 1;
    static constexpr int kRewardCoin = 9;
    // Goal kinds with a rule of their own.
    static constexpr int kGoalNewLevel = 1;  // clear the levels up to q_limit_level_s + q_goal_num
    static constexpr int kGoalBunny = 52;    // the first quest of the game, counted as kind 1
    static constexpr int kGoalBallPool = 31; // never counted on the device
    static constexpr int kExtraBoxSteps = 3;
    static constexpr std::string_view kClaimTextKey = "Common_Button_CLAIM";

    // ---- texts ----

    // The description: q_script with each backslash-n pair made a line break, looked up in
    // the language tables (the text itself where no table has it, or without a locale), then
    // formatted with the level to reach (kind 1) or the goal count (every other kind).
    static std::string Text(const QuestInfo_Json& quest, const LocaleManager* locale);
    static std::string Text(const QuestInfo_Json& quest); // with the running locale, if any
    // The argument of the description's "{0}".
    static long long TextArgument(const QuestInfo_Json& quest);
    // "p/g": the progress capped at the goal, then the goal; "0/0" for a goal of 0 or less.
    static std::string ProgressText(const QuestInfo_Json& quest);

    // ---- progress and state ----

    // process_value / q_goal_num; 1 for a goal of 0 or less.
    static double Ratio(const QuestInfo_Json& quest);
    // The gauge: the ratio capped at 1.
    static float GaugeValue(const QuestInfo_Json& quest);
    // The quest can be claimed (its button reads CLAIM; otherwise GO).
    static bool IsComplete(const QuestInfo_Json& quest);
    // How many quests of a list are complete; 0 for none.
    static int CompleteCount(const std::vector<QuestInfo_Json>* quests);

    // No progress yet and not presented in this run (GameGlobalData::showedQuestList).
    static bool IsNew(const QuestInfo_Json& quest);
    static bool AnyNew(const std::vector<QuestInfo_Json>* quests);
    // The quest popup presents a quest: from now on it is not new.
    static void MarkShown(const QuestInfo_Json& quest);

    // A running quest the server lets the player drop, while cancels are left on the board.
    static bool CanCancel(const QuestInfo_Json& quest, const QuestBasicInfo_Json* board);
    // A player who never paid cancels by watching an ad when one is loaded; otherwise free.
    static bool CancelCostsAd(int payCount, bool rewardedAdLoaded);

    // The bonus tag of a medal quest while the medal buff runs: "(+N)" with N half the reward.
    struct MedalBonus {
        bool shown = false;
        std::string text; // empty while hidden
        bool operator==(const MedalBonus&) const = default;
    };
    static MedalBonus MedalBonusOf(const QuestInfo_Json& quest, int isMedalBuff);

    // ---- the extra box ----

    // Step 0, 1 or 2 of the box is lit; none is without a record.
    static bool ExtraStepLit(const QuestExtraInfo_Json* extra, int step);
    static bool ExtraBoxClaimable(const QuestExtraInfo_Json* extra);

    // ---- availability and the tutorial hints ----

    // The board shows its quests from GameGlobalData::quest_min_level on.
    static bool IsBoardOpen(int levelReached);
    // The lobby's quest feature: once the first quest was queued in this run, or above level
    // 6 (above 5 right after a level clear).
    static bool IsFeatureActive(int levelReached, bool isClearLevel);
    // The first-quest hint: a new coin quest at level reached 7.
    static bool ShowsStartHint(const QuestInfo_Json& quest, int levelReached);
    // The claim hint: a complete coin quest up to level 17 (not at 17 right after a clear).
    static bool ShowsClaimHint(const QuestInfo_Json& quest, int levelReached, bool isClearLevel);

    // ---- pictures ----

    // Where a goal kind's icon comes from in ImageManager.
    enum class IconTable {
        None,
        questIconImage,
        NormalBlock,
        questRewardImage,
        TreasureRewardIconImage,
        BunnyImage, // one sprite: the index is 0
        JandiImage,
    };
    struct IconEntry {
        IconTable table = IconTable::None;
        int index = 0;
        bool operator==(const IconEntry&) const = default;
    };
    static IconEntry GoalIconEntry(int goalKind);
    // The sprite of a goal kind; empty for a kind without an icon or a table too short.
    static std::string GoalIcon(ImageManager& images, int goalKind);
    // Places the quest pictures (goal icons, rewards, plain blocks, the intro's speakers) in
    // a scene's image manager whose quest tables are still empty; every scene that shows
    // quests calls it, since each scene holds its own image manager.
    static void PlaceQuestSprites(ImageManager& images);
    // The reward kind's picture: medals or coins; empty for any other kind.
    static std::string RewardIcon(ImageManager& images, int rewardKind);
    // The extra box's item picture (item ids 2 to 8); empty for any other id.
    static std::string ExtraRewardIcon(ImageManager& images, int itemId);
};
