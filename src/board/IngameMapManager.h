#pragma once
// The board of one level: a 9 × 9 grid of tiles, each holding at most one block and one
// cover, and the cell operations every board piece goes through. One per play scene.
//
// A cell is (x, y): x the column 0..8 from the left, y the row 0..8 from the bottom; as one
// integer it is the key x × 10 + y. The board holds references only; the in-level pool
// owns tiles, blocks, covers and effects.
#include <array>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/BlockTypes.h"
#include "board/BoardRules.h"
#include "board/IngameMapCode.h"
#include "board/LevelDecoder.h"
#include "core/Singleton.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Pool.h"
#include "engine/Random.h"
#include "engine/Routine.h"

class BlockBase;
class BlockCoverBase;
class FxOneTryBooster;
class TileBase;
struct GameInfo_Json;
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
    std::array<std::deque<std::string>, kBoardSize> dropBlocks;                  // scripted drops, first to last
    std::array<std::optional<std::vector<IngameDropRate>>, kBoardSize> dropRates; // weighted refill per column
    std::map<std::string, int> dropableGoals;   // drop caps: "ojb1", "os", "opc1" → blocks that may still come
    std::vector<int> genericPosList;            // cell keys of the plain cells at level start
    bool isInitBaseData = false;                // the code tables are filled
    bool isJellyLevel = false;                  // the block string holds "ojl"

    // ---- signals up, rules down ----
    // What the board reports as it plays; the play scene connects these to the level session.
    engine::Event<BlockBase*, bool> onBlockCollected;     // a removed block that counts for the goals; show it at once
    engine::Event<OBSTACLE_BLOCK_TYPE> onCoverBroken;     // one broken cover, once
    engine::Event<int> onScore;                           // points earned
    engine::Event<int, engine::Vector3> onBigScore;       // a special made or a combo fired: its points, at (world)
    engine::Event<BlockBase*> onGoalEffect;               // a removed block flies to the goals it counts for
    engine::Event<int> onGoalCount;                       // a fly-to-goal copy of slot idx has landed
    engine::Event<bool> onTouchLock;                      // blasts lock touch, and unlock it
    engine::Event<> onJellyGoal;                          // jelly spread to a new cell
    engine::Event<> onTurnSettled;                        // the end check of a settled turn
    engine::Event<> onNoClusterToTap;                     // no cluster to tap: a reshuffle
    engine::Event<> onItemUsed;                           // the selected item was used up
    // The selected item's tap on cell (x, y), to fire there; true in the tutorial's item step.
    engine::Event<ITEM_TYPE, int, int, bool> onItemAimed;
    engine::Event<> onItemRefused;                        // the cell refused the selected item
    // What the board asks about the session and the tutorial, handed down by them.
    BoardRules rules;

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
    // The tutorial's highlighted cells: the block and its cover above the dimmer, and back;
    // nothing where the cell has no block.
    void SetTutorialCoordination(int x, int y);
    void ResetTutorialCoordination(int x, int y);
    // The tutorial's finger or arrow becomes a child of the cell's tile; nothing without a tile.
    void SetTutorialFinger(int x, int y, engine::GameObject* finger);
    void SetTutorialArrow(int x, int y, engine::GameObject* arrow);

    // ---- colours ----
    // A colour 0..5 among the level's droppable ones.
    BLOCK_COLOR_TYPE GetRandomDropRates();

    // ---- level building ----
    // Builds level `level` (its gid, from 1) from the run's level list: the reset, then the
    // five code strings decoded (LevelDecoder) and placed in the order goals, drop rates,
    // blocks, covers, scripted drops, then the plan handed up (onLevelBuilt). A record that
    // does not read whole is refused before the board takes any of it: false, a log line,
    // an empty board.
    bool StartLevel(int level);
    // The same from a record at hand (the developer tool's reply, tests).
    bool StartLevel(const GameInfo_Json& record);
    // The developer level capture: the reset, then the level's record fetched from the
    // developer server ("get_data") and built like any record (StartLevel), then
    // onDirectLevelBuilt. A failed fetch or a refused record logs "error" and stops there.
    void StartLevelDirect(int level);
    engine::Event<> onDirectLevelBuilt;
    engine::Event<> onDirectLevelFailed;

    // The plan of a level just built, for the level session: its goals, trophy thresholds
    // and moves, which the session applies in that order before StartLevel returns.
    engine::Event<const LevelPlan&> onLevelBuilt;

    // The cells of a block string, column-major, with the 2×2 companions written over their
    // cells; `error` names the first fault when the string is not one whole board.
    using BlockCodes = LevelDecoder::BlockCodes;
    static BlockCodes ReadBlockCodes(std::string_view data);
    // The 85 map codes every board starts from. A code's pool object is made by the template
    // of its block class (BoardTemplates, one per class); a level naming a code whose class
    // has no template yet is refused ("block class not built: <code>").
    static const std::map<std::string, IngameMapCode>& CodeTable();

    // ---- drop caps ----
    // A cap of `count` for "ojb1", "os" and "opc1"; other codes make none.
    void SetDropableGoalCount(const std::string& code, int count);
    // Whether a block of `code` may still be placed, charging its family's cap when it may.
    bool TryDecreaseDropableGoalCount(const std::string& code);

    // The code a rolled refill of column x brings, weighted by the column's drop rates and,
    // with `useDropCaps`, within the caps. "rand" (a plain block of a droppable colour) when
    // the column has no drop rates or the caps refuse all of them.
    std::string RollDropRate(int x, bool useDropCaps);

    // ==== special creation ====
    int tutoSpecialX = -1; // the cell a tutorial fixes for the next special made; −1 none
    int tutoSpecialY = -1;
    void SetTutorialSpecialBlockPosition(int x, int y) {
        tutoSpecialX = x;
        tutoSpecialY = y;
    }
    // The cluster tapped at (x, y), marked GENERAL_COMBINE, flies into the tapped cell and
    // leaves a special there: a UFO for a matchCount above 8, a TNT above 6, else a rocket.
    void MakeSpecialBlock(int x, int y, BLOCK_COLOR_TYPE color, int matchCount);
    engine::Routine TryPangAfterMakeSpecial();
    // The block of the cell becomes a TNT or a rocket about to fire (the UFO combinations).
    void ChangeToTNT(int x, int y);
    void ChangeToRocket(int x, int y, int level);
    // A colour of the plain, uncovered blocks on the board, or a droppable one when there is none.
    BLOCK_COLOR_TYPE GetUsedColorInMap();

    // ==== gravity, refill and the end of turn ====
    // A wait for falling blocks gives up after this many frames (10 s), so a block that never
    // lands cannot lock the board's input for ever.
    static constexpr int kMaxFallWaitFrames = 600;
    // The shuffle's attempts within one frame before it keeps the last arrangement.
    static constexpr int kMaxShuffleAttempts = 1000;
    // New blocks start this far up, one row apart, whatever the column holds.
    static constexpr int kRefillFirstRow = 11;

    bool canMove = true;                        // false once the board found no possible move
    bool removeJellyThisTurn = false;           // a jelly was removed this turn: none spreads
    bool isJellyFX = false;                     // the jelly spread effect is playing
    int remain_start_item_rocket = 0;
    int remain_start_item_tnt = 0;
    int remain_start_item_ufo = 0;
    bool IsSettingStartItem = false;

    // The column pass: removes what popped, lets the columns fall and refills them; with
    // nothing pending it runs the end-of-turn update. isMoveCount: the pass follows a tap.
    void PangBlocks(bool isMoveCount);
    // The code of a roll r in 0 .. total − 1 over a cumulative list: the first entry whose
    // number is greater than r; "rand" when none is.
    static std::string DropCodeForRoll(const std::vector<IngameDropRate>& rates, int r);

    // The end-of-turn update: rockets turn, dome plates close, jelly spreads (after a move),
    // then cluster hints, special hints and the move test.
    void UpdateBlockImage(bool isMoveCount);
    // Cluster hints of every plain block, then the move test: unlock, shuffle, or no move.
    void UpdateClusterImages();
    void UpdateSpecialHint();
    void UpdateClusterAndHint();
    void RemoveAllSpecialHint();
    void RemoveAllClusterImage();
    bool CanMove() const { return canMove; }
    engine::Routine WaitNUpdateClusterImages();
    void DoShuffle();
    void DoShuffleItem();
    engine::Routine ShuffleBlocks(bool isItem);
    // One new jelly per move for the whole board, next to a jelly that can reach it.
    void TryAddJelly();
    // A new jelly grows into (x, y); false, and nothing changed, when it cannot.
    bool AddJelly(int x, int y);
    // The side on which (x, y) touches an uncovered jelly: 0 right, 1 left, 2 below, 3 above; −1 none.
    int IsNextJelly(int x, int y) const;
    void SetJellyFxTime(bool isFX) { isJellyFX = isFX; }
    bool IsJellyIncreaseFX() const { return isJellyFX; }

    // ==== start boosters ====
    // Specials chosen before the level replace random plain blocks at level start; those that
    // find no plain cell wait as flying icons above the board and land after later passes.
    static constexpr float kStartBoosterSpeed = 10.f; // the icons' flight, world units a second
    std::vector<engine::Ref<FxOneTryBooster>> startBoosterStack; // the waiting icons, last in first out
    int startItemPosX = -1; // the tutorial's booster cell and id (6 UFO, 7 TNT, 8 rocket); −1 none
    int startItemPosY = -1;
    int startItemId = -1;

    // The placement itself is the StartBoosterPlacer's; these hand it the calls.
    void SetStartItem(int rocket, int ufo, int tnt);
    int SetStartItemQueue(bool isFirst);
    void SetSpecialBlockOnTop(int rocket, int tnt, int ufo, int genericCount);
    void SetNewStartItem(int x, int y, SPECIAL_BLOCK_TYPE specialType);
    engine::Routine SetItemAfterDrop();
    void HoldAndSetStartItem() { StartCoroutine(SetItemAfterDrop()); }
    bool HasQueuedStartItem() const {
        return remain_start_item_rocket + remain_start_item_tnt + remain_start_item_ufo > 0;
    }
    SPECIAL_BLOCK_TYPE GetNextQueuedStartItem();
    void SettingStartItem(bool bValue) { IsSettingStartItem = bValue; }
    bool GetIsSettingStartItem() const { return IsSettingStartItem; }
    void SetStartItemPosition(int x, int y, int item_id) {
        startItemPosX = x;
        startItemPosY = y;
        startItemId = item_id;
    }
    static engine::Vector3 StartBoosterWaitPosition();
    // ==== bring-down 2×2s ====
    // After a pass the pieces sink (BringDown2x2Sinker); these hand it the calls.
    void SetBlocksByBringDown2x2(int bringDown2x2Count);
    int GetDestinationYBringDown2x2(int x, int y) const;

    // ==== special combinations ====
    // The match manager's; the board keeps the name for its callers.
    void CombineSpecialBlock(int x, int y, int specialCombine);

private:
    friend class StartBoosterPlacer;
    friend class BringDown2x2Sinker;

    bool noDroppableColourLogged = false; // once per level is enough

    void ResetLevel();
    void InitBaseData();
    void InitQueue();
    bool SetMap(const GameInfo_Json& record);
    void SetGoals(const LevelPlan& plan);
    void SetDropRates(const LevelPlan& plan);
    bool SetBlocks(const LevelPlan& plan);
    // The pieces' clip (when the scene gave their container one) around the board the level's gaps place.
    void FitPieceClip();
    void SetClusterColor(int x, int y, BLOCK_COLOR_TYPE color);
    void ChangeRocketCodeDic();
    bool SetBlockCovers(const LevelPlan& plan);
    void SetDropBlocks(const LevelPlan& plan);
    void SetGenericPosList();
    // Effects the first turns show, built while the level loads rather than in the frame of a tap.
    void PrepareEffects();
    // The pool object under `parent` at `position`, as a T; none (and nothing left
    // out of the pool) when the pool cannot make it.
    template <class T>
    T* TakeFromPool(const std::string& objectName, const engine::Ref<engine::GameObject>& parent,
                    engine::Vector3 position);

    // ==== gravity, refill and the end of turn ====
    // The rows of the tiles of column x from the bottom: the cells its blocks fall through.
    struct ColumnSlots {
        std::array<int, kBoardSize> rows{};
        int count = 0;
    };
    ColumnSlots SlotsOfColumn(int x) const;
    // The next refill code of column x: the scripted queue first, else a roll of the
    // column's rates (RollDropRate); `throughCaps` makes rolled codes ask the drop caps.
    std::string NextRefillCode(int x, bool throughCaps);
    // A new block of `code` starts at (x, startRow) and falls to (x, targetRow).
    void SpawnRefill(int x, int startRow, int targetRow, const std::string& code);
    // Cluster check ids back to −1, so that a scan never meets a stamp of an earlier scan.
    void ResetClusterCheckIDs();
    // Whether any uncovered special or any plain cluster of two or more stands on the board.
    bool HasMoveAfterShuffle();

    // ==== special creation ====
    // The end of a creation's merge: the special takes the target cell, the pass follows.
    void PlaceMadeSpecial(engine::Ref<BlockBase> centre, int x, int y, BLOCK_COLOR_TYPE color, int matchCount);
    // A soft cover on the cell breaks and is counted, once.
    void TakeOffSoftCover(int x, int y);
    void ChangeToSpecial(int x, int y, const char* objectName, int level);

    bool fallWaitExpired_ = false; // the last wait for falls gave up: the next move test ignores falls
};
