/*
 * Builds the board from a decoded level and carries it through every move. StartLevel clears the
 * old board and SetMap fills cells, drop caps and drop rates in a fixed order. In play, blocks are
 * marked with states; PangBlocks settles the marks column by column, lets survivors fall and
 * spawns refills, and when no further blast is pending UpdateBlockImage ends the turn.
 * UpdateClusterImages then looks for a move and either opens touch or reports that there is none.
 * The tiles hold the blocks and covers, with x as the column and y counted from the bottom row.
 */
#include "board/IngameMapManager.h"

#include <algorithm>
#include <limits>
#include <map>
#include <utility>

#include "board/BlockBase.h"
#include "board/BlockCoverBase.h"
#include "board/BringDown2x2Block.h"
#include "board/BringDown2x2Sinker.h"
#include "board/BringDownBlock.h"
#include "board/ChocolateBlock.h"
#include "board/DataParsingManager.h"
#include "board/DomePlateBlock.h"
#include "board/FxOneTryBooster.h"
#include "board/GenericBlock.h"
#include "board/ITEM_TYPE.h"
#include "board/IngameImageManager.h"
#include "board/IngameMatchManager.h"
#include "board/JellyBlock.h"
#include "board/LevelDecoder.h"
#include "board/ObstacleBlock.h"
#include "board/RocketBlock.h"
#include "board/SpecialBlock.h"
#include "board/StartBoosterPlacer.h"
#include "board/TNTBlock.h"
#include "board/TileBase.h"
#include "core/GAME_STATIC_VARS.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/records/LevelRecords.h"
#include "engine/Debug.h"
#include "engine/FileSystem.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "engine/SpriteClip.h"
#include "engine/StringFormat.h"
#include "engine/Templates.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "server/NetworkManager.h"

// The gap is counted in cells and added to the cell index, so a gap of 0.5 shifts the board by
// half a cell. The anchor joins before the division and is therefore in the same units as the
// block size. Fractional cells are allowed: x + 0.5 lies midway between two columns, which is
// where two-cell pieces are placed.
engine::Vector3 IngameMapManager::CellPosition(float x, float y) {
    const auto axis = [](float gap, float cell, int size) {
        return ((gap + cell) * static_cast<float>(size) + static_cast<float>(GAME_STATIC_VARS::MAP_ANCHOR)) /
               static_cast<float>(GAME_STATIC_VARS::MAP_SCALE);
    };
    return {axis(GAME_STATIC_VARS::MAP_WIDTH_GAP, x, GAME_STATIC_VARS::BLOCK_DEFAULT_WIDTH),
            axis(GAME_STATIC_VARS::MAP_HEIGHT_GAP, y, GAME_STATIC_VARS::BLOCK_DEFAULT_HEIGHT), 0.f};
}

engine::Pool& IngameMapManager::ObjectPool() { return engine::PoolManager::Pools(kObjectPoolName); }

// ---- cell accessors ----

TileBase* IngameMapManager::GetTile(int x, int y) const {
    // Null stands both for a cell off the board and for a cell without a tile. The accessors below
    // pass that on, so callers can probe a neighbour such as x - 1 without checking the range
    // first.
    return IsOnBoard(x, y) ? tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)].get() : nullptr;
}

BlockBase* IngameMapManager::GetBlock(int x, int y) const {
    const TileBase* tile = GetTile(x, y);
    return tile ? tile->GetBlock() : nullptr;
}

BlockBase* IngameMapManager::PopBlock(int x, int y) {
    TileBase* tile = GetTile(x, y);
    return tile ? tile->PopBlock() : nullptr;
}

BlockCoverBase* IngameMapManager::GetBlockCover(int x, int y) const {
    const TileBase* tile = GetTile(x, y);
    return tile ? tile->GetBlockCover() : nullptr;
}

BlockCoverBase* IngameMapManager::PopBlockCover(int x, int y) {
    TileBase* tile = GetTile(x, y);
    return tile ? tile->PopBlockCover() : nullptr;
}

void IngameMapManager::SetIdleBlock(int x, int y, BlockBase* bb) {
    if (TileBase* tile = GetTile(x, y)) tile->SetIdleBlock(bb);
}

void IngameMapManager::SetNewBlock(int x, int y, BlockBase* bb, bool isNew) {
    if (TileBase* tile = GetTile(x, y)) tile->SetNewBlock(bb, isNew);
}

void IngameMapManager::SwapBlock(int x_1, int y_1, int x_2, int y_2) {
    TileBase* first = GetTile(x_1, y_1);
    TileBase* second = GetTile(x_2, y_2);
    if (!first || !second) return;
    // Both blocks are read before either cell is emptied, and both cells are emptied before either
    // is filled, so neither block is lost or held by two cells at once. If one of the tiles is
    // missing, nothing moves.
    BlockBase* firstBlock = first->GetBlock();
    BlockBase* secondBlock = second->GetBlock();
    first->PopBlock();
    second->PopBlock();
    first->SwapBlock(secondBlock);
    second->SwapBlock(firstBlock);
}

bool IngameMapManager::isAnyDropState() const {
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y)
            if (const BlockBase* bb = GetBlock(x, y); bb && bb->GetBlockState() == BLOCK_STATE_TYPE::DROP) return true;
    return false;
}

// ---- effect forwarders ----

void IngameMapManager::PangGenericBlockFX(int x, int y, const std::string& fxName) {
    // GenericBlock calls this after it has sent itself back to the pool, so the effect is asked of
    // the tile, which stays on the board.
    if (TileBase* tile = GetTile(x, y)) tile->PangGenericBlockFX(fxName);
}

void IngameMapManager::PangRocketBlockFX(int x, int y, SPECIAL_BLOCK_TYPE type) {
    if (TileBase* tile = GetTile(x, y)) tile->PangRocketBlockFX(type);
}

void IngameMapManager::PangTNTBlockFX(int x, int y, int type) {
    if (TileBase* tile = GetTile(x, y)) tile->PangTNTBlockFX(type);
}

void IngameMapManager::PangSaltJamBlockFX(int x, int y, const std::string& fxName) {
    if (TileBase* tile = GetTile(x, y)) tile->PangSaltJamBlockFX(fxName);
}

void IngameMapManager::PangChocolateBlockFX(int x, int y, BLOCK_COLOR_TYPE color) {
    if (TileBase* tile = GetTile(x, y)) tile->PangChocolateBlockFX(color);
}

void IngameMapManager::PangPopcornBlockFX(int x, int y) {
    if (TileBase* tile = GetTile(x, y)) tile->PangPopcornBlockFX();
}

void IngameMapManager::PangJellyBlockFX(int x, int y) {
    if (TileBase* tile = GetTile(x, y)) tile->PangJellyBlockFX();
}

void IngameMapManager::PangPumpkinBlockFX(int x, int y) {
    if (TileBase* tile = GetTile(x, y)) tile->PangPumpkinBlockFX();
}

void IngameMapManager::PangPumpkin2x2BlockFX(int x, int y, bool isFinal) {
    if (TileBase* tile = GetTile(x, y)) tile->PangPumpkin2x2BlockFX(isFinal);
}

void IngameMapManager::PangBlockCoverFX(OBSTACLE_BLOCK_TYPE type, int x, int y) {
    if (TileBase* tile = GetTile(x, y)) tile->PangBlockCoverFX(type);
}

void IngameMapManager::CollectGoalEffect(int x, int y, const std::string& code, engine::Vector2 v, int goal_idx,
                                         bool scale_down) {
    if (TileBase* tile = GetTile(x, y)) tile->ShowCollectEffect(code, v.x, v.y, goal_idx, scale_down);
}

// ---- raised orders ----

namespace {

// A block's kind fields name the special or the obstacle it is (set with its data), so the
// board's scans ask for a block's class only where its kind says it may be the one sought.
template <class T>
bool MayBe(const BlockBase& bb);
template <>
bool MayBe<SpecialBlock>(const BlockBase& bb) {
    return bb.GetSpecial() != SPECIAL_BLOCK_TYPE::NONE;
}
template <>
bool MayBe<RocketBlock>(const BlockBase& bb) {
    return bb.GetSpecial() == SPECIAL_BLOCK_TYPE::ROCKET_HOR || bb.GetSpecial() == SPECIAL_BLOCK_TYPE::ROCKET_VER;
}
template <>
bool MayBe<DomePlateBlock>(const BlockBase& bb) {
    return bb.GetObstacle() == OBSTACLE_BLOCK_TYPE::DOME_PLATE;
}
template <>
bool MayBe<ChocolateBlock>(const BlockBase& bb) {
    return bb.GetObstacle() == OBSTACLE_BLOCK_TYPE::CHOCOLATE || bb.GetObstacle() == OBSTACLE_BLOCK_TYPE::COLORED_CHOCOLATE;
}
template <>
bool MayBe<BringDown2x2Block>(const BlockBase& bb) {
    return bb.GetObstacle() == OBSTACLE_BLOCK_TYPE::BRING_DOWN_2X2;
}
// The cheap kind test comes before the dynamic_cast, and a null block gives null. A new T needs
// its own MayBe specialization above, since the general template has no body and the build would
// fail without one. A kind test that is too narrow hides blocks from every scan that uses it.
template <class T>
T* AsKind(BlockBase* bb) {
    return bb && MayBe<T>(*bb) ? dynamic_cast<T*>(bb) : nullptr;
}

// What every item but the shuffle can hit: hard-covered cells, and plain blocks and
// obstacles other than the bring-down objects.
bool HitByAimedItem(BlockBase& bb) {
    // The cover is tested first because the hit lands on it: a special or a bring-down object
    // under a hard cover counts as a target, while the same block uncovered does not.
    if (bb.HasHardCover()) return true;
    const OBSTACLE_BLOCK_TYPE obstacle = bb.GetObstacle();
    return bb.GetSpecial() == SPECIAL_BLOCK_TYPE::NONE && obstacle != OBSTACLE_BLOCK_TYPE::BRING_DOWN &&
           obstacle != OBSTACLE_BLOCK_TYPE::BRING_DOWN_2X2;
}

// What the shuffle moves: plain blocks without a hard cover.
bool MovedByShuffle(BlockBase& bb) {
    return bb.GetSpecial() == SPECIAL_BLOCK_TYPE::NONE && bb.GetObstacle() == OBSTACLE_BLOCK_TYPE::NONE &&
           !bb.HasHardCover();
}

} // namespace

void IngameMapManager::SetBlocksOrderUp(ITEM_TYPE item) {
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y) {
            BlockBase* bb = GetBlock(x, y);
            if (!bb || !(item == ITEM_TYPE::SHUFFLE ? MovedByShuffle(*bb) : HitByAimedItem(*bb))) continue;
            bb->SetBlockOrderUp();
            // The cover is raised along with its block so that the two keep their drawing order
            // relative to each other.
            if (BlockCoverBase* cover = GetBlockCover(x, y)) cover->SetBlockCoverOrderUp();
        }
}

void IngameMapManager::SetBlocksOrderOriginal() {
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y) {
            BlockBase* bb = GetBlock(x, y);
            // One filter undoes both kinds of raise. A block that the shuffle raised is plain and
            // uncovered, and such a block passes HitByAimedItem too, so the item need not be known
            // here.
            if (!bb || !HitByAimedItem(*bb)) continue;
            bb->SetBlockOrderOriginal();
            if (BlockCoverBase* cover = GetBlockCover(x, y)) cover->SetBlockCoverOrderOriginal();
        }
}

void IngameMapManager::SetTutorialCoordination(int x, int y) {
    BlockBase* bb = GetBlock(x, y);
    if (!bb) return;
    bb->SetBlockOrderUp();
    if (BlockCoverBase* cover = GetBlockCover(x, y)) cover->SetBlockCoverOrderUp();
}

void IngameMapManager::ResetTutorialCoordination(int x, int y) {
    BlockBase* bb = GetBlock(x, y);
    if (!bb) return;
    bb->SetBlockOrderOriginal();
    if (BlockCoverBase* cover = GetBlockCover(x, y)) cover->SetBlockCoverOrderOriginal();
}

namespace {

void AttachToTile(TileBase* tile, engine::GameObject* object, engine::Vector3 at) {
    if (!tile || !object) return;
    // The parent is set before the position, because the offset is measured from the tile.
    object->transform().SetParent(&tile->transform(), false);
    object->transform().localPosition = at;
}

} // namespace

void IngameMapManager::SetTutorialFinger(int x, int y, engine::GameObject* finger) {
    AttachToTile(GetTile(x, y), finger, {0.28f, -0.68f, 0.f});
}

void IngameMapManager::SetTutorialArrow(int x, int y, engine::GameObject* arrow) {
    AttachToTile(GetTile(x, y), arrow, {-0.27f, -1.25f, 0.f});
}

// ---- colours ----

BLOCK_COLOR_TYPE IngameMapManager::GetRandomDropRates() {
    // In randCodeDic the level serves as a flag: ResetLevel sets it to 0 and SetDropRates sets it
    // to 1 for a colour found in some column's list.
    const auto droppable = [this](int c) {
        const auto entry = randCodeDic.find(colorCode[static_cast<std::size_t>(c)]);
        return entry != randCodeDic.end() && entry->second.level == 1;
    };
    bool any = false;
    for (int c = 0; c < ToInt(BLOCK_COLOR_TYPE::MAX); ++c) any = any || droppable(c);
    if (!any) {
        // The draw below would never end: the level drops no plain colour at all.
        if (!noDroppableColourLogged)
            engine::Debug::LogError(
                "[IngameMapManager] a random colour was asked for but no colour drops in this level");
        noDroppableColourLogged = true;
        // Without a droppable colour the draw falls back to the full range, and the error is
        // logged once a level instead of once a block.
        return static_cast<BLOCK_COLOR_TYPE>(random.Next(ToInt(BLOCK_COLOR_TYPE::MAX)));
    }
    int c = 0;
    // Drawing again until a droppable colour comes up gives each of them the same chance, whatever
    // its weight in the columns. With two droppable colours out of six, each comes up half the
    // time, after three draws on average.
    do {
        c = random.Next(ToInt(BLOCK_COLOR_TYPE::MAX));
    } while (!droppable(c));
    return static_cast<BLOCK_COLOR_TYPE>(c);
}

// ---- level building ----

namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }

// The family whose drop cap a code charges; none for uncapped codes.
std::optional<std::string_view> CapFamily(std::string_view code) {
    static const std::map<std::string_view, std::string_view> kFamilies = {
        {"ojb1", "ojb1"}, {"ojb2", "ojb1"}, {"ojb3", "ojb1"}, {"ojb4", "ojb1"}, {"ojb5", "ojb1"},
        {"ojb6", "ojb1"}, {"os", "os"},     {"opc1", "opc1"}, {"opc2", "opc1"}, {"opc3", "opc1"},
        {"opc4", "opc1"}};
    // Variants share one cap: "ojb4" charges the cap kept under "ojb1", while "b1" belongs to no
    // family and drops freely.
    const auto family = kFamilies.find(code);
    if (family == kFamilies.end()) return std::nullopt;
    return family->second;
}

} // namespace

const std::map<std::string, IngameMapCode>& IngameMapManager::CodeTable() { return LevelDecoder::CodeTable(); }

IngameMapManager::BlockCodes IngameMapManager::ReadBlockCodes(std::string_view data) {
    return LevelDecoder::ReadBlockCodes(data);
}

bool IngameMapManager::StartLevel(int level) {
    ResetLevel();
    const GameLevelDataContainer* levels = GameDataManager::LevelData();
    // Levels count from 1, so level 1 reads entry 0. The test for values below 1 must come before
    // At, which would turn a negative level into a huge index. The board has been cleared by this
    // point, so a refused level leaves it empty.
    if (!levels || level < 1 || At(level) > levels->gameRankList.size()) {
        LevelDecoder::LogRefusal(level, "no such level in the level data");
        return false;
    }
    return SetMap(levels->gameRankList[At(level - 1)]);
}

bool IngameMapManager::StartLevel(const GameInfo_Json& record) {
    ResetLevel();
    return SetMap(record);
}

void IngameMapManager::StartLevelDirect(int level) {
    // The old board goes away before the fetch starts. StartLevel resets once more when the record
    // arrives, which also clears anything built in the meantime.
    ResetLevel();
    NetworkManager* network = NetworkManager::Instance();
    if (!network) {
        engine::Debug::LogWarning("error");
        onDirectLevelFailed.Invoke();
        return;
    }
    // The answer may come after this manager is gone, so the callback holds a Ref and checks it
    // instead of capturing a bare pointer. Success and failure are reported only through the two
    // events, since this call has returned long before.
    network->GetLevelDataDirect(level, [self = engine::Ref<IngameMapManager>(this)](std::optional<GameInfo_Json> record) {
        IngameMapManager* map = self.get();
        if (!map) return;
        if (!record) { // the fetch has logged why
            map->onDirectLevelFailed.Invoke();
            return;
        }
        // The same checked decoding as a built-in level: a record that does not read whole is refused.
        if (!map->StartLevel(*record)) {
            engine::Debug::LogWarning("error");
            map->onDirectLevelFailed.Invoke();
            return;
        }
        map->onDirectLevelBuilt.Invoke();
    });
}

bool IngameMapManager::SetMap(const GameInfo_Json& record) {
    // The decoder is given a way to ask whether an object's template is registered. Without a plan
    // the function leaves before anything has been spawned, so there is nothing to undo here.
    const LevelDecoder::Result decoded =
        LevelDecoder::Decode(record, [](const std::string& objectName) { return engine::Templates::Has(objectName); });
    if (!decoded.plan) return false;
    const LevelPlan& plan = *decoded.plan;

    // The order counts: the goals make the drop caps the blocks charge, and the drop rates
    // make the colours the blocks draw from.
    SetGoals(plan);
    SetDropRates(plan);
    // Covers are tried only when the blocks succeeded, since they are attached to tiles that
    // SetBlocks made. If either step fails, some pieces may already stand on the board, and
    // ResetLevel hands them back to the pool.
    if (!SetBlocks(plan) || !SetBlockCovers(plan)) {
        LevelDecoder::LogRefusal(record.gid, "the in-level pool could not make its objects");
        ResetLevel();
        return false;
    }
    SetDropBlocks(plan);
    // This has to follow the covers, because the list leaves out blocks under a hard cover.
    SetGenericPosList();
    PrepareEffects();

    // The session takes the goals, the thresholds and the moves from here.
    onLevelBuilt.Invoke(plan);
    // The event above fires last, so its listeners find the board, the caps and the drop queues
    // complete.
    return true;
}

void IngameMapManager::PrepareEffects() {
    // A tap can pop every block of a colour; each pop shows its colour's crush effect.
    std::map<std::string, int, std::less<>> crushes;
    // The count is taken by effect name: 23 blocks with "FX_BlockCrushR" prewarm 23 of that
    // effect, so popping them all at once finds the objects ready.
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y)
            if (const auto* generic = dynamic_cast<const GenericBlock*>(GetBlock(x, y))) ++crushes[generic->fxName];
    engine::Pool& pool = ObjectPool();
    for (const auto& [effect, count] : crushes) pool.Prewarm(effect, count);
    // The first special of the level: the block and what it shows when it goes off.
    for (const char* name :
         {"RocketBlock", "TNTBlock", "UFOBlock", "FX_BlockRocket", "FX_BlockTNTBoom", "FX_BlockWildLine"})
        pool.Prewarm(name, 1);
}

void IngameMapManager::ResetLevel() {
    engine::Pool& pool = ObjectPool();
    const auto giveBack = [&pool](engine::Component* piece) {
        if (piece && pool.IsSpawned(piece->gameObject())) pool.Despawn(piece->gameObject());
    };
    for (auto& column : tiles)
        for (engine::Ref<TileBase>& cell : column) {
            if (TileBase* tile = cell.get()) {
                // The tile goes back last because the cover and the block are reached through it.
                // giveBack skips null and anything that is not spawned, so a half-built board can
                // be cleared in the same way as a full one.
                giveBack(tile->PopBlockCover());
                giveBack(tile->PopBlock());
                giveBack(tile);
            }
            cell = nullptr;
        }
    blocksPos = {};
    InitQueue();
    for (auto& slot : dropRates) slot.reset();
    // The entries stay and only their flags are cleared, so that colours of the previous level do
    // not count as droppable in the next. SetDropRates sets the flags again.
    for (auto& [code, entry] : randCodeDic) entry.level = 0;
    if (!isInitBaseData) {
        InitBaseData();
        isInitBaseData = true;
    }
    dropableGoals.clear();
    // Not in the original reset; a second build on the same board must not inherit them.
    genericPosList.clear();
    isJellyLevel = false;
    // A level left during a spread must not hand its refused taps or its cancelled spread on.
    isJellyFX = false;
    removeJellyThisTurn = false;
    noDroppableColourLogged = false;
}

void IngameMapManager::InitBaseData() {
    codeDic = CodeTable();
    randCodeDic.clear();
    for (int c = 0; c < ToInt(BLOCK_COLOR_TYPE::MAX); ++c) {
        // Colour 0 gets the code "b1", colour 1 gets "b2" and so on. Its entry starts with level
        // 0, which means that the colour does not drop until a level's rates name it.
        colorCode[At(c)] = "b" + std::to_string(c + 1);
        randCodeDic.emplace(colorCode[At(c)], IngameMapCode("GenericBlock", static_cast<BLOCK_COLOR_TYPE>(c), 0));
    }
}

void IngameMapManager::InitQueue() {
    for (auto& queue : dropBlocks) queue.clear();
}

void IngameMapManager::SetGoals(const LevelPlan& plan) {
    GameGlobalData::collectList = plan.collectList;
    // One collect record a goal, in order: each takes its goal's icon.
    const auto icons = DataParsingManager::GoalCodeTable(IngameImageManager::Instance());
    // Goals and collect records are matched by position, so the loop stops at the shorter list. A
    // goal without a row in the icon table keeps the sprite it came with.
    for (std::size_t i = 0; i < plan.goals.size() && i < GameGlobalData::collectList.size(); ++i)
        if (const auto row = icons.find(plan.goals[i].code); row != icons.end())
            GameGlobalData::collectList[i].sprite = row->second.sprite;
    for (const LevelPlan::Goal& goal : plan.goals) SetDropableGoalCount(goal.code, goal.count);
}

void IngameMapManager::SetDropRates(const LevelPlan& plan) {
    // A column may have no list at all. It adds no colours here, and RollDropRate answers "rand"
    // for it.
    dropRates = plan.dropRates;
    // A colour that stands in the drop rates drops, whatever its weight.
    for (const auto& list : dropRates)
        for (const IngameDropRate& entry : list.value_or(std::vector<IngameDropRate>{}))
            if (const auto colour = randCodeDic.find(entry.name); colour != randCodeDic.end())
                colour->second.level = 1;
}

// Null means either that the pool made no object or that the object lacks the wanted component; in
// the second case the object is handed back first, so nothing stays spawned without an owner. The
// caller becomes responsible for a returned piece: unless it is put in a cell, ResetLevel will not
// find it.
template <class T>
T* IngameMapManager::TakeFromPool(const std::string& objectName, const engine::Ref<engine::GameObject>& parent,
                                  engine::Vector3 position) {
    engine::Pool& pool = ObjectPool();
    engine::GameObject* object = pool.Spawn(objectName, parent.get());
    if (!object) return nullptr;
    T* piece = object->GetComponent<T>();
    if (!piece) {
        engine::Debug::LogError("[MAP] pool object '" + objectName + "' is not a board piece of its kind");
        pool.Despawn(object);
        return nullptr;
    }
    // The position is local to the parent given to Spawn, in the same units as CellPosition.
    object->transform().localPosition = position;
    return piece;
}

void IngameMapManager::FitPieceClip() {
    engine::SpriteClip* clip = blockContainer ? blockContainer->GetComponent<engine::SpriteClip>() : nullptr;
    if (!clip) return;
    // Exact at the top, where refills come in; the edge cells' hints may reach past the other sides.
    constexpr float kEdgeRoom = 0.35f;
    // Cell positions are centres, so the board's outline lies half a cell outside the first and
    // last ones. If the outline runs from -4.5 to 4.5 both ways, the area starts at -4.85, is 9.7
    // wide and 9.35 high, and its top is exactly 4.5. Refills above that line stay hidden until
    // they fall in.
    const float edge = static_cast<float>(kBoardSize) - 0.5f;
    const engine::Vector3 low = CellPosition(-0.5f, -0.5f);
    const engine::Vector3 high = CellPosition(edge, edge);
    clip->area = {low.x - kEdgeRoom, low.y - kEdgeRoom, high.x - low.x + 2.f * kEdgeRoom, high.y - low.y + kEdgeRoom};
}

bool IngameMapManager::SetBlocks(const LevelPlan& plan) {
    // CellPosition reads these shared gaps, so they must hold the new level's values before the
    // clip is fitted or any piece is placed.
    GAME_STATIC_VARS::MAP_WIDTH_GAP = plan.blocks.widthGap;
    GAME_STATIC_VARS::MAP_HEIGHT_GAP = plan.blocks.heightGap;
    FitPieceClip();

    for (int x = 0; x < kBoardSize; ++x) {
        int tilesInColumn = 0;
        for (int y = 0; y < kBoardSize; ++y) {
            const std::string& code = plan.blocks.codes[At(x)][At(y)];
            // "0" leaves a hole without a tile, and "bn" further down gives a tile without a
            // block. Only the second can receive falling blocks and refills.
            if (code == "0") continue;
            auto* tile = TakeFromPool<TileBase>("BackgroundTile", backgroundTileContainer, CellPosition(x, y));
            if (!tile) return false;
            tile->SetXY(x, y);
            tiles[At(x)][At(y)] = tile;
            // The rows that have tiles are packed from the front. In a column with holes at rows 0
            // and 3, the entries begin 1, 2, 4.
            blocksPos[At(x)][At(tilesInColumn++)] = y;
            if (code == "bn") continue;
            if (code == "ojl") isJellyLevel = true;

            const IngameMapCode& entry = codeDic.at(code);
            // A code with an anchor offset is drawn half a cell to the right, so that its picture
            // covers two columns. Only the picture moves: the block still belongs to the tile at
            // (x, y).
            const std::optional<float> anchorOffset = LevelDecoder::AnchorYOffset(code);
            const engine::Vector3 position =
                anchorOffset ? CellPosition(static_cast<float>(x) + 0.5f, static_cast<float>(y) + *anchorOffset)
                             : CellPosition(x, y);
            auto* block = TakeFromPool<BlockBase>(entry.name, blockContainer, position);
            if (!block) return false;
            block->SetData(entry.color, entry.level);
            tile->SetIdleBlock(block);
            // Pieces already on the board use up the cap, so a goal of 10 with 4 placed here
            // leaves 6 to drop. The result is ignored because the level's own pieces are placed
            // even when the cap is spent.
            TryDecreaseDropableGoalCount(code);
        }
    }

    // Cluster colours wait until the whole board is filled, because the flood fill has to see
    // every neighbour. Each cluster still flagged takes one random colour, and the fill clears its
    // flags, so a cluster is coloured once.
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y)
            if (BlockBase* block = GetBlock(x, y); block && block->isNeedClusterColorSet())
                SetClusterColor(x, y, GetRandomDropRates());
    ChangeRocketCodeDic();
    return true;
}

void IngameMapManager::SetClusterColor(int x, int y, BLOCK_COLOR_TYPE color) {
    // The loop climbs the column while each step recurses to the left, to the right and downwards,
    // so the whole connected group is reached. Leaving the board, an empty cell or a block that is
    // already coloured ends a branch.
    for (; IsOnBoard(x, y); ++y) {
        BlockBase* block = GetBlock(x, y);
        if (!block || !block->isNeedClusterColorSet()) return;
        // Level 1 clears the block's own flag, and this must happen before the recursion:
        // otherwise two neighbours would call each other without end.
        block->SetData(color, 1);
        SetClusterColor(x - 1, y, color);
        SetClusterColor(x + 1, y, color);
        SetClusterColor(x, y - 1, color);
    }
}

void IngameMapManager::ChangeRocketCodeDic() {
    // Rockets placed from here on skip their first turn; those of the block string have theirs.
    for (const auto& [code, level] : {std::pair{"srh", -1}, std::pair{"srv", -2}, std::pair{"srr", -3}})
        codeDic.at(code).level = level;
}

bool IngameMapManager::SetBlockCovers(const LevelPlan& plan) {
    for (const LevelPlan::Cover& item : plan.covers) {
        auto* cover = TakeFromPool<BlockCoverBase>(codeDic.at(item.code).name, blockCoverContainer,
                                                   CellPosition(item.x, item.y));
        if (!cover) return false;
        // The tile is used unchecked, so the plan may name only cells that SetBlocks has given a
        // tile.
        tiles[At(item.x)][At(item.y)]->SetBlockCover(cover);
    }
    return true;
}

void IngameMapManager::SetDropBlocks(const LevelPlan& plan) {
    for (int x = 0; x < kBoardSize; ++x)
        for (const std::string& code : plan.dropBlocks[At(x)]) dropBlocks[At(x)].push_back(code);
}

void IngameMapManager::SetGenericPosList() {
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y) {
            BlockBase* block = GetBlock(x, y);
            // The same three conditions decide which blocks the shuffle moves: no special, no
            // obstacle and no hard cover.
            if (block && block->GetSpecial() == SPECIAL_BLOCK_TYPE::NONE &&
                block->GetObstacle() == OBSTACLE_BLOCK_TYPE::NONE && !block->HasHardCover())
                genericPosList.push_back(CellKey(x, y));
        }
}

// ---- drop caps ----

void IngameMapManager::SetDropableGoalCount(const std::string& code, int count) {
    // Only the names that CapFamily returns can carry a cap. A goal with any other code puts no
    // limit on what drops.
    if (code != "ojb1" && code != "os" && code != "opc1") return;
    if (!dropableGoals.emplace(code, count).second)
        engine::Debug::LogError("[MAP] a second goal '" + code + "' with a drop cap; the first cap stays");
}

// This both asks and charges: true means the code may drop, and if its family has a cap, one has
// been taken off it. Call it once for each piece that is really placed. False comes back only for
// a spent cap, and then nothing changes.
bool IngameMapManager::TryDecreaseDropableGoalCount(const std::string& code) {
    if (dropableGoals.empty()) return true;
    const std::optional<std::string_view> family = CapFamily(code);
    if (!family) return true;
    const auto cap = dropableGoals.find(std::string(*family));
    if (cap == dropableGoals.end()) return true;
    if (cap->second <= 0) return false;
    --cap->second;
    return true;
}

std::string IngameMapManager::RollDropRate(int x, bool useDropCaps) {
    constexpr int kCappedRolls = 32;
    const std::vector<IngameDropRate>* list = x >= 0 && x < kBoardSize && dropRates[At(x)] ? &*dropRates[At(x)]
                                                                                         : nullptr;
    if (!list || list->empty()) {
        engine::Debug::LogWarning(engine::Format("[MAP] column {0} has no drop rates; a random plain block drops", x));
        return "rand";
    }
    // "rand" only with a total of 0
    const auto roll = [&] { return DropCodeForRoll(*list, random.Next(list->back().number)); };
    if (!useDropCaps) return roll();
    // Rolling again keeps the column's weights among the codes that are still allowed. The limit
    // of 32 keeps a list whose caps are all spent from rolling forever.
    for (int attempt = 0; attempt < kCappedRolls; ++attempt)
        if (std::string code = roll(); TryDecreaseDropableGoalCount(code)) return code;
    // The caps kept refusing: the first entry they still allow, else a plain block.
    int previous = 0;
    for (const IngameDropRate& entry : *list) {
        // The numbers are running totals, so an entry has weight only if it exceeds the one
        // before. With 30, 30, 50 the second entry can never be rolled and is skipped here too.
        // The call charges the cap for the entry it returns.
        if (entry.number > previous && TryDecreaseDropableGoalCount(entry.name)) return entry.name;
        previous = entry.number;
    }
    engine::Debug::LogWarning(
        engine::Format("[MAP] the drop caps refuse every code of column {0}; a random plain block drops", x));
    return "rand";
}

// ==== gravity, refill and the end of turn ====

namespace {

using STATE = BLOCK_STATE_TYPE;

bool IsPlain(BlockBase& bb) {
    return bb.GetSpecial() == SPECIAL_BLOCK_TYPE::NONE && bb.GetObstacle() == OBSTACLE_BLOCK_TYPE::NONE;
}

// The pang pass settles an obstacle's pending hit; true when the obstacle is used up.
bool TakeObstacleHit(BlockBase& bb) {
    auto* obstacle = dynamic_cast<ObstacleBlock*>(&bb);
    return obstacle && obstacle->TryObstaclePang();
}

bool IsBringDownKind(BlockBase& bb) {
    return bb.GetObstacle() == OBSTACLE_BLOCK_TYPE::BRING_DOWN || bb.GetObstacle() == OBSTACLE_BLOCK_TYPE::BRING_DOWN_2X2;
}

constexpr const char* kFallbackDropCode = "rand";
constexpr double kPendingHitPassSeconds = 0.3; // the pass that peels a chocolate's pending hit

// The pang pass's goal count for a removed block.
bool CountsWhenRemoved(BlockBase& bb) {
    switch (bb.GetObstacle()) {
    case OBSTACLE_BLOCK_TYPE::CAN:
    case OBSTACLE_BLOCK_TYPE::PUMPKIN_2X2: return false;
    case OBSTACLE_BLOCK_TYPE::BRING_DOWN_2X2: {
        auto* piece = dynamic_cast<BringDown2x2Block*>(&bb);
        return piece && piece->isLeftBottom();
    }
    default: return true;
    }
}

} // namespace

IngameMapManager::ColumnSlots IngameMapManager::SlotsOfColumn(int x) const {
    // Slots number the tiles of a column from the bottom and leave holes out. Without a tile at
    // row 3 the rows are 0, 1, 2, 4 and so on, so slot 3 is row 4 and a falling block passes
    // straight through the hole.
    ColumnSlots slots;
    for (int y = 0; y < kBoardSize; ++y)
        if (IsTileExist(x, y)) slots.rows[static_cast<std::size_t>(slots.count++)] = y;
    return slots;
}

// Each column is settled in one walk from the bottom up. slot is the lowest place still open to a
// survivor, and free counts the tiles emptied since the last barrier. In a full column of nine
// that loses only row 1, row 0 stays, rows 2 to 8 each move down one, and free is 1, so a single
// refill lands in row 8.
void IngameMapManager::PangBlocks(bool isMoveCount) {
    int bringDown2x2Count = 0; // left-bottom quarters met as barriers: the pieces to sink
    bool pendingObstacleHit = false; // a chocolate still holds a hit for the next pass
    for (int x = 0; x < kBoardSize; ++x) {
        // The column's slots come from its tiles, the cells blocks can stand on.
        const ColumnSlots slots = SlotsOfColumn(x);
        const auto slotRow = [&slots](int slot) { return slots.rows[static_cast<std::size_t>(slot)]; };
        int free = 0;
        int slot = 0;
        for (int y = 0; y < kBoardSize; ++y) {
            BlockBase* bb = GetBlock(x, y);
            if (!bb) {
                if (IsTileExist(x, y)) ++free;
                continue;
            }
            // The marks of earlier cluster counts no longer hold once blocks move, so they are
            // cleared before the cell is settled.
            bb->SetClusterCheckID(-1);
            const STATE blockState = bb->GetBlockState();
            if (blockState == STATE::PANG && IsPlain(*bb)) onScore.Invoke(20);

            if (blockState == STATE::PANG || blockState == STATE::PANG_WITHOUT_SCORE) {
                // Cans and pumpkin 2×2s count themselves; a bring-down 2×2 counts on its
                // left-bottom quarter only.
                if (CountsWhenRemoved(*bb)) onBlockCollected.Invoke(bb, false);
                // The kind is read before Pang, which can hand the block back to the pool; bb must
                // not be relied on after that call.
                const bool bringDown = IsBringDownKind(*bb);
                bb->Pang();
                PopBlock(x, y);
                // A removed block never lies under a hard cover: a hit on one is a COVER_PANG.
                if (BlockCoverBase* cover = GetBlockCover(x, y); cover && !bringDown && !cover->IsHardCover()) {
                    PopBlockCover(x, y);
                    cover->Break();
                }
                ++free;
                continue;
            }

            // Remembers that the hard cover went in this pass. The block underneath is then not
            // held as a barrier for its cover or its state, and it can fall at once.
            bool coverBroken = false;
            if (blockState == STATE::COVER_PANG && bb->TryCoverPang()) {
                if (BlockCoverBase* cover = PopBlockCover(x, y)) cover->Break();
                coverBroken = true;
            }
            // An obstacle with hits left makes the call return false and goes on below as a
            // survivor, so a partly damaged one can still fall if its kind allows it.
            if (blockState == STATE::OBSTACLE_PANG && TakeObstacleHit(*bb)) {
                // Used up: counted, and off the board, except the toaster, which stays as a barrier.
                const OBSTACLE_BLOCK_TYPE obstacle = bb->GetObstacle();
                if (obstacle != OBSTACLE_BLOCK_TYPE::CAN && obstacle != OBSTACLE_BLOCK_TYPE::PUMPKIN_2X2)
                    onBlockCollected.Invoke(bb, false);
                // Tells the end of the turn that jelly was removed, so that it does not spread in
                // the same move.
                if (obstacle == OBSTACLE_BLOCK_TYPE::JELLY) removeJellyThisTurn = true;
                if (obstacle != OBSTACLE_BLOCK_TYPE::TOASTER) {
                    bb->Pang();
                    PopBlock(x, y);
                    ++free;
                    continue;
                }
            }

            if (auto* chocolate = AsKind<ChocolateBlock>(bb);
                chocolate && chocolate->remainComboPang > 0 && bb->GetBlockState() == STATE::OBSTACLE_PANG)
                pendingObstacleHit = true;
            // A survivor: a barrier holds its cell and closes the free tiles below it.
            const bool barrier = !bb->CanDropableType() ||
                                 (!coverBroken && (bb->GetBlockState() == STATE::READY_TO_PANG || bb->HasHardCover())) ||
                                 bb->GetObstacle() == OBSTACLE_BLOCK_TYPE::BRING_DOWN_2X2;
            if (barrier) {
                if (auto* piece = AsKind<BringDown2x2Block>(bb); piece && piece->isLeftBottom())
                    ++bringDown2x2Count;
                // The tiles up to and including this one are taken: the next slot is the one above.
                slot = 0;
                while (slot < slots.count && slotRow(slot) <= y) ++slot;
                // Empty tiles under a barrier get no refill, since nothing can fall past it. In a
                // full-height column with a barrier at row 4, slot restarts at row 5 and only gaps
                // from there upwards count.
                free = 0;
                continue;
            }
            const int target = slotRow(slot); // slot + free never passes the tiles seen so far
            // PopBlock empties the old cell while the arguments are evaluated, so the block has
            // left row y before the lower tile takes it. The false marks it as a block that was
            // already on the board.
            if (target != y)
                SetNewBlock(x, target, PopBlock(x, y), false);
            else if (auto* bringDown = coverBroken ? dynamic_cast<BringDownBlock*>(bb) : nullptr)
                bringDown->CheckPangAfterCoverPang(); // freed where it stands: maybe at the bottom
            ++slot;
        }

        // Refills start one row above another, so the second of two starts at kRefillFirstRow + 1
        // and they fall without overlapping. Their codes are drawn in landing order, lowest tile
        // first, which keeps a scripted queue in its written order.
        for (int k = 0; k < free && slot < slots.count; ++k, ++slot)
            SpawnRefill(x, kRefillFirstRow + k, slotRow(slot), NextRefillCode(x, true));
    }

    // These pieces span two columns, so they are sunk only after every column has settled.
    if (bringDown2x2Count > 0) SetBlocksByBringDown2x2(bringDown2x2Count);

    IngameMatchManager* match = IngameMatchManager::Instance();
    // A chocolate hit twice by one blast (TNT x rocket's crossing) keeps a hit for the next pass;
    // the move must bring that pass, or the chocolate stays hit with nothing to settle it.
    if (match && pendingObstacleHit) match->StartCoroutine(match->TryPang(kPendingHitPassSeconds, false));
    // The turn ends only when no special and no delayed pass is outstanding. Otherwise a later
    // pass comes through here again and ends it, so rockets turn and jelly spreads once a move and
    // not once a blast.
    if (match && match->lastSpecialCount < 1 && match->remainingPang + match->tntRemainingPang == 0)
        UpdateBlockImage(isMoveCount);

    // The flag keeps a second routine from starting while one is still placing the queued
    // boosters.
    if (HasQueuedStartItem() && !IsSettingStartItem) StartCoroutine(SetItemAfterDrop());
}

std::string IngameMapManager::NextRefillCode(int x, bool throughCaps) {
    auto& queue = dropBlocks[static_cast<std::size_t>(x)];
    if (!queue.empty()) {
        std::string code = std::move(queue.front());
        queue.pop_front();
        return code; // scripted drops never go through the caps
    }
    return RollDropRate(x, throughCaps);
}

// The first entry whose running total exceeds r wins. With totals 30, 50 and 100, a roll of 29
// gives the first entry, 30 the second and 99 the third. Nothing matches when r reaches the last
// total, or when the list is empty.
std::string IngameMapManager::DropCodeForRoll(const std::vector<IngameDropRate>& rates, int r) {
    for (const IngameDropRate& rate : rates)
        if (rate.number > r) return rate.name;
    return kFallbackDropCode;
}

void IngameMapManager::SpawnRefill(int x, int startRow, int targetRow, const std::string& code) {
    auto entry = codeDic.find(code);
    if (entry == codeDic.end()) {
        engine::Debug::LogError("[IngameMapManager] refill code \"" + code + "\" is not a map code; dropping \"rand\"");
        entry = codeDic.find(kFallbackDropCode);
        if (entry == codeDic.end()) return;
    }
    engine::GameObject* object = ObjectPool().Spawn(entry->second.name, blockContainer.get());
    BlockBase* bb = object ? object->GetComponent<BlockBase>() : nullptr;
    if (!bb) {
        engine::Debug::LogError("[IngameMapManager] no block object \"" + entry->second.name + "\" for refill code \"" +
                                code + "\"");
        if (object) ObjectPool().Despawn(object);
        return;
    }
    // The picture starts above the board while the block is given its final cell at once. From
    // then on scans find it at targetRow, even while it is still falling.
    bb->transform().localPosition = CellPosition(x, startRow);
    bb->SetData(entry->second.color, entry->second.level);
    SetNewBlock(x, targetRow, bb, true);
}

// ---- the end of turn ----

void IngameMapManager::UpdateBlockImage(bool isMoveCount) {
    // Once play is over the board still settles, but no rocket turns, no jelly grows and touch is
    // not opened from here.
    if (!rules.inPlay) return;

    if (rules.selectedItem != ITEM_TYPE::NONE) {
        // The item's own tap: rockets, dome plates and jelly sit this turn out.
        rules.selectedItem = ITEM_TYPE::NONE;
        onItemUsed.Invoke();
        removeJellyThisTurn = false;
    } else if (isMoveCount) {
        // One scan, column by column and bottom to top: rockets turn, and dome plates not hit
        // in this move close again.
        for (int x = 0; x < kBoardSize; ++x)
            for (int y = 0; y < kBoardSize; ++y) {
                BlockBase* block = GetBlock(x, y);
                if (auto* rocket = AsKind<RocketBlock>(block)) rocket->ChangeDirection();
                else if (auto* plate = AsKind<DomePlateBlock>(block)) plate->TryRollbackState();
            }
        // Jelly spreads only at the end of a counted move in which none was removed. A removal
        // buys one move, and the flag is used up by it.
        if (isJellyLevel) {
            if (removeJellyThisTurn)
                removeJellyThisTurn = false;
            else
                TryAddJelly();
        }
    }
    // Both run whichever branch was taken, since blocks may have moved in any case. Direction
    // changes and new jelly come first, so that the pictures and the search for a move see the
    // final board.
    UpdateClusterImages();
    UpdateSpecialHint();
}

void IngameMapManager::ResetClusterCheckIDs() {
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y)
            if (BlockBase* bb = GetBlock(x, y)) bb->SetClusterCheckID(-1);
}

void IngameMapManager::UpdateClusterImages() {
    IngameMatchManager* match = IngameMatchManager::Instance();
    if (!match) return;

    canMove = true;
    // Boosters still waiting to be placed count as a move, because each will put a special on the
    // board.
    bool found = remain_start_item_rocket + remain_start_item_tnt + remain_start_item_ufo > 0;
    std::array<int, 6> colorCounts{};
    BlockBase* first = nullptr;
    BlockBase* last = nullptr;
    ResetClusterCheckIDs();
    // A cluster is measured once, from its first cell; its other cells carry that pass's mark.
    std::array<int, kBoardSize * kBoardSize> clusterSizes{};
    int id = 0;
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y) {
            BlockBase* bb = GetBlock(x, y);
            if (!bb || bb->HasHardCover()) continue;
            if (bb->GetSpecial() != SPECIAL_BLOCK_TYPE::NONE) {
                found = true;
                continue;
            }
            if (bb->GetObstacle() != OBSTACLE_BLOCK_TYPE::NONE) continue;
            const BLOCK_COLOR_TYPE color = bb->GetColor();
            if (ToInt(color) >= 0 && ToInt(color) < ToInt(BLOCK_COLOR_TYPE::MAX))
                ++colorCounts[static_cast<std::size_t>(ToInt(color))];
            const int seen = bb->GetClusterCheckID();
            // A mark left by this scan is also an index into clusterSizes. If the first cell
            // measures 3 with id 0, all three cells carry 0, and the other two read slot 0 instead
            // of counting again.
            const int size =
                seen >= 0 ? clusterSizes[static_cast<std::size_t>(seen)] : match->GetMatchCount(x, y, color, id);
            // The id advances for cells already measured as well, which leaves some slots unused
            // as marks but keeps every id below the number of cells. The array therefore cannot
            // overflow.
            clusterSizes[static_cast<std::size_t>(id++)] = size;
            bb->ChangeClusterImage(size);
            if (size > 1) found = true;
            if (!first) first = bb;
            last = bb;
        }

    // No colour twice on the board: the last plain block takes the first one's colour, so
    // that the shuffle has a pair to bring together.
    const bool anyPair = std::any_of(colorCounts.begin(), colorCounts.end(), [](int n) { return n > 1; });
    // A board whose plain blocks all differ in colour could be shuffled forever without giving a
    // pair. This is skipped when any move was found, and when there are fewer than two plain
    // blocks to work with.
    if (!anyPair && !found && first && last && first != last) {
        // The cell is read before the block goes back to the pool, because the replacement needs
        // it.
        const int x = last->GetX();
        const int y = last->GetY();
        engine::Pool& pool = ObjectPool();
        if (pool.IsSpawned(last->gameObject())) pool.Despawn(last->gameObject());
        PopBlock(x, y);
        engine::GameObject* object = pool.Spawn("GenericBlock", blockContainer.get());
        if (BlockBase* replacement = object ? object->GetComponent<BlockBase>() : nullptr) {
            replacement->transform().localPosition = CellPosition(x, y);
            replacement->SetData(first->GetColor(), 0);
            SetIdleBlock(x, y, replacement);
        }
    }

    onTurnSettled.Invoke();
    // Finding a move opens the touch lock taken in MakeSpecialBlock or DoShuffleItem. It also
    // forgets an expired fall wait, so the next stuck board gets a full wait of its own.
    if (found) {
        fallWaitExpired_ = false;
        onTouchLock.Invoke(false);
        return;
    }

    // No cluster can be tapped, so this asks the match manager whether any uncovered plain block
    // can still be connected with another one. The first yes ends the search.
    bool anyConnected = false;
    for (int x = 0; x < kBoardSize && !anyConnected; ++x)
        for (int y = 0; y < kBoardSize && !anyConnected; ++y) {
            BlockBase* bb = GetBlock(x, y);
            anyConnected = bb && IsPlain(*bb) && !bb->HasHardCover() && match->CheckConnectOtherGeneralBlock(x, y);
        }
    // There are three outcomes. Without any connection canMove turns false and the settled event
    // fires again, so that its listeners see it. With blocks still falling the check is repeated
    // after they land. Otherwise the board is at rest and onNoClusterToTap reports it.
    if (!anyConnected) {
        canMove = false;
        onTurnSettled.Invoke();
    } else if (isAnyDropState() && !fallWaitExpired_) {
        StartCoroutine(WaitNUpdateClusterImages());
    } else {
        fallWaitExpired_ = false;
        onNoClusterToTap.Invoke();
    }
}

engine::Routine IngameMapManager::WaitNUpdateClusterImages() {
    constexpr double kPollSeconds = 0.1;
    const int firstFrame = engine::Time::frameCount();
    // The cell is read again after every pause, because its block may have landed, moved on or
    // gone. Cells are waited for one after another, so a cell that has been passed is not looked
    // at again here.
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y)
            while (GetBlock(x, y) && GetBlock(x, y)->GetBlockState() == STATE::DROP) {
                // The limit covers the whole scan and not each cell. Setting the flag before the
                // new check makes that check take its last branch; without it a block stuck in
                // DROP would start one wait after another.
                if (engine::Time::frameCount() - firstFrame >= kMaxFallWaitFrames) {
                    engine::Debug::LogWarning("[IngameMapManager] the block at (" + std::to_string(x) + ", " +
                                              std::to_string(y) + ") is still falling after " +
                                              std::to_string(kMaxFallWaitFrames) + " frames; the board goes on");
                    fallWaitExpired_ = true;
                    UpdateClusterImages();
                    co_return;
                }
                co_await engine::WaitForSeconds(kPollSeconds);
            }
    UpdateClusterImages();
}

void IngameMapManager::UpdateSpecialHint() {
    // Each pair of uncovered specials side by side in a column, then in a row, shows its hint.
    const auto markPairs = [this](bool byColumns) {
        for (int line = 0; line < kBoardSize; ++line) {
            SpecialBlock* previous = nullptr;
            for (int i = 0; i < kBoardSize; ++i) {
                auto* special = AsKind<SpecialBlock>(byColumns ? GetBlock(line, i) : GetBlock(i, line));
                // Old hints are cleared in the column pass only. Clearing them in the row pass too
                // would wipe out pairs that the column pass has just found.
                if (special && byColumns) special->SetActiveHint(false);
                // An empty cell, an ordinary block or a covered special breaks the chain, so only
                // direct neighbours form a pair.
                if (!special || special->HasHardCover()) {
                    previous = nullptr;
                    continue;
                }
                if (previous) {
                    previous->SetActiveHint(true);
                    special->SetActiveHint(true);
                }
                previous = special;
            }
        }
    };
    // Columns have to come first, because that pass does the clearing. UpdateHintFX runs after
    // both, when each special's flag is final.
    markPairs(true);
    markPairs(false);
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y)
            if (auto* special = AsKind<SpecialBlock>(GetBlock(x, y))) special->UpdateHintFX();
}

void IngameMapManager::UpdateClusterAndHint() {
    UpdateClusterImages();
    UpdateSpecialHint();
}

void IngameMapManager::RemoveAllSpecialHint() {
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y)
            if (auto* special = AsKind<SpecialBlock>(GetBlock(x, y))) special->RemoveHintFX();
}

void IngameMapManager::RemoveAllClusterImage() {
    // A size of 1 is below every hint tier, so each plain block returns to its ordinary face.
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y)
            if (BlockBase* bb = GetBlock(x, y)) bb->ChangeClusterImage(1);
}

// ---- shuffle ----

void IngameMapManager::DoShuffle() { StartCoroutine(ShuffleBlocks(false)); }

void IngameMapManager::DoShuffleItem() {
    // Touch is closed before the delay in ShuffleBlocks, so no tap can change the board in
    // between. UpdateClusterImages opens it again when the shuffled board has a move. The item is
    // deselected before its use is announced.
    onTouchLock.Invoke(true);
    rules.selectedItem = ITEM_TYPE::NONE;
    onItemUsed.Invoke();
    StartCoroutine(ShuffleBlocks(true));
}

bool IngameMapManager::HasMoveAfterShuffle() {
    IngameMatchManager* match = IngameMatchManager::Instance();
    if (!match) return false;
    // The ids start from 0 again on every call, so marks from the last attempt must go first or
    // they could be taken for marks of this one.
    ResetClusterCheckIDs();
    int id = 0;
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y) {
            BlockBase* bb = GetBlock(x, y);
            if (!bb || bb->HasHardCover()) continue;
            if (bb->GetSpecial() != SPECIAL_BLOCK_TYPE::NONE) return true;
            if (bb->GetObstacle() != OBSTACLE_BLOCK_TYPE::NONE) continue;
            if (match->GetMatchCount(x, y, bb->GetColor(), id) > 1) return true;
            ++id;
        }
    return false;
}

engine::Routine IngameMapManager::ShuffleBlocks(bool isItem) {
    co_await engine::WaitForSeconds(isItem ? 0.3 : 0.9);

    std::vector<engine::Ref<BlockBase>> listed;
    bool moveFound = false;
    for (int attempt = 0; attempt < kMaxShuffleAttempts && !moveFound; ++attempt) {
        listed.clear();
        // The list is built from the board again for each attempt, with only plain uncovered
        // blocks. Specials, obstacles and covered blocks keep their cells.
        for (int x = 0; x < kBoardSize; ++x)
            for (int y = 0; y < kBoardSize; ++y)
                if (BlockBase* bb = GetBlock(x, y); bb && IsPlain(*bb) && !bb->HasHardCover()) {
                    // Only the first attempt records the cells, so after several attempts each
                    // block still remembers where it stood before the shuffle.
                    if (attempt == 0) bb->SetPrevXY(x, y);
                    listed.emplace_back(bb);
                }
        // Each round picks one of the first n blocks and swaps it with the last of them, which is
        // then final. Five blocks take four rounds, for n from 5 down to 2. The pick may be the
        // last block itself, which then stays where it is.
        for (std::size_t n = listed.size(); n >= 2; --n) {
            const auto i = static_cast<std::size_t>(random.Next(static_cast<int>(n)));
            BlockBase* a = listed[i].get();
            BlockBase* b = listed[n - 1].get();
            // The cell of a is saved first, since SetIdleBlock gives a new coordinates and b would
            // otherwise have nowhere to go.
            const int ax = a->GetX(), ay = a->GetY();
            SetIdleBlock(b->GetX(), b->GetY(), a);
            SetIdleBlock(ax, ay, b);
            // The list follows the board, so that the next round picks among the blocks not yet
            // final.
            std::swap(listed[i], listed[n - 1]);
        }
        moveFound = HasMoveAfterShuffle();
    }
    if (!moveFound)
        engine::Debug::LogWarning("[IngameMapManager] no arrangement with a move after " +
                                  std::to_string(kMaxShuffleAttempts) + " shuffles; the last one stays");

    // The pictures move once, after the final arrangement, so rejected attempts are never seen.
    for (const engine::Ref<BlockBase>& bb : listed)
        if (bb) bb->UpdatePositionByColRow();
    if (isItem) AudioManager::PlayEffect(SoundCommon::INGAME_ITEM_SHUFFLE, false);
    UpdateClusterImages();
}

// ---- jelly ----

void IngameMapManager::TryAddJelly() {
    // Takes the best spread that any jelly offers: 2 for an empty tile, 1 for a plain block, 0 for
    // a special, and below 0 for nothing. One jelly beside an empty tile is enough to rule out
    // plain blocks for the whole board.
    int best = -1;
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y)
            if (auto* jelly = dynamic_cast<JellyBlock*>(GetBlock(x, y))) best = std::max(best, jelly->CheckNextBlock());
    if (best < 0) return;

    // Empty tiles before plain blocks, plain blocks before specials; never an obstacle or a
    // covered cell.
    std::vector<int> candidates;
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y) {
            // A candidate needs a tile and an uncovered jelly on one of its four sides.
            if (!IsTileExist(x, y) || IsNextJelly(x, y) == -1) continue;
            BlockBase* bb = GetBlock(x, y);
            bool fits = false;
            // Only the best class is collected. With 1 the comparison below accepts blocks that
            // are no special, and with 0 it accepts only specials.
            if (best == 2)
                fits = bb == nullptr;
            else if (bb && !bb->HasHardCover() && bb->GetObstacle() == OBSTACLE_BLOCK_TYPE::NONE)
                fits = (bb->GetSpecial() == SPECIAL_BLOCK_TYPE::NONE) == (best == 1);
            if (fits) candidates.push_back(CellKey(x, y));
        }
    if (candidates.empty()) return;
    const int cell = candidates[static_cast<std::size_t>(random.Next(static_cast<int>(candidates.size())))];
    // The goal grows only for a jelly that is really on the board.
    if (!AddJelly(KeyX(cell), KeyY(cell))) return;
    onJellyGoal.Invoke();
}

bool IngameMapManager::AddJelly(int x, int y) {
    TileBase* tile = GetTile(x, y);
    if (!tile) return false;
    engine::GameObject* object = ObjectPool().Spawn("JellyBlock", blockContainer.get());
    BlockBase* jelly = object ? object->GetComponent<BlockBase>() : nullptr;
    if (!jelly) {
        engine::Debug::LogError("[IngameMapManager] no \"JellyBlock\" object to spread jelly to (" + std::to_string(x) +
                                ", " + std::to_string(y) + ")");
        if (object) ObjectPool().Despawn(object);
        return false;
    }
    jelly->transform().localPosition = CellPosition(x, y);
    jelly->SetData(BLOCK_COLOR_TYPE::NONE, 1);
    // Set before the tile hands over: the grow-in may clear it again.
    isJellyFX = true;
    tile->SetNewJellyBlock(jelly);
    return true;
}

int IngameMapManager::IsNextJelly(int x, int y) const {
    constexpr int kSideX[] = {1, -1, 0, 0};
    constexpr int kSideY[] = {0, 0, -1, 1};
    // The sides are right, left, below and above, numbered 0 to 3, and the first jelly found
    // decides. Cells over the edge give a null block, so border cells need no test of their own.
    // Jelly under a hard cover does not spread.
    for (int side = 0; side < 4; ++side) {
        BlockBase* bb = GetBlock(x + kSideX[side], y + kSideY[side]);
        if (bb && bb->GetObstacle() == OBSTACLE_BLOCK_TYPE::JELLY && !bb->HasHardCover()) return side;
    }
    return -1;
}

// ==== special creation ====

void IngameMapManager::MakeSpecialBlock(int x, int y, BLOCK_COLOR_TYPE color, int matchCount) {
    if (!GetBlock(x, y)) return;
    onTouchLock.Invoke(true); // until the end of turn finds a move

    // A tutorial can name another cell for the special. It is used for one special only: the
    // coordinates go back to -1, and later specials appear at the tapped cell again.
    int targetX = x;
    int targetY = y;
    if (rules.tutorialRuns && tutoSpecialX != -1 && tutoSpecialY != -1) {
        targetX = tutoSpecialX;
        targetY = tutoSpecialY;
        tutoSpecialX = tutoSpecialY = -1;
    }
    BlockBase* target = GetBlock(targetX, targetY);
    if (!target) {
        engine::Debug::LogError(engine::Format(
            "[IngameMapManager] the special's cell ({0}, {1}) has no block; it is made at the tapped cell", targetX,
            targetY));
        targetX = x;
        targetY = y;
        target = GetBlock(x, y);
    }
    // The target gets its own state before the scan, so the loop does not treat it as one of the
    // blocks that fly into it.
    target->SetBlockState(STATE::ALL_COMBINE);
    AudioManager::PlayEffect(SoundCommon::INGAME_CREATE_SPECIAL, false);

    for (int cx = 0; cx < kBoardSize; ++cx)
        for (int cy = 0; cy < kBoardSize; ++cy) {
            BlockBase* bb = GetBlock(cx, cy);
            if (!bb) continue;
            if (bb->GetBlockState() == STATE::GENERAL_COMBINE) {
                bb->CombineBlocks(targetX, targetY, false);
                TakeOffSoftCover(targetX, targetY);
            } else if (bb->GetBlockState() == STATE::OBSTACLE_PANG) {
                // Obstacles hit by the match only show their effect here. The hit itself is
                // settled by the PangBlocks pass that follows the placing of the special.
                bb->PangFX();
            }
        }
    onBlockCollected.Invoke(target, true);
    target->PangFX();

    engine::Ref<IngameMapManager> self(this);
    engine::Ref<BlockBase> centre(target);
    // The special is placed when the centre's animation calls back. By then the manager or the
    // block may be gone, so the callback holds Refs to both: the manager is checked here and the
    // centre in PlaceMadeSpecial.
    target->CombineCenter([self, centre, targetX, targetY, color, matchCount] {
        if (self) self->PlaceMadeSpecial(centre, targetX, targetY, color, matchCount);
    });
}

void IngameMapManager::PlaceMadeSpecial(engine::Ref<BlockBase> centre, int x, int y, BLOCK_COLOR_TYPE color,
                                        int matchCount) {
    engine::Pool& pool = ObjectPool();
    if (centre && pool.IsSpawned(centre->gameObject()) && centre->GetBlockState() != STATE::DROP)
        pool.Despawn(centre->gameObject());

    // Nine or more make a UFO for 300 points, seven or eight a TNT for 200, and anything less a
    // rocket for 150. There is no lower limit and no look at the level's rules here, so the caller
    // must ask only for a special that may be made.
    const auto [objectName, points] = matchCount > 8   ? std::pair{"UFOBlock", 300}
                                      : matchCount > 6 ? std::pair{"TNTBlock", 200}
                                                       : std::pair{"RocketBlock", 150};
    if (auto* special = TakeFromPool<BlockBase>(objectName, blockContainer, CellPosition(x, y))) {
        onScore.Invoke(points);
        onBigScore.Invoke(points, CellPosition(x, y));
        // A rocket takes a random direction and skips the turn at the end of this move.
        special->SetData(color, -3);
        SetIdleBlock(x, y, special);
    } else {
        engine::Debug::LogError(std::string("[IngameMapManager] no \"") + objectName +
                                "\" object for the special; the cluster is removed without it");
    }
    TakeOffSoftCover(x, y);
    // This follows even when no special could be made, because the combined blocks still have to
    // be cleared, the gaps refilled and touch opened again.
    StartCoroutine(TryPangAfterMakeSpecial());
}

engine::Routine IngameMapManager::TryPangAfterMakeSpecial() {
    co_await engine::WaitForSeconds(0.05);
    PangBlocks(true);
}

void IngameMapManager::TakeOffSoftCover(int x, int y) {
    BlockCoverBase* cover = GetBlockCover(x, y);
    if (!cover || cover->IsHardCover()) return;
    // The cell lets go of the cover before it breaks, so no later lookup finds a cover that is on
    // its way out.
    PopBlockCover(x, y);
    cover->Break();
}

void IngameMapManager::ChangeToTNT(int x, int y) { ChangeToSpecial(x, y, "TNTBlock", 0); }

void IngameMapManager::ChangeToRocket(int x, int y, int level) { ChangeToSpecial(x, y, "RocketBlock", level); }

void IngameMapManager::ChangeToSpecial(int x, int y, const char* objectName, int level) {
    BlockBase* old = GetBlock(x, y);
    if (!old) return;
    // The old block is reported and shows its effect while it still holds its kind and cell,
    // before it returns to the pool.
    onBlockCollected.Invoke(old, false);
    old->PangFX();
    // Back to the pool even while falling: the cell is about to be given to the special, and a
    // block without a cell would stay on the board for the rest of the level.
    engine::Pool& pool = ObjectPool();
    if (pool.IsSpawned(old->gameObject())) pool.Despawn(old->gameObject());
    PopBlock(x, y);

    auto* special = TakeFromPool<BlockBase>(objectName, blockContainer, CellPosition(x, y));
    if (!special) {
        engine::Debug::LogError(std::string("[IngameMapManager] no \"") + objectName + "\" object to convert (" +
                                std::to_string(x) + ", " + std::to_string(y) + ") to");
        // The cell is already empty at this point, so the next pass treats it as a gap like any
        // other.
        return;
    }
    special->SetData(BLOCK_COLOR_TYPE::RANDOM, level);
    SetIdleBlock(x, y, special);
    special->SetBlockState(STATE::READY_TO_PANG); // holds its cell in the pass until it fires
    // It grows out of the block it replaces; looks only, the cell is the special's at once.
    if (special->idleSprite) {
        engine::Transform& picture = special->idleSprite->transform();
        picture.localScale = {0.2f, 0.2f, 1.f};
        engine::tween::DOScale(picture, 1.f, 0.3f)
            .SetEase(engine::Ease::OutBack)
            .SetTarget(special->idleSprite->gameObject());
    }
}

BLOCK_COLOR_TYPE IngameMapManager::GetUsedColorInMap() {
    std::array<bool, 6> used{};
    bool any = false;
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y) {
            BlockBase* bb = GetBlock(x, y);
            if (!bb || !IsPlain(*bb) || bb->HasHardCover()) continue;
            const int c = ToInt(bb->GetColor());
            if (c < 0 || c >= ToInt(BLOCK_COLOR_TYPE::MAX)) continue;
            used[static_cast<std::size_t>(c)] = true;
            any = true;
        }
    // With no plain uncovered block on the board the colour comes from those the level drops. This
    // return also keeps the loop below from running forever, since at least one colour is then
    // known to be in use.
    if (!any) return GetRandomDropRates();
    int c = 0;
    // Each colour present has the same chance, however many blocks it has. One red block among
    // thirty blue ones gives red half the time.
    do {
        c = random.Next(ToInt(BLOCK_COLOR_TYPE::MAX));
    } while (!used[static_cast<std::size_t>(c)]);
    return static_cast<BLOCK_COLOR_TYPE>(c);
}

// ==== special combinations, start boosters, bring-down 2×2s: their owners do the work ====

void IngameMapManager::CombineSpecialBlock(int x, int y, int specialCombine) {
    if (IngameMatchManager* match = IngameMatchManager::Instance()) match->CombineSpecialBlock(x, y, specialCombine);
}

void IngameMapManager::SetStartItem(int rocket, int ufo, int tnt) {
    // The placer lives only for this statement, so counts and flags that must outlast the call
    // belong in the manager.
    StartBoosterPlacer(*this).SetStartItem(rocket, ufo, tnt);
}

int IngameMapManager::SetStartItemQueue(bool isFirst) { return StartBoosterPlacer(*this).SetStartItemQueue(isFirst); }

void IngameMapManager::SetSpecialBlockOnTop(int rocket, int tnt, int ufo, int genericCount) {
    StartBoosterPlacer(*this).SetSpecialBlockOnTop(rocket, tnt, ufo, genericCount);
}

void IngameMapManager::SetNewStartItem(int x, int y, SPECIAL_BLOCK_TYPE specialType) {
    StartBoosterPlacer(*this).SetNewStartItem(x, y, specialType);
}

// The routine goes on after this call returns, so it is static and is given the manager. As a
// member of a temporary placer it would be left using an object that no longer exists.
engine::Routine IngameMapManager::SetItemAfterDrop() { return StartBoosterPlacer::SetItemAfterDrop(*this); }

SPECIAL_BLOCK_TYPE IngameMapManager::GetNextQueuedStartItem() {
    return StartBoosterPlacer(*this).GetNextQueuedStartItem();
}

engine::Vector3 IngameMapManager::StartBoosterWaitPosition() { return StartBoosterPlacer::StartBoosterWaitPosition(); }

void IngameMapManager::SetBlocksByBringDown2x2(int bringDown2x2Count) {
    // The sinker is a temporary too and works directly on this board.
    BringDown2x2Sinker(*this).SetBlocksByBringDown2x2(bringDown2x2Count);
}

int IngameMapManager::GetDestinationYBringDown2x2(int x, int y) const {
    return BringDown2x2Sinker::GetDestinationYBringDown2x2(*this, x, y);
}

// The pieces the start boosters take from the pool.
template BlockBase* IngameMapManager::TakeFromPool<BlockBase>(const std::string&,
                                                              const engine::Ref<engine::GameObject>&, engine::Vector3);
// The body of TakeFromPool is in this source file, so another source file that calls it with a new
// type needs an instantiation here, or the link fails.
template FxOneTryBooster* IngameMapManager::TakeFromPool<FxOneTryBooster>(const std::string&,
                                                                          const engine::Ref<engine::GameObject>&,
                                                                          engine::Vector3);
