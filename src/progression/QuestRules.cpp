/*
 * Answers questions about a quest record or a list of them and keeps no data of its own: which
 * text and progress to show, whether a quest is complete, new or cancelable, and which sprite
 * stands for its goal or reward. The text, ratio and completion rules all ask GoalMet first, so
 * they agree on a goal that cannot be divided by. What was already presented lives in
 * GameGlobalData::showedQuestList, which MarkShown fills and IsNew reads. Icons go from a goal
 * kind to a table and index and then to a sprite name, so PlaceQuestSprites has to run before the
 * icon lookups.
 */
#include "progression/QuestRules.h"

#include <algorithm>
#include <array>

#include "core/GameGlobalData.h"
#include "core/locale/LocaleManager.h"
#include "core/ui/ImageManager.h"
#include "engine/StringFormat.h"

namespace {

using IconTable = QuestRules::IconTable;
using IconEntry = QuestRules::IconEntry;

bool GoalMet(const QuestInfo_Json& quest) { return quest.q_goal_num <= 0; }

std::string WithLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The bound is tested before the next character is read, so a lone backslash at the end is
        // copied as it is. The four characters a, backslash, n, b come out as a, a line break and
        // b.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

// ---- texts ----

long long QuestRules::TextArgument(const QuestInfo_Json& quest) {
    // Kind 1 names the level to reach; 64 bits, so that no server value overflows.
    if (quest.q_goal == kGoalNewLevel) return static_cast<long long>(quest.q_limit_level_s) + quest.q_goal_num;
    // Kind 1 with q_limit_level_s 20 and q_goal_num 5 gives 25; for any other kind the same
    // numbers give 5.
    return quest.q_goal_num;
}

std::string QuestRules::Text(const QuestInfo_Json& quest, const LocaleManager* locale) {
    // The breaks are converted before the lookup, so the key handed to GetStr holds real line
    // breaks and a table entry has to match that form.
    const std::string key = WithLineBreaks(quest.q_script);
    const std::string format = locale ? locale->GetStr(key) : key;
    return engine::Format(format, TextArgument(quest));
}

std::string QuestRules::Text(const QuestInfo_Json& quest) { return Text(quest, LocaleManager::Existing()); }

std::string QuestRules::ProgressText(const QuestInfo_Json& quest) {
    if (GoalMet(quest)) return "0/0";
    // Progress 7 with a goal of 5 reads "5/5". Just the upper end is capped.
    return std::to_string(std::min(quest.process_value, quest.q_goal_num)) + "/" + std::to_string(quest.q_goal_num);
}

// ---- progress and state ----

double QuestRules::Ratio(const QuestInfo_Json& quest) {
    if (GoalMet(quest)) return 1.0;
    // Both sides become double first, since 3 / 4 in integers would be 0 instead of 0.75. The
    // result may pass 1: progress 7 of 5 gives 1.4, which GaugeValue cuts to 1.
    return static_cast<double>(quest.process_value) / static_cast<double>(quest.q_goal_num);
}

float QuestRules::GaugeValue(const QuestInfo_Json& quest) { return static_cast<float>(std::min(Ratio(quest), 1.0)); }

bool QuestRules::IsComplete(const QuestInfo_Json& quest) {
    return GoalMet(quest) || quest.process_value >= quest.q_goal_num;
}

int QuestRules::CompleteCount(const std::vector<QuestInfo_Json>* quests) {
    if (!quests) return 0;
    return static_cast<int>(std::count_if(quests->begin(), quests->end(), &IsComplete));
}

// Any progress other than 0 settles the answer before the list is searched; otherwise the quest is
// matched by qid, the same key MarkShown stores.
bool QuestRules::IsNew(const QuestInfo_Json& quest) {
    if (quest.process_value != 0) return false;
    const std::vector<std::string>& shown = GameGlobalData::showedQuestList;
    return std::find(shown.begin(), shown.end(), quest.qid) == shown.end();
}

bool QuestRules::AnyNew(const std::vector<QuestInfo_Json>* quests) {
    return quests && std::any_of(quests->begin(), quests->end(), &IsNew);
}

void QuestRules::MarkShown(const QuestInfo_Json& quest) {
    std::vector<std::string>& shown = GameGlobalData::showedQuestList;
    // The search keeps a qid from being stored twice, so presenting the same quest again does not
    // lengthen the list that IsNew scans.
    if (std::find(shown.begin(), shown.end(), quest.qid) == shown.end()) shown.push_back(quest.qid);
}

bool QuestRules::CanCancel(const QuestInfo_Json& quest, const QuestBasicInfo_Json* board) {
    // The null test on board stands before the read of its counter. A complete quest is refused
    // even when the server marks it cancelable.
    return !IsComplete(quest) && board && board->quest_cancel_able_cnt > 0 && quest.q_cancelable == 1;
}

bool QuestRules::CancelCostsAd(int payCount, bool rewardedAdLoaded) { return payCount < 1 && rewardedAdLoaded; }

QuestRules::MedalBonus QuestRules::MedalBonusOf(const QuestInfo_Json& quest, int isMedalBuff) {
    if (isMedalBuff != 1 || quest.q_reward_1 == kRewardCoin) return {};
    // Integer division rounds down: a reward of 5 shows "(+2)". The test above excludes coins
    // alone, so any other reward kind gets the tag while the buff is 1.
    return {true, "(+" + std::to_string(quest.q_reward_1_num / 2) + ")"};
}

// ---- the extra box ----

bool QuestRules::ExtraStepLit(const QuestExtraInfo_Json* extra, int step) {
    // A step lights once the process has passed its index: a process of 2 lights steps 0 and 1 and
    // leaves step 2 dark.
    return extra && step >= 0 && step < kExtraBoxSteps && step < extra->extraGoalProcess;
}

bool QuestRules::ExtraBoxClaimable(const QuestExtraInfo_Json* extra) {
    // True from a process of 3 on, the same point at which ExtraStepLit lights the last step.
    return extra && extra->extraGoalProcess > kExtraBoxSteps - 1;
}

// ---- availability and the tutorial hints ----

bool QuestRules::IsBoardOpen(int levelReached) { return levelReached >= GameGlobalData::quest_min_level; }

bool QuestRules::IsFeatureActive(int levelReached, bool isClearLevel) {
    return GameGlobalData::isShowBunnyQuest || levelReached > (isClearLevel ? 5 : 6);
}

bool QuestRules::ShowsStartHint(const QuestInfo_Json& quest, int levelReached) {
    // Because IsNew is part of the test, MarkShown also ends this hint.
    return quest.q_reward_1 == kRewardCoin && levelReached == 7 && IsNew(quest);
}

bool QuestRules::ShowsClaimHint(const QuestInfo_Json& quest, int levelReached, bool isClearLevel) {
    return quest.q_reward_1 == kRewardCoin && IsComplete(quest) && levelReached <= 17 &&
           !(levelReached == 17 && isClearLevel);
}

// ---- pictures ----

QuestRules::IconEntry QuestRules::GoalIconEntry(int goalKind) {
    // Indexes into questRewardImage: kind 38 takes 8, kind 41 takes 2. The array needs one entry
    // for each kind in the range tested below, because the lookup has no bounds check of its own.
    constexpr std::array<int, 7> kItemUse = {8, 6, 7, 2, 3, 4, 5};  // kinds 38..44
    constexpr std::array<int, 5> kObstacles = {32, 31, 34, 33, 35}; // kinds 47..51
    const int k = goalKind;
    if (k == kGoalNewLevel || k == kGoalBunny) return {IconTable::questIconImage, 0};
    if (k >= 2 && k <= 7) return {IconTable::NormalBlock, k - 1};
    if (k >= 8 && k <= 30) return {IconTable::questIconImage, k - 7};
    if (k == kGoalBallPool) return {IconTable::questIconImage, 24};
    // Continues the k - 7 run after kind 31, which has index 24 to itself: kind 32 gives 25 and
    // kind 37 gives 30.
    if (k >= 32 && k <= 37) return {IconTable::questIconImage, k - 7};
    if (k >= 38 && k <= 44) return {IconTable::questRewardImage, kItemUse[static_cast<std::size_t>(k - 38)]};
    if (k >= 47 && k <= 51) return {IconTable::questIconImage, kObstacles[static_cast<std::size_t>(k - 47)]};
    if (k == 53) return {IconTable::TreasureRewardIconImage, 11};
    if (k == 54) return {IconTable::BunnyImage, 0};
    if (k == 55) return {IconTable::JandiImage, 0};
    // Kinds 56 to 60 reuse pictures 1 to 5, the ones kinds 8 to 12 show.
    if (k >= 56 && k <= 60) return {IconTable::questIconImage, k - 55};
    if (k == 61) return {IconTable::NormalBlock, 7};
    return {}; // 45, 46 and unknown kinds have no icon
}

void QuestRules::PlaceQuestSprites(ImageManager& images) {
    // One filled table stands for all of them. Without this return a second call would append the
    // names again.
    if (!images.questIconImage.empty()) return;
    // The count must cover the highest index GoalIconEntry hands out for this table, 35 for kind
    // 51.
    for (int i = 0; i < 36; ++i) images.questIconImage.push_back("quest_icon_" + std::to_string(i));
    for (int i = 0; i < 9; ++i) images.questRewardImage.push_back("quest_reward_" + std::to_string(i));
    // Indexes 0 and 1 both name GenericBlock_0, then the number grows by 4: index 2 is
    // GenericBlock_4 and index 7 is GenericBlock_24. Kind 2, at index 1, therefore shows
    // GenericBlock_0.
    for (int i = 0; i < 8; ++i) images.NormalBlock.push_back("GenericBlock_" + std::to_string(4 * std::max(0, i - 1)));
    images.BunnyImage = "quest_bunny";
    images.JandiImage = {"quest_jandi"};
}

std::string QuestRules::GoalIcon(ImageManager& images, int goalKind) {
    const IconEntry entry = GoalIconEntry(goalKind);
    switch (entry.table) {
    case IconTable::None: return {};
    case IconTable::questIconImage: return images.SpriteAt(images.questIconImage, "questIconImage", entry.index);
    case IconTable::NormalBlock: return images.SpriteAt(images.NormalBlock, "NormalBlock", entry.index);
    case IconTable::questRewardImage: return images.SpriteAt(images.questRewardImage, "questRewardImage", entry.index);
    case IconTable::TreasureRewardIconImage:
        return images.SpriteAt(images.TreasureRewardIconImage, "TreasureRewardIconImage", entry.index);
    case IconTable::BunnyImage: return images.BunnyImage;
    case IconTable::JandiImage: return images.SpriteAt(images.JandiImage, "JandiImage", entry.index);
    }
    return {};
}

std::string QuestRules::RewardIcon(ImageManager& images, int rewardKind) {
    if (rewardKind == kRewardMedal) return images.SpriteAt(images.questRewardImage, "questRewardImage", 0);
    if (rewardKind == kRewardCoin) return images.SpriteAt(images.questRewardImage, "questRewardImage", 1);
    return {};
}

std::string QuestRules::ExtraRewardIcon(ImageManager& images, int itemId) {
    if (itemId < 2 || itemId > 8) return {};
    // The id is the index itself, because entries 0 and 1 of the table are the medal and coin
    // pictures used by RewardIcon.
    return images.SpriteAt(images.questRewardImage, "questRewardImage", itemId);
}
