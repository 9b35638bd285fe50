#include "board/BringDown2x2Sinker.h"

#include <algorithm>
#include <utility>

#include "board/BlockBase.h"
#include "board/BringDown2x2Block.h"
#include "board/IngameMapManager.h"

namespace {
constexpr int kBoardSize = IngameMapManager::kBoardSize;
}

void BringDown2x2Sinker::SetBlocksByBringDown2x2(int bringDown2x2Count) {
    for (int y = 0; y < kBoardSize && bringDown2x2Count > 0; ++y)
        for (int x = 0; x < kBoardSize && bringDown2x2Count > 0; ++x) {
            auto* piece = dynamic_cast<BringDown2x2Block*>(map.GetBlock(x, y));
            if (!piece || !piece->isLeftBottom() || x + 1 >= kBoardSize || y + 1 >= kBoardSize) continue;
            --bringDown2x2Count;
            const int d = GetDestinationYBringDown2x2(map, x, y);
            if (d == y) continue;
            // Bottom quarters first, so that each lands in a cell already left.
            for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{0, 1}, std::pair{1, 0}, std::pair{1, 1}})
                map.SetNewBlock(x + dx, d + dy, map.PopBlock(x + dx, y + dy), false);
            for (const int c : {x, x + 1}) CompactAbove(c, d + 1);
        }
}

void BringDown2x2Sinker::CompactAbove(int x, int topRow) {
    const IngameMapManager::ColumnSlots slots = map.SlotsOfColumn(x);
    const auto slotRow = [&slots](int slot) { return slots.rows[static_cast<std::size_t>(slot)]; };
    int slot = 0;
    while (slot < slots.count && slotRow(slot) <= topRow) ++slot;
    int free = 0;
    for (int r = topRow + 1; r < kBoardSize; ++r) {
        BlockBase* bb = map.GetBlock(x, r);
        if (!bb) {
            if (map.IsTileExist(x, r)) ++free;
            continue;
        }
        // Ice holds its block here too: a block sunk out from under its cover would leave the
        // cover over the next block to arrive.
        if (!bb->CanDropableType() || bb->GetObstacle() == OBSTACLE_BLOCK_TYPE::BRING_DOWN_2X2 ||
            bb->GetBlockState() == BLOCK_STATE_TYPE::READY_TO_PANG || bb->HasHardCover()) {
            while (slot < slots.count && slotRow(slot) <= r) ++slot;
            free = 0;
            continue;
        }
        if (slotRow(slot) != r) map.SetNewBlock(x, slotRow(slot), map.PopBlock(x, r), false);
        ++slot;
    }
    // The top slots left free refill as after a pass, without asking the drop caps.
    for (int k = 0; k < free && slot < slots.count; ++k, ++slot)
        map.SpawnRefill(x, IngameMapManager::kRefillFirstRow + k, slotRow(slot), map.NextRefillCode(x, false));
}

int BringDown2x2Sinker::GetDestinationYBringDown2x2(const IngameMapManager& map, int x, int y) {
    int floor = 0;
    int result = 0;
    // Each failed check raises the floor, so this ends within a board's height of rounds.
    for (int round = 0; round <= kBoardSize; ++round) {
        for (const int c : {x, x + 1}) {
            int cand = y;
            int run = 0;
            for (int r = y - 1; r >= floor; --r) {
                if (!map.IsTileExist(c, r)) {
                    run = 0;
                    continue;
                }
                if (map.GetBlock(c, r)) break;
                // After a stretch without tiles it needs two empty tiles to stand on.
                if (r == cand - 1 || run >= 1) cand = r;
                ++run;
            }
            result = std::max(result, cand);
        }
        bool failed = false;
        for (const int c : {x, x + 1})
            for (int r = result; r <= result + 1 && r < kBoardSize; ++r)
                if (!map.IsTileExist(c, r)) {
                    result = r + 1;
                    floor = r + 1;
                    failed = true;
                }
        if (!failed) return std::min(result, y);
    }
    return y;
}
