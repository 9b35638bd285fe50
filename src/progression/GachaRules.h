#pragma once
// The capsule machine's rules that the gacha pages share: the coin price, the free n-th coin
// draw, the draws left until it, what a capsule grants and how it looks, the shown amounts.
// The server draws and charges; the client only shows and applies the buffs it returns.
#include <optional>
#include <string>
#include <vector>

#include "core/records/CostumeRecords.h"
#include "core/records/GachaRecords.h"

namespace GachaRules {

// A capsule's look: a buff, a B/A costume card, or the gold capsule (S cards, a few buffs).
enum class BallImageType { ITEM = 0, CARD_B_A = 1, CARD_S = 2 };

// The next coin draw is free: some draws made, and a whole number of `every` of them.
// With `every` at 0 or below no coin draw is ever free.
bool IsFreeNthDraw(int paidGachaCount, int every);
// Coin draws until the free one, for the result page, counted from a fixed 5; none when no coin
// draw is ever free or the count would fall below one.
std::optional<int> DrawsLeft(int paidGachaCount, int every);

// A costume card (ids from 30; its cards arrive with the draw's costume record).
inline bool IsCostumeCard(int rewardId) { return rewardId >= kFirstCostumeId; }
// A capsule's look; none for the card of a costume the catalogue lacks.
std::optional<BallImageType> BallLook(int rewardId, const CostumeInfo* costumes);
// Applies a buff capsule on the buff clocks; false for cards and ids that grant nothing.
bool GrantCapsule(const GachRewardList& capsule);
// A buff's amount as shown on its capsule: "x600", "30min", "2hr".
std::string AmountText(int seconds);

// One draw as its reward page opens it: each capsule's look, and the duplicate card (the
// same costume twice in one draw) whose count the first opened card leaves out.
struct OpenedDraw {
    std::vector<std::optional<BallImageType>> looks;
    bool hasDuplicateCard = false;
    int duplicateCardCount = 0;
    int duplicateCardId = 0;
};
// Grants the draw's buffs (in capsule order) and notes the looks and the duplicate.
OpenedDraw OpenDraw(const std::vector<GachRewardList>& capsules, const CostumeInfo* costumes);

// The first collectible costume completed (with the basic one, at most two complete) and
// not yet reported on this device.
bool IsFirstCostumeMax(const CostumeInfo& costumes, bool alreadyReported);

} // namespace GachaRules
