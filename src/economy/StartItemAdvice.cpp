/*
 * Each pick is an index into one three-row table, which the id lookup searches and the
 * usable-booster scan repeats as literal numbers, so a reordered table needs both kept in step.
 */
#include "economy/StartItemAdvice.h"

#include <algorithm>
#include <array>

#include "core/GameGlobalData.h"
#include "economy/LifeManager.h"

namespace {

using G = GameGlobalData;

constexpr std::array<StartItemAdvice::Offer, StartItemAdvice::kPicks> kOffers{{
    {8, "strID_Move_Name", 0, Goods::Type::MOVE_3, "15"},
    {6, "strID_UFO_Name", 1, Goods::Type::UFO, "20"},
    {7, "strID_TURTLE_Name", 2, Goods::Type::TURTLE, "20"},
}};

} // namespace

std::span<const StartItemAdvice::Offer> StartItemAdvice::Offers() { return kOffers; }

int StartItemAdvice::PickOfItem(int itemId) {
    for (std::size_t i = 0; i < kOffers.size(); ++i)
        if (kOffers[i].itemId == itemId) return static_cast<int>(i);
    return -1;
}

bool StartItemAdvice::IsDue(int life, bool crownWaivesLevel) {
    // The crown waiver lifts only the level test; the retry count and the single remaining life
    // still have to match.
    const bool levelHolds = (crownWaivesLevel && G::isChampLeagueLevel) || G::NowPlayLevel >= G::start_item_use_level;
    return levelHolds && G::recommed_retry_count >= G::start_item_use_buy_count && life == 1;
}

bool StartItemAdvice::IsDue(bool crownWaivesLevel) {
    const LifeManager* lives = LifeManager::Instance();
    // Without a LifeManager the count passed is 0, which fails the exactly-one-life test, so the
    // advice is not due.
    return IsDue(lives ? lives->life : 0, crownWaivesLevel);
}

std::vector<int> StartItemAdvice::UseCandidates(const std::vector<MyItem_Json>& owned, const LifeManager* buffs) {
    const bool rocket = buffs && buffs->isRocketBuff != 0;
    const bool ufo = buffs && buffs->isUFOBuff != 0;
    const bool turtle = buffs && buffs->isTurtleBuff != 0;
    std::vector<int> picks;
    for (const MyItem_Json& row : owned) {
        // A row with a zero or negative count is skipped. Owning items 7 and 8 with no buff
        // running gives 2, 0 if the inventory lists them in that order.
        if (row.item_cnt <= 0) continue;
        if (row.iid == 8 && !rocket) picks.push_back(0);
        if (row.iid == 6 && !ufo) picks.push_back(1);
        if (row.iid == 7 && !turtle) picks.push_back(2);
    }
    return picks;
}
