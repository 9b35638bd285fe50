#pragma once
// The board of one level: a 9 × 9 grid of tiles, each holding at most one block and one
// cover, and the cell operations every board piece goes through. One per play scene.
//
// A cell is (x, y): x the column 0..8 from the left, y the row 0..8 from the bottom; as one
// integer it is the key x × 10 + y. The board holds references only; the in-level pool
// owns tiles, blocks, covers and effects.
#include <array>
#include <map>
#include <string>
#include <string_view>

#include "board/BlockTypes.h"
#include "board/IngameMapCode.h"
#include "core/Singleton.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Pool.h"
#include "engine/Random.h"

class BlockBase;
class BlockCoverBase;
class TileBase;
enum class ITEM_TYPE : int;

class IngameMapManager : public Singleton<IngameMapManager> {
public:
    static constexpr int kBoardSize = 9;
    // The one pool every board object comes from and goes back to.
    static constexpr std::string_view kObjectPoolName = "InGamePool";

    template <class T>
    using Grid = std::array<std::array<T, kBoardSize>, kBoardSize>; // [x][y]

    // ---- board state ----
    engine::Ref<engine::GameObject> backgroundTileContainer;
    engine::Ref<engine::GameObject> blockContainer;
    engine::Ref<engine::GameObject> blockCoverContainer;
    Grid<engine::Ref<TileBase>> tiles;           // empty where the level has no tile
    Grid<int> blocksPos{};                       // [x][k]: row of the k-th tile of column x from the bottom
    engine::SystemRandom random;                 // every random choice of the board
    std::map<std::string, IngameMapCode> codeDic;       // map code → pool object, colour, level
    std::map<std::string, IngameMapCode> randCodeDic;   // "b1".."b6"; level 1 when the colour drops
    std::array<std::string, 6> colorCode{};             // "b1".."b6" for colours 0..5

    // ---- cells and positions ----
    static int CellKey(int x, int y) { return x * 10 + y; }
    static int KeyX(int key) { return key / 10; }
    static int KeyY(int key) { return key % 10; }
    static bool IsOnBoard(int x, int y) { return x >= 0 && x < kBoardSize && y >= 0 && y < kBoardSize; }
    // Centre of cell (x, y), fractional and above row 8 too, with the level's centring gaps.
    static engine::Vector3 CellPosition(float x, float y);
    static engine::Vector3 CellPosition(int x, int y) {
        return CellPosition(static_cast<float>(x), static_cast<float>(y));
    }
    static engine::Pool& ObjectPool();

    // ---- cell accessors: a cell off the board or without a tile yields nothing ----
    TileBase* GetTile(int x, int y) const;
    bool IsTileExist(int x, int y) const { return GetTile(x, y) != nullptr; }
    BlockBase* GetBlock(int x, int y) const;
    BlockBase* PopBlock(int x, int y);
    BlockCoverBase* GetBlockCover(int x, int y) const;
    BlockCoverBase* PopBlockCover(int x, int y);
    void SetIdleBlock(int x, int y, BlockBase* bb);
    void SetNewBlock(int x, int y, BlockBase* bb, bool isNew);
    void SwapBlock(int x_1, int y_1, int x_2, int y_2);
    // A block anywhere on the board is still falling.
    bool isAnyDropState() const;

    // ---- effect forwarders: each plays on the cell's tile ----
    void PangGenericBlockFX(int x, int y, const std::string& fxName);
    void PangRocketBlockFX(int x, int y, SPECIAL_BLOCK_TYPE type);
    void PangTNTBlockFX(int x, int y, int type);
    void PangSaltJamBlockFX(int x, int y, const std::string& fxName);
    void PangChocolateBlockFX(int x, int y, BLOCK_COLOR_TYPE color);
    void PangPopcornBlockFX(int x, int y);
    void PangJellyBlockFX(int x, int y);
    void PangPumpkinBlockFX(int x, int y);
    void PangPumpkin2x2BlockFX(int x, int y, bool isFinal);
    void PangBlockCoverFX(OBSTACLE_BLOCK_TYPE type, int x, int y);
    void CollectGoalEffect(int x, int y, const std::string& code, engine::Vector2 v, int goal_idx, bool scale_down);

    // ---- raising the cells an item can hit above the dimmed board ----
    void SetBlocksOrderUp(ITEM_TYPE item);
    void SetBlocksOrderOriginal();

    // ---- colours ----
    // A colour 0..5 among the level's droppable ones.
    BLOCK_COLOR_TYPE GetRandomDropRates();

    // ---- level building (decoding) lands here ----
};
