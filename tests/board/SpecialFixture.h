#pragma once
// A board for specials going off: a full board of plain blocks without pairs, specials laid
// over it, and a watch on plain cells that notes the frame each one showed its pop and the
// frame the pang pass took it off the board.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "board/GenericBlock.h"
#include "board/RocketBlock.h"
#include "board/TNTBlock.h"
#include "board/TurnFixture.h"
#include "board/UFOBlock.h"

class SpecialFixture : public TurnFixture {
protected:
    void SetUp() override {
        TurnFixture::SetUp();
        DropOnly("b5");
    }

    // A special of pool object `name`, at rest in its cell and past its creation effect.
    template <class T>
    T* AddSpecial(const char* name, int x, int y, COLOR color = COLOR::NONE, int level = 1) {
        if (!map->IsTileExist(x, y)) AddTile(x, y);
        auto* special = pool().Spawn(name)->GetComponent<T>();
        special->transform().localPosition = IngameMapManager::CellPosition(x, y);
        special->SetData(color, level);
        special->doingFX = false;
        map->SetIdleBlock(x, y, special);
        return special;
    }
    RocketBlock* AddRocket(int x, int y, bool horizontal) {
        return AddSpecial<RocketBlock>("RocketBlock", x, y, COLOR::NONE, horizontal ? 1 : 2);
    }

    // A full board of plain blocks in four colours, no two alike side by side: no tap on it
    // pops, and a blast's pops are its own.
    void FillBoard() {
        std::vector<std::string> rows;
        for (int r = 0; r < 9; ++r) {
            std::string row;
            for (int x = 0; x < 9; ++x) row += "ROYG"[(x + 2 * r) % 4];
            rows.push_back(row);
        }
        Layout(rows);
    }

    // Replaces the block of a cell with a special.
    template <class T>
    T* PutSpecial(const char* name, int x, int y, COLOR color = COLOR::NONE, int level = 1) {
        if (BlockBase* old = map->PopBlock(x, y)) pool().Despawn(old->gameObject());
        return AddSpecial<T>(name, x, y, color, level);
    }

    static int FramesOf(double seconds) { return static_cast<int>(std::ceil(seconds * 60.0 - 1e-6)); }

    // For each watched plain block: the frame its pop showed and the frame it left the board.
    struct Watch {
        engine::Ref<GenericBlock> block;
        int popped = -1;
        int removed = -1;
        bool wasPang = false;
    };
    std::map<int, Watch> WatchCells(const std::vector<std::pair<int, int>>& cells) {
        std::map<int, Watch> watches;
        for (const auto& [x, y] : cells)
            watches[IngameMapManager::CellKey(x, y)].block = dynamic_cast<GenericBlock*>(map->GetBlock(x, y));
        return watches;
    }
    // Steps `frames` frames; the frames a watch notes count every frame stepped by Run.
    void Run(std::map<int, Watch>& watches, int frames) {
        for (int i = 0; i < frames; ++i) {
            h.StepFrame();
            const int f = ++ran_;
            for (auto& [key, w] : watches) {
                if (!w.block) continue;
                if (w.popped < 0 && !w.block->needShowPangFX) w.popped = f;
                // Back in the pool, or handed straight on to the refill: no longer PANG.
                const bool pang = w.block->GetBlockState() == STATE::PANG;
                if (pang && pool().IsSpawned(w.block->gameObject())) w.wasPang = true;
                if (w.removed < 0 && w.wasPang && (!pang || !pool().IsSpawned(w.block->gameObject()))) w.removed = f;
            }
        }
    }
    int ran_ = 0;

    const Watch& At(std::map<int, Watch>& watches, int x, int y) { return watches[IngameMapManager::CellKey(x, y)]; }
};

