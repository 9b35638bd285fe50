#include "board/IngameMapManager.h"

#include <algorithm>
#include <utility>

#include "board/BlockBase.h"
#include "board/BlockCoverBase.h"
#include "board/IngameMatchManager.h"
#include "board/TileBase.h"
#include "core/AudioManager.h"
#include "core/GAME_STATIC_VARS.h"
#include "core/SoundCommon.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "session/ITEM_TYPE.h"
#include "session/IngameStateManager.h"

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

// What every item but the shuffle can hit: hard-covered cells, and plain blocks and
// obstacles other than the bring-down objects.
bool HitByAimedItem(BlockBase& bb) {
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
            if (BlockCoverBase* cover = GetBlockCover(x, y)) cover->SetBlockCoverOrderUp();
        }
}

void IngameMapManager::SetBlocksOrderOriginal() {
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y) {
            BlockBase* bb = GetBlock(x, y);
            if (!bb || !HitByAimedItem(*bb)) continue;
            bb->SetBlockOrderOriginal();
            if (BlockCoverBase* cover = GetBlockCover(x, y)) cover->SetBlockCoverOrderOriginal();
        }
}

// ---- colours ----

BLOCK_COLOR_TYPE IngameMapManager::GetRandomDropRates() {
    const auto droppable = [this](int c) {
        const auto entry = randCodeDic.find(colorCode[static_cast<std::size_t>(c)]);
        return entry != randCodeDic.end() && entry->second.level == 1;
    };
    bool any = false;
    for (int c = 0; c < ToInt(BLOCK_COLOR_TYPE::MAX); ++c) any = any || droppable(c);
    if (!any) {
        // The draw below would never end: the level drops no plain colour at all.
        engine::Debug::LogError("[IngameMapManager] a random colour was asked for but no colour drops in this level");
        return static_cast<BLOCK_COLOR_TYPE>(random.Next(ToInt(BLOCK_COLOR_TYPE::MAX)));
    }
    int c = 0;
    do {
        c = random.Next(ToInt(BLOCK_COLOR_TYPE::MAX));
    } while (!droppable(c));
    return static_cast<BLOCK_COLOR_TYPE>(c);
}

// ==== gravity, refill and the end of turn ====

namespace {

using STATE = BLOCK_STATE_TYPE;

bool IsPlain(BlockBase& bb) {
    return bb.GetSpecial() == SPECIAL_BLOCK_TYPE::NONE && bb.GetObstacle() == OBSTACLE_BLOCK_TYPE::NONE;
}

bool IsBringDownKind(BlockBase& bb) {
    return bb.GetObstacle() == OBSTACLE_BLOCK_TYPE::BRING_DOWN || bb.GetObstacle() == OBSTACLE_BLOCK_TYPE::BRING_DOWN_2X2;
}

// The capped family a code belongs to, or an empty view for an uncapped code.
std::string_view CapFamily(std::string_view code) {
    if (code.size() == 4 && code.substr(0, 3) == "ojb" && code[3] >= '1' && code[3] <= '6') return "ojb1";
    if (code.size() == 4 && code.substr(0, 3) == "opc" && code[3] >= '1' && code[3] <= '4') return "opc1";
    if (code == "os") return "os";
    return {};
}

constexpr const char* kFallbackDropCode = "rand";

} // namespace

IngameMapManager::ColumnSlots IngameMapManager::SlotsOfColumn(int x) const {
    ColumnSlots slots;
    for (int y = 0; y < kBoardSize; ++y)
        if (IsTileExist(x, y)) slots.rows[static_cast<std::size_t>(slots.count++)] = y;
    return slots;
}

void IngameMapManager::PangBlocks(bool isMoveCount) {
    IngameStateManager* state = IngameStateManager::Instance();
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
            bb->SetClusterCheckID(-1);
            const STATE blockState = bb->GetBlockState();
            if (blockState == STATE::PANG && IsPlain(*bb) && state) state->AddScore(20, false);

            if (blockState == STATE::PANG || blockState == STATE::PANG_WITHOUT_SCORE) {
                // Cans and pumpkin 2×2s count themselves; a bring-down 2×2 counts on its
                // left-bottom quarter only (BringDown2x2Block::isLeftBottom lands with the
                // bring-down obstacles).
                const OBSTACLE_BLOCK_TYPE obstacle = bb->GetObstacle();
                if (state && obstacle != OBSTACLE_BLOCK_TYPE::CAN && obstacle != OBSTACLE_BLOCK_TYPE::PUMPKIN_2X2 &&
                    obstacle != OBSTACLE_BLOCK_TYPE::BRING_DOWN_2X2)
                    state->CollectBlock(bb, false);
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

            bool coverBroken = false;
            if (blockState == STATE::COVER_PANG && bb->TryCoverPang()) {
                if (BlockCoverBase* cover = PopBlockCover(x, y)) cover->Break();
                coverBroken = true;
            }
            // OBSTACLE_PANG: ObstacleBlock::TryObstaclePang lands with the obstacles; until then
            // a hit obstacle stays as it is.

            // A survivor: a barrier holds its cell and closes the free tiles below it.
            const bool barrier = !bb->CanDropableType() ||
                                 (!coverBroken && (bb->GetBlockState() == STATE::READY_TO_PANG || bb->HasHardCover())) ||
                                 bb->GetObstacle() == OBSTACLE_BLOCK_TYPE::BRING_DOWN_2X2;
            if (barrier) {
                // The tiles up to and including this one are taken: the next slot is the one above.
                slot = 0;
                while (slot < slots.count && slotRow(slot) <= y) ++slot;
                free = 0;
                continue;
            }
            const int target = slotRow(slot); // slot + free never passes the tiles seen so far
            if (target != y) SetNewBlock(x, target, PopBlock(x, y), false);
            // else, when a freed bring-down stays put, BringDownBlock::CheckPangAfterCoverPang
            // lands with the bring-down obstacles
            ++slot;
        }

        for (int k = 0; k < free && slot < slots.count; ++k, ++slot)
            SpawnRefill(x, kRefillFirstRow + k, slotRow(slot), NextRefillCode(x, true));
    }

    // the sinking of bring-down 2×2s (SetBlocksByBringDown2x2) lands with the bring-down obstacles

    const IngameMatchManager* match = IngameMatchManager::Instance();
    if (match && match->lastSpecialCount < 1 && match->remainingPang + match->tntRemainingPang == 0)
        UpdateBlockImage(isMoveCount);

    // with start boosters still queued and none being placed, SetItemAfterDrop lands with the
    // start boosters
}

std::string IngameMapManager::NextRefillCode(int x, bool throughCaps) {
    auto& queue = dropBlocks[static_cast<std::size_t>(x)];
    if (!queue.empty()) {
        std::string code = std::move(queue.front());
        queue.pop_front();
        return code; // scripted drops never go through the caps
    }
    return RollDropCode(x, throughCaps);
}

std::string IngameMapManager::DropCodeForRoll(const std::vector<IngameDropRate>& rates, int r) {
    for (const IngameDropRate& rate : rates)
        if (rate.number > r) return rate.name;
    return kFallbackDropCode;
}

std::string IngameMapManager::RollDropCode(int x, bool throughCaps) {
    const auto& rates = dropRates[static_cast<std::size_t>(x)];
    if (!rates || rates->empty() || rates->back().number <= 0) {
        engine::Debug::LogWarning("[IngameMapManager] column " + std::to_string(x) +
                                  " has no drop rates to refill from; dropping \"rand\"");
        return kFallbackDropCode;
    }
    const int total = rates->back().number;
    std::string code = DropCodeForRoll(*rates, random.Next(total));
    if (!throughCaps || TryDecreaseDropableGoalCount(code)) return code;

    // Rolling again until the caps take a code comes down to one roll over the codes they
    // still take; when they take none, that loop would never end.
    std::vector<IngameDropRate> allowed;
    int previous = 0;
    int allowedTotal = 0;
    for (const IngameDropRate& rate : *rates) {
        const int weight = rate.number - previous;
        previous = rate.number;
        if (weight <= 0 || !IsDropableGoalAllowed(rate.name)) continue;
        allowedTotal += weight;
        allowed.emplace_back(rate.name, allowedTotal);
    }
    if (allowed.empty()) {
        engine::Debug::LogWarning("[IngameMapManager] the drop caps refuse every code of column " + std::to_string(x) +
                                  "; dropping \"rand\"");
        return kFallbackDropCode;
    }
    code = DropCodeForRoll(allowed, random.Next(allowedTotal));
    TryDecreaseDropableGoalCount(code);
    return code;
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
    bb->transform().localPosition = CellPosition(x, startRow);
    bb->SetData(entry->second.color, entry->second.level);
    SetNewBlock(x, targetRow, bb, true);
}

// ---- drop caps ----

void IngameMapManager::SetDropableGoalCount(const std::string& code, int count) {
    if (code != "ojb1" && code != "os" && code != "opc1") return;
    if (!dropableGoals.emplace(code, count).second)
        engine::Debug::LogError("[IngameMapManager] a second goal caps the drops of \"" + code + "\"; the first stays");
}

bool IngameMapManager::IsDropableGoalAllowed(const std::string& code) const {
    const std::string_view family = CapFamily(code);
    if (family.empty()) return true;
    const auto cap = dropableGoals.find(std::string(family));
    return cap == dropableGoals.end() || cap->second > 0;
}

bool IngameMapManager::TryDecreaseDropableGoalCount(const std::string& code) {
    const std::string_view family = CapFamily(code);
    if (family.empty()) return true;
    const auto cap = dropableGoals.find(std::string(family));
    if (cap == dropableGoals.end()) return true;
    if (cap->second <= 0) return false;
    --cap->second;
    return true;
}

// ---- the end of turn ----

void IngameMapManager::UpdateBlockImage(bool isMoveCount) {
    IngameStateManager* state = IngameStateManager::Instance();
    if (!state) return;
    const auto gameState = state->GetGameState();
    if (gameState != IngameStateManager::GAME_STATE::START && gameState != IngameStateManager::GAME_STATE::PLAY) return;

    if (state->GetSelectedItem() != ITEM_TYPE::NONE) {
        // The item's own tap: rockets, dome plates and jelly sit this turn out.
        state->RemoveSelectedItem();
        removeJellyThisTurn = false;
    } else if (isMoveCount) {
        // RocketBlock::ChangeDirection and DomePlateBlock::TryRollbackState, over the board
        // column by column and bottom to top, land with the specials and the obstacles.
        if (isJellyLevel) {
            if (removeJellyThisTurn)
                removeJellyThisTurn = false;
            else
                TryAddJelly();
        }
    }
    UpdateClusterImages();
    UpdateSpecialHint();
}

void IngameMapManager::ResetClusterCheckIDs() {
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y)
            if (BlockBase* bb = GetBlock(x, y)) bb->SetClusterCheckID(-1);
}

void IngameMapManager::UpdateClusterImages() {
    IngameStateManager* state = IngameStateManager::Instance();
    IngameMatchManager* match = IngameMatchManager::Instance();
    if (!state || !match) return;

    canMove = true;
    bool found = remain_start_item_rocket + remain_start_item_tnt + remain_start_item_ufo > 0;
    std::array<int, 6> colorCounts{};
    BlockBase* first = nullptr;
    BlockBase* last = nullptr;
    ResetClusterCheckIDs();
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
            const int size = match->GetMatchCount(x, y, color, id++);
            bb->ChangeClusterImage(size);
            if (size > 1) found = true;
            if (!first) first = bb;
            last = bb;
        }

    // No colour twice on the board: the last plain block takes the first one's colour, so
    // that the shuffle has a pair to bring together.
    const bool anyPair = std::any_of(colorCounts.begin(), colorCounts.end(), [](int n) { return n > 1; });
    if (!anyPair && !found && first && last && first != last) {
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

    state->CheckGameEnd();
    if (found) {
        fallWaitExpired_ = false;
        state->TouchLock(false);
        return;
    }

    bool anyConnected = false;
    for (int x = 0; x < kBoardSize && !anyConnected; ++x)
        for (int y = 0; y < kBoardSize && !anyConnected; ++y) {
            BlockBase* bb = GetBlock(x, y);
            anyConnected = bb && IsPlain(*bb) && !bb->HasHardCover() && match->CheckConnectOtherGeneralBlock(x, y);
        }
    if (!anyConnected) {
        canMove = false;
        state->CheckGameEnd();
    } else if (isAnyDropState() && !fallWaitExpired_) {
        StartCoroutine(WaitNUpdateClusterImages());
    } else {
        fallWaitExpired_ = false;
        state->DoShuffle();
    }
}

engine::Routine IngameMapManager::WaitNUpdateClusterImages() {
    constexpr double kPollSeconds = 0.1;
    const int firstFrame = engine::Time::frameCount();
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y)
            while (GetBlock(x, y) && GetBlock(x, y)->GetBlockState() == STATE::DROP) {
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
    // SpecialBlock::SetActiveHint / UpdateHintFX for specials with a special beside them, by
    // columns then rows, land with the specials.
}

void IngameMapManager::UpdateClusterAndHint() {
    UpdateClusterImages();
    UpdateSpecialHint();
}

void IngameMapManager::RemoveAllSpecialHint() {
    // SpecialBlock::RemoveHintFX on every special lands with the specials
}

void IngameMapManager::RemoveAllClusterImage() {
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y)
            if (BlockBase* bb = GetBlock(x, y)) bb->ChangeClusterImage(1);
}

// ---- shuffle ----

void IngameMapManager::DoShuffle() { StartCoroutine(ShuffleBlocks(false)); }

void IngameMapManager::DoShuffleItem() {
    if (IngameStateManager* state = IngameStateManager::Instance()) {
        state->TouchLock(true);
        state->RemoveSelectedItem();
    }
    StartCoroutine(ShuffleBlocks(true));
}

bool IngameMapManager::HasMoveAfterShuffle() {
    IngameMatchManager* match = IngameMatchManager::Instance();
    if (!match) return false;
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
        for (int x = 0; x < kBoardSize; ++x)
            for (int y = 0; y < kBoardSize; ++y)
                if (BlockBase* bb = GetBlock(x, y); bb && IsPlain(*bb) && !bb->HasHardCover()) {
                    if (attempt == 0) bb->SetPrevXY(x, y);
                    listed.emplace_back(bb);
                }
        for (std::size_t n = listed.size(); n >= 2; --n) {
            const auto i = static_cast<std::size_t>(random.Next(static_cast<int>(n)));
            BlockBase* a = listed[i].get();
            BlockBase* b = listed[n - 1].get();
            const int ax = a->GetX(), ay = a->GetY();
            SetIdleBlock(b->GetX(), b->GetY(), a);
            SetIdleBlock(ax, ay, b);
            std::swap(listed[i], listed[n - 1]);
        }
        moveFound = HasMoveAfterShuffle();
    }
    if (!moveFound)
        engine::Debug::LogWarning("[IngameMapManager] no arrangement with a move after " +
                                  std::to_string(kMaxShuffleAttempts) + " shuffles; the last one stays");

    for (const engine::Ref<BlockBase>& bb : listed)
        if (bb) bb->UpdatePositionByColRow();
    if (isItem) AudioManager::PlayEffect(SoundCommon::INGAME_ITEM_SHUFFLE, false);
    UpdateClusterImages();
}

// ---- jelly ----

void IngameMapManager::TryAddJelly() {
    // The spread (the best JellyBlock::CheckNextBlock of all jellies, one candidate touching a
    // jelly drawn with `random`, AddJelly there, then IngameStateManager::AddJellyGoal) lands
    // with the jelly.
}

void IngameMapManager::AddJelly(int x, int y) {
    TileBase* tile = GetTile(x, y);
    if (!tile) return;
    engine::GameObject* object = ObjectPool().Spawn("JellyBlock", blockContainer.get());
    BlockBase* jelly = object ? object->GetComponent<BlockBase>() : nullptr;
    if (!jelly) {
        engine::Debug::LogError("[IngameMapManager] no \"JellyBlock\" object to spread jelly to (" + std::to_string(x) +
                                ", " + std::to_string(y) + ")");
        if (object) ObjectPool().Despawn(object);
        return;
    }
    jelly->transform().localPosition = CellPosition(x, y);
    jelly->SetData(BLOCK_COLOR_TYPE::NONE, 1);
    tile->SetNewJellyBlock(jelly);
    isJellyFX = true;
}

int IngameMapManager::IsNextJelly(int x, int y) const {
    constexpr int kSideX[] = {1, -1, 0, 0};
    constexpr int kSideY[] = {0, 0, -1, 1};
    for (int side = 0; side < 4; ++side) {
        BlockBase* bb = GetBlock(x + kSideX[side], y + kSideY[side]);
        if (bb && bb->GetObstacle() == OBSTACLE_BLOCK_TYPE::JELLY && !bb->HasHardCover()) return side;
    }
    return -1;
}
