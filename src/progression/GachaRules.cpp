/*
 * Stateless rules for a draw: how the paid count leads to free draws, how a capsule looks and what
 * it grants. OpenDraw ties the capsule rules together in one walk, handing buffs to GrantCapsule
 * and collecting looks from BallLook. That walk applies the buffs as it goes, so it must run once
 * per draw; a second run would ask LifeManager for them again.
 */
#include "progression/GachaRules.h"

#include <algorithm>

#include "economy/LifeManager.h"

namespace GachaRules {

bool IsFreeNthDraw(int paidGachaCount, int every) {
    return paidGachaCount > 0 && every > 0 && paidGachaCount % every == 0;
}

std::optional<int> DrawsLeft(int paidGachaCount, int every) {
    // The count the page shows starts from a fixed 5, whatever the option says.
    constexpr int kShownDraws = 5;
    if (every <= 0) return std::nullopt;
    if (paidGachaCount <= 0) return kShownDraws;
    // With every at 5, 7 paid draws give 5 - 2 = 3; with every at 10 they give 5 - 7 = -2, so no
    // count.
    const int left = kShownDraws - paidGachaCount % every;
    // Never a count below one: the text then stays hidden.
    return left >= 1 ? std::optional<int>(left) : std::nullopt;
}

std::optional<BallImageType> BallLook(int rewardId, const CostumeInfo* costumes) {
    if (IsCostumeCard(rewardId)) {
        const CostuemSpec* spec = costumes ? costumes->Spec(rewardId) : nullptr;
        if (!spec) return std::nullopt;
        return spec->card_grade == "S" ? BallImageType::CARD_S : BallImageType::CARD_B_A;
    }
    switch (rewardId) {
    case 12:
    case 20:
    case 21:
    case 25: return BallImageType::CARD_S;
    default: return BallImageType::ITEM;
    }
}

bool GrantCapsule(const GachRewardList& capsule) {
    if (IsCostumeCard(capsule.reward_id)) return false;
    LifeManager* lives = LifeManager::Instance();
    return lives && lives->AddTimedReward(capsule.reward_id, capsule.reward_num);
}

std::string AmountText(int seconds) {
    if (seconds < 1800) return "x" + std::to_string(seconds);
    // The division drops the remainder: 5400 seconds reads "1hr", 1859 reads "30min".
    if (seconds < 3600) return std::to_string(seconds / 60) + "min";
    return std::to_string(seconds / 3600) + "hr";
}

OpenedDraw OpenDraw(const std::vector<GachRewardList>& capsules, const CostumeInfo* costumes) {
    OpenedDraw opened;
    std::vector<int> cardsSeen;
    for (const GachRewardList& capsule : capsules) {
        if (IsCostumeCard(capsule.reward_id)) {
            if (std::find(cardsSeen.begin(), cardsSeen.end(), capsule.reward_id) != cardsSeen.end()) {
                // A further repeat overwrites these fields, so the last one's count and id remain.
                opened.hasDuplicateCard = true;
                opened.duplicateCardCount = capsule.reward_num;
                opened.duplicateCardId = capsule.reward_id;
            }
            cardsSeen.push_back(capsule.reward_id);
        } else {
            GrantCapsule(capsule);
        }
        // An empty look is kept too, so looks[i] still belongs to capsules[i].
        opened.looks.push_back(BallLook(capsule.reward_id, costumes));
    }
    return opened;
}

bool IsFirstCostumeMax(const CostumeInfo& costumes, bool alreadyReported) {
    if (alreadyReported) return false;
    int complete = 0;
    for (const CostuemSpec& spec : costumes.specCostume)
        if (const MyCostuemInfo* mine = costumes.Owned(spec.iid); mine && mine->item_cnt >= spec.require_card)
            ++complete;
    // No completed costume passes as well, so ask only once a card has completed one.
    return complete <= 2;
}

} // namespace GachaRules
