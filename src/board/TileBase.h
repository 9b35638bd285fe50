#pragma once
// One cell of the board. It holds at most one block and one cover (neither owned: both
// belong to the in-level pool), takes the player's tap, and plays the pop effects of its
// cell and the fly-to-goal copy of removed blocks.
#include <string>
#include <string_view>

#include "board/BlockTypes.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Renderers.h"
#include "engine/Routine.h"

class BlockBase;
class BlockCoverBase;

class TileBase : public engine::Component {
public:
    engine::Ref<engine::SpriteRenderer> idleSprite; // the tile's background, set by the template

    void SetXY(int x, int y);
    int GetX() const { return col; }
    int GetY() const { return row; }

    // The block takes this cell at rest.
    void SetIdleBlock(BlockBase* bb);
    // The block takes this cell and falls to it from where it stands (unless it is about to fire).
    void SetNewBlock(BlockBase* bb, bool isNew);
    // The block takes this cell as it is.
    void SwapBlock(BlockBase* bb);
    BlockBase* GetBlock() const { return block.get(); }
    BlockBase* PopBlock();

    void SetBlockCover(BlockCoverBase* cover);
    BlockCoverBase* GetBlockCover() const { return blockCover.get(); }
    BlockCoverBase* PopBlockCover();

    // Jelly spreads into the cell: at once when empty, else once the cell's block has landed.
    void SetNewJellyBlock(BlockBase* jelly);

    // The player's tap; true when it made a move.
    bool TryMove();

    // ---- pop effects of the cell: spawn, flag, wait, return to the pool ----
    void PangGenericBlockFX(const std::string& newFxName);
    void PangRocketBlockFX(SPECIAL_BLOCK_TYPE type);
    void PangTNTBlockFX(int type);
    void PangSaltJamBlockFX(const std::string& newFxName);
    void PangPumpkinBlockFX();
    void PangPumpkin2x2BlockFX(bool isFinal);
    void PangJellyBlockFX();
    void PangChocolateBlockFX(BLOCK_COLOR_TYPE color);
    void PangPopcornBlockFX();
    void PangBlockCoverFX(OBSTACLE_BLOCK_TYPE type);

    // A copy of the block of goal `code` jumps from this cell to the goal slot at (v_x, v_y).
    void ShowCollectEffect(const std::string& code, float v_x, float v_y, int goal_idx, bool scale_down);

private:
    void PlaceBlock(BlockBase* bb);
    // Times in seconds as doubles, so that 0.8 s is exactly 48 frames.
    engine::Routine PlayEffect(std::string fxName, std::string flag, double flagDelay, double wait);
    engine::Routine JellyAfterDrop(engine::Ref<BlockBase> jelly);

    int col = 0;
    int row = 0;
    engine::Ref<BlockBase> block;
    engine::Ref<BlockCoverBase> blockCover;
};
