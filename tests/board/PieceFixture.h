#pragma once
// Whole turns around the larger obstacles: pieces placed by map code as the level build
// places them (a 2×2 piece as its four quarters, column by column), a second goal slot, and
// blasts that follow the board's blast hit rule, since the specials do not fire yet.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "board/IngameMatchManager.h"
#include "board/ObstacleBlock.h"
#include "board/Pumpkin2x2Block.h"
#include "board/TurnFixture.h"

class PieceFixture : public TurnFixture {
protected:
    using OBS = OBSTACLE_BLOCK_TYPE;
    using Cell = std::pair<int, int>;

    void SetUp() override {
        TurnFixture::SetUp();
        for (const auto& [code, entry] : IngameMapManager::CodeTable()) map->codeDic.insert({code, entry});
    }

    // The block of map code `code` at rest in (x, y); the cell gets a tile when it has none.
    template <class T = BlockBase>
    T* Place(int x, int y, const std::string& code) {
        const IngameMapCode& entry = IngameMapManager::CodeTable().at(code);
        if (!map->IsTileExist(x, y)) AddTile(x, y);
        auto* block = dynamic_cast<T*>(pool().Spawn(entry.name)->GetComponent<BlockBase>());
        block->SetData(entry.color, entry.level);
        block->transform().localPosition = IngameMapManager::CellPosition(x, y);
        map->SetIdleBlock(x, y, block);
        return block;
    }

    // A 2×2 piece with its anchor code on (x, y): the anchor, then the quarters lt, rb, rt.
    template <class T>
    T* Place2x2(int x, int y, const std::string& anchor) {
        T* piece = Place<T>(x, y, anchor);
        Place<T>(x, y + 1, anchor + "lt");
        Place<T>(x + 1, y, anchor + "rb");
        Place<T>(x + 1, y + 1, anchor + "rt");
        return piece;
    }

    static std::vector<Cell> Square(int x, int y) { return {{x, y}, {x, y + 1}, {x + 1, y}, {x + 1, y + 1}}; }
    // The 3 × 3 area of a TNT at (x, y), on the board.
    static std::vector<Cell> TNTArea(int x, int y) {
        std::vector<Cell> cells;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (IngameMapManager::IsOnBoard(x + dx, y + dy)) cells.emplace_back(x + dx, y + dy);
        return cells;
    }

    // A blast that went off at (x, y) over `cells`, by the blast hit rule: hard covers take
    // the hit, plain blocks pop, obstacles are offered it (a large pumpkin learns the origin);
    // every hit cell's effect plays after `effectDelay`, and the blast's pang step runs after
    // `pangDelay` (never, when negative: the caller runs the pass).
    void Blast(int x, int y, const std::vector<Cell>& cells, double effectDelay = 0.1, double pangDelay = 0.5) {
        for (const auto& [cx, cy] : cells) {
            BlockBase* bb = map->GetBlock(cx, cy);
            if (!bb) continue;
            const STATE s = bb->GetBlockState();
            if (s != STATE::IDLE && s != STATE::READY_TO_PANG && s != STATE::OBSTACLE_PANG) continue;
            bool hit = bb->TryCollectHardCover(COLOR::NONE);
            if (!hit && bb->GetObstacle() == OBS::NONE) {
                bb->SetBlockState(STATE::PANG);
                hit = true;
            } else if (!hit) {
                hit = bb->TryCollectObstacle(COLOR::NONE);
                if (auto* pumpkin = dynamic_cast<Pumpkin2x2Block*>(bb)) pumpkin->SetDamageBaseXY(x, y);
            }
            if (hit) match->StartCoroutine(match->PlayPangFX(bb, effectDelay));
        }
        if (pangDelay >= 0.0) match->StartCoroutine(match->TryPang(pangDelay, false));
    }

    // A second goal slot next to the fixture's far-off colour goal.
    void Goal(const char* code, int count) {
        state->SetGoalNum(2);
        state->SetGoal(1, code, count);
    }
    int GoalLeft() const { return state->goals[1]->count; }

    bool InPool(const BlockBase* bb) { return !pool().IsSpawned(bb->gameObject()); }

    // Frames until `done` holds, at most `seconds` of them; the seconds that took, or −1.
    double SecondsUntil(const std::function<bool()>& done, double seconds) {
        for (int frame = 0; frame <= static_cast<int>(seconds * 60.0); ++frame) {
            if (done()) return frame / 60.0;
            h.StepFrame();
        }
        return -1.0;
    }
};
