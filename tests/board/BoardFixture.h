#pragma once
// A play-scene board for tests: the board templates and sprites, the board and session
// managers, and helpers that lay out tiles, plain blocks and covers by hand, as the level
// build will. Physics steps are driven one at a time.
#include <gtest/gtest.h>

#include <string>

#include "board/BlockBase.h"
#include "board/BlockCoverBase.h"
#include "board/BoardTemplates.h"
#include "board/GenericBlock.h"
#include "board/IngameImageManager.h"
#include "board/IngameMapManager.h"
#include "board/TileBase.h"
#include "core/GAME_STATIC_VARS.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/Singleton.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Pool.h"
#include "engine/Time.h"
#include "session/GamePlayScene.h"
#include "session/IngameStateManager.h"
#include "support/EngineHarness.h"

class BoardFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
        GAME_STATIC_VARS::ResetForTest();
        BoardTemplates::Register();
        BoardTemplates::FillSprites(*IngameImageManager::Instance());
        map = IngameMapManager::Instance();
        state = IngameStateManager::Instance();
        GamePlayScene::ConnectBoard(*map, *state);
    }
    void TearDown() override {
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
        GAME_STATIC_VARS::ResetForTest();
    }

    static engine::Pool& pool() { return IngameMapManager::ObjectPool(); }

    TileBase* AddTile(int x, int y) {
        engine::GameObject* object = pool().Spawn("BackgroundTile");
        object->transform().setPosition(IngameMapManager::CellPosition(x, y));
        auto* tile = object->GetComponent<TileBase>();
        tile->SetXY(x, y);
        map->tiles[x][y] = tile;
        return tile;
    }

    // A plain block standing at rest in its cell; the cell gets a tile when it has none.
    GenericBlock* AddBlock(int x, int y, BLOCK_COLOR_TYPE color = BLOCK_COLOR_TYPE::RED) {
        if (!map->IsTileExist(x, y)) AddTile(x, y);
        GenericBlock* block = SpawnBlock(color);
        block->transform().localPosition = IngameMapManager::CellPosition(x, y);
        map->SetIdleBlock(x, y, block);
        return block;
    }

    GenericBlock* SpawnBlock(BLOCK_COLOR_TYPE color) {
        auto* block = pool().Spawn("GenericBlock")->GetComponent<GenericBlock>();
        block->SetData(color, 1);
        return block;
    }

    // "Bubble" or "IceCube" over the cell's tile.
    BlockCoverBase* AddCover(int x, int y, const char* name) {
        auto* cover = pool().Spawn(name)->GetComponent<BlockCoverBase>();
        cover->transform().setPosition(IngameMapManager::CellPosition(x, y));
        map->GetTile(x, y)->SetBlockCover(cover);
        return cover;
    }

    // The player's level reached, as the server record gives it.
    void SetLevelReached(int level) {
        GameDataManager* data = GameDataManager::Instance();
        data->gameDataContainer.emplace();
        data->gameDataContainer->userInfo.game_level = level;
        state->HandDownRules(); // the gates are the level start's
    }

    // Exactly one physics step (and the frame around it).
    void StepPhysics(int steps = 1) {
        for (int i = 0; i < steps; ++i) {
            h.clock().Advance(engine::kFixedStepTicks);
            h.engine().Step();
        }
    }

    testing_support::EngineHarness h;
    IngameMapManager* map = nullptr;
    IngameStateManager* state = nullptr;
};
