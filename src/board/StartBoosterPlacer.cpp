/*
 * Puts the start boosters on plain cells of the board and keeps those without a cell waiting above
 * it. SetStartItem places them directly when the cells suffice; otherwise the counts go into the
 * map's remain_start_item counters and SetStartItemQueue takes them off as cells allow.
 * SetItemAfterDrop runs a later pass once the board has settled, and then the waiting icons fly to
 * their cells. The counters say what is owed and startBoosterStack holds the icons that show it,
 * so both must change together and follow one order: UFO, TNT, rocket.
 */
#include "board/StartBoosterPlacer.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "board/BlockBase.h"
#include "board/FxOneTryBooster.h"
#include "board/IngameMapManager.h"
#include "board/IngameMatchManager.h"
#include "core/GAME_STATIC_VARS.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/StringFormat.h"
#include "engine/Time.h"

namespace {

constexpr int kBoardSize = IngameMapManager::kBoardSize;

// The booster kinds a start item can be, with their pool object and icon (0 UFO, 1 TNT, 2 rocket).
struct StartKind {
    SPECIAL_BLOCK_TYPE kind;
    const char* objectName;
    int icon;
};
constexpr StartKind kStartKinds[] = {
    {SPECIAL_BLOCK_TYPE::UFO, "UFOBlock", 0},
    {SPECIAL_BLOCK_TYPE::TNT, "TNTBlock", 1},
    {SPECIAL_BLOCK_TYPE::ROCKET_HOR, "RocketBlock", 2},
};

// Of the two rocket directions only ROCKET_HOR is listed, so ROCKET_VER gives null; the direction
// is settled by the level handed to SetData. Callers that use the result unchecked pass only kinds
// from this table.
const StartKind* FindStartKind(SPECIAL_BLOCK_TYPE kind) {
    for (const StartKind& entry : kStartKinds)
        if (entry.kind == kind) return &entry;
    return nullptr;
}

// The tutorial's booster ids: 6 UFO, 7 TNT, 8 rocket.
SPECIAL_BLOCK_TYPE TutorialStartKind(int itemId) {
    switch (itemId) {
    case 6: return SPECIAL_BLOCK_TYPE::UFO;
    case 7: return SPECIAL_BLOCK_TYPE::TNT;
    case 8: return SPECIAL_BLOCK_TYPE::ROCKET_HOR;
    default: return SPECIAL_BLOCK_TYPE::NONE;
    }
}

std::string CellText(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

bool IsPlain(const BlockBase& bb) {
    return bb.GetSpecial() == SPECIAL_BLOCK_TYPE::NONE && bb.GetObstacle() == OBSTACLE_BLOCK_TYPE::NONE;
}

} // namespace

// The one point where all waiting icons are put, so they lie on top of each other. Both the anchor
// and the 9.5 block heights above it are divided by the map scale.
engine::Vector3 StartBoosterPlacer::StartBoosterWaitPosition() {
    constexpr float scale = GAME_STATIC_VARS::MAP_SCALE;
    constexpr float anchor = GAME_STATIC_VARS::MAP_ANCHOR;
    return {anchor / scale, (GAME_STATIC_VARS::BLOCK_DEFAULT_HEIGHT * 9.5f + anchor) / scale, 0.f};
}

// An empty cell is not plain at rest, and neither is one whose block is in any state but IDLE,
// such as falling.
bool StartBoosterPlacer::IsPlainAtRest(int x, int y) const {
    BlockBase* bb = map.GetBlock(x, y);
    return bb && IsPlain(*bb) && !bb->HasHardCover() && bb->GetBlockState() == BLOCK_STATE_TYPE::IDLE;
}

// Draws again until it hits a free index, so each free cell is equally likely. At least one entry
// of `used` must still be false, or the loop never ends: callers compare usedCount with the number
// of cells first. `used` runs parallel to genericPosList, which must not change between draws. The
// result is the cell's key, not its index.
int StartBoosterPlacer::DrawUnusedCell(std::vector<bool>& used, int& usedCount) {
    const int cells = static_cast<int>(map.genericPosList.size());
    int k = 0;
    do {
        k = map.random.Next(cells);
    } while (used[static_cast<std::size_t>(k)]);
    used[static_cast<std::size_t>(k)] = true;
    ++usedCount;
    return map.genericPosList[static_cast<std::size_t>(k)];
}

bool StartBoosterPlacer::PutStartSpecial(int x, int y, SPECIAL_BLOCK_TYPE kind, int level) {
    const StartKind* entry = FindStartKind(kind);
    if (!entry || !map.IsTileExist(x, y)) return false;
    // The special first: a pool that cannot make it leaves the cell as it was.
    auto* special =
        map.TakeFromPool<BlockBase>(entry->objectName, map.blockContainer, IngameMapManager::CellPosition(x, y));
    if (!special) {
        engine::Debug::LogError(std::string("[IngameMapManager] no \"") + entry->objectName +
                                "\" object for the start booster at " + CellText(x, y));
        return false;
    }
    engine::Pool& pool = IngameMapManager::ObjectPool();
    // The old block leaves the board before the new one takes the cell. The IsSpawned test keeps a
    // block that is already back in the pool from being despawned twice.
    if (BlockBase* old = map.PopBlock(x, y); old && pool.IsSpawned(old->gameObject())) pool.Despawn(old->gameObject());
    if (kind == SPECIAL_BLOCK_TYPE::UFO) {
        // On the board first, so that its colour is drawn from the blocks around it.
        map.SetIdleBlock(x, y, special);
        special->SetData(BLOCK_COLOR_TYPE::RANDOM, level);
    } else {
        special->SetData(BLOCK_COLOR_TYPE::RANDOM, level);
        map.SetIdleBlock(x, y, special);
    }
    return true;
}

// The default stands for the rocket; the caller has already turned away kinds that are not start
// boosters.
void StartBoosterPlacer::QueueStartItem(SPECIAL_BLOCK_TYPE kind, int count) {
    switch (kind) {
    case SPECIAL_BLOCK_TYPE::UFO: map.remain_start_item_ufo += count; break;
    case SPECIAL_BLOCK_TYPE::TNT: map.remain_start_item_tnt += count; break;
    default: map.remain_start_item_rocket += count; break;
    }
}

// Expects genericPosList to be filled already. The order here is rocket, ufo, tnt, but
// SetSpecialBlockOnTop takes rocket, tnt, ufo; all are ints, so a swapped call compiles without
// complaint.
void StartBoosterPlacer::SetStartItem(int rocket, int ufo, int tnt) {
    const int cells = static_cast<int>(map.genericPosList.size());
    // With 5 cells and 2 of each kind, 6 are wanted: all six go into the counters, the first pass
    // puts 2 UFOs, 2 TNTs and 1 rocket on the board, and 1 rocket waits as an icon.
    if (cells < rocket + ufo + tnt) {
        map.remain_start_item_rocket = rocket;
        map.remain_start_item_tnt = tnt;
        map.remain_start_item_ufo = ufo;
        SetStartItemQueue(true);
        return;
    }

    AudioManager::PlayEffect(SoundCommon::INGAME_CREATE_SPECIAL, false);
    std::vector<bool> used(map.genericPosList.size(), false);
    int usedCount = 0;

    // −1 in any of the three fields means there is no tutorial booster.
    if (map.startItemPosX != -1 && map.startItemPosY != -1 && map.startItemId != -1) {
        const SPECIAL_BLOCK_TYPE kind = TutorialStartKind(map.startItemId);
        if (kind == SPECIAL_BLOCK_TYPE::NONE) {
            engine::Debug::LogError("[IngameMapManager] tutorial start booster id " + std::to_string(map.startItemId) +
                                    " is not a UFO (6), TNT (7) or rocket (8); none is placed");
        } else if (PutStartSpecial(map.startItemPosX, map.startItemPosY, kind, -2)) {
            // Counted off even below 0: the tutorial's booster comes whatever the player chose.
            if (kind == SPECIAL_BLOCK_TYPE::UFO) --ufo;
            else if (kind == SPECIAL_BLOCK_TYPE::TNT) --tnt;
            else --rocket;
            // A tutorial cell that is not among the plain cells needs no mark, since no draw can
            // return it.
            const auto at = std::find(map.genericPosList.begin(), map.genericPosList.end(),
                                      IngameMapManager::CellKey(map.startItemPosX, map.startItemPosY));
            if (at != map.genericPosList.end()) {
                used[static_cast<std::size_t>(at - map.genericPosList.begin())] = true;
                ++usedCount;
            }
        } else {
            engine::Debug::LogError("[IngameMapManager] tutorial start booster cell " +
                                    CellText(map.startItemPosX, map.startItemPosY) +
                                    " has no tile; none is placed there");
        }
        // Cleared whether or not the booster was placed, so that a later call does not try it
        // again.
        map.startItemPosX = map.startItemPosY = map.startItemId = -1;
    }

    // A tutorial booster the player did not choose can take the cell one of the chosen ones
    // counted on: those that find no free cell wait above the board instead of the draw
    // looking for a free cell for ever.
    std::array<int, 3> left{}; // UFO, TNT, rocket, as the icons are ordered
    // Built only now because the pairs copy the counts, which the tutorial booster may have
    // lowered. A count of −1 simply gives no turn of the inner loop.
    const std::pair<SPECIAL_BLOCK_TYPE, int> order[] = {
        {SPECIAL_BLOCK_TYPE::ROCKET_HOR, rocket}, {SPECIAL_BLOCK_TYPE::TNT, tnt}, {SPECIAL_BLOCK_TYPE::UFO, ufo}};
    for (const auto& [kind, count] : order) {
        for (int i = 0; i < count; ++i) {
            if (usedCount >= cells) {
                // With 3 plain cells, 3 rockets chosen and a tutorial UFO on one of those cells,
                // two rockets are placed and at i = 2 the remaining 3 − 2 = 1 is left over. A kind
                // that comes later finds the board full at i = 0 and is left over whole.
                left[static_cast<std::size_t>(FindStartKind(kind)->icon)] += count - i;
                break;
            }
            const int key = DrawUnusedCell(used, usedCount);
            PutStartSpecial(IngameMapManager::KeyX(key), IngameMapManager::KeyY(key), kind, 0);
        }
    }
    if (left[0] + left[1] + left[2] > 0) {
        engine::Debug::Log(engine::Format("[IngameMapManager] the tutorial booster took a plain cell: {0} UFO, {1} "
                                          "TNT, {2} rocket wait above the board",
                                          left[0], left[1], left[2]));
        map.remain_start_item_ufo += left[0];
        map.remain_start_item_tnt += left[1];
        map.remain_start_item_rocket += left[2];
        // The 0 says that no plain cell remains, so each leftover gets an icon. `left` is indexed
        // by icon, which is why its entries are passed in reverse.
        SetSpecialBlockOnTop(left[2], left[1], left[0], 0);
    }
    map.UpdateBlockImage(false);
}

// One pass over the queue; returns how many boosters were given a cell. With isFirst they are
// placed at once, otherwise each is sent flying as an icon and is placed when it lands.
int StartBoosterPlacer::SetStartItemQueue(bool isFirst) {
    // Collected afresh, since the board may have changed since the list was last filled.
    map.genericPosList.clear();
    map.SetGenericPosList();
    const int cells = static_cast<int>(map.genericPosList.size());
    // Has to come before the loop: it works out the surplus from the full counters, which the loop
    // then counts down.
    if (isFirst)
        SetSpecialBlockOnTop(map.remain_start_item_rocket, map.remain_start_item_tnt, map.remain_start_item_ufo, cells);

    std::vector<bool> used(map.genericPosList.size(), false);
    int usedCount = 0;
    // The cells are checked before the queue is asked, because asking already takes a booster off
    // its counter. The same check guarantees DrawUnusedCell a free cell.
    while (usedCount < cells) {
        const SPECIAL_BLOCK_TYPE kind = GetNextQueuedStartItem();
        if (kind == SPECIAL_BLOCK_TYPE::NONE) break;
        const int key = DrawUnusedCell(used, usedCount);
        const int x = IngameMapManager::KeyX(key);
        const int y = IngameMapManager::KeyY(key);
        if (isFirst) {
            SetNewStartItem(x, y, kind);
            continue;
        }
        // The icons were made in the order the kinds come off the queue; the picture is set
        // again anyway, since a booster sent back by a landing has its icon at the top.
        const auto popIcon = [this]() -> FxOneTryBooster* {
            FxOneTryBooster* top = nullptr;
            // Entries whose object is gone are dropped on the way to the next usable icon.
            while (!top && !map.startBoosterStack.empty()) {
                top = map.startBoosterStack.back().get();
                map.startBoosterStack.pop_back();
            }
            return top;
        };
        FxOneTryBooster* icon = popIcon();
        if (!icon) {
            // The stack can run out before the counters do, so one icon is made on the spot and
            // popped straight back off.
            MakeWaitingIcon(FindStartKind(kind)->icon);
            icon = popIcon();
        }
        if (!icon) {
            // Without an icon the booster goes straight onto its cell.
            SetNewStartItem(x, y, kind);
            continue;
        }
        icon->SetIcon(FindStartKind(kind)->icon);
        icon->SetNewBoosterValues(x, y, ToInt(kind));
        // The move starts last, when the icon already has its picture, target cell and kind.
        icon->MoveToPosition(IngameMapManager::CellPosition(x, y), IngameMapManager::kStartBoosterSpeed);
    }
    return usedCount;
}

// A failure here costs only the picture: the booster stays in its counter, and SetStartItemQueue
// copes with a missing icon.
void StartBoosterPlacer::MakeWaitingIcon(int icon) {
    auto* booster = map.TakeFromPool<FxOneTryBooster>(std::string(FxOneTryBooster::kTemplateName), map.blockContainer,
                                                      engine::Vector3{});
    if (!booster) {
        engine::Debug::LogError("[IngameMapManager] no \"FX_OneTryIngame\" icon for a waiting start booster");
        return;
    }
    booster->transform().setPosition(StartBoosterWaitPosition());
    booster->SetIcon(icon);
    map.startBoosterStack.emplace_back(booster);
}

// Rebuilds the stack from nothing for the boosters that exceed genericCount. It leaves the
// counters alone, so the caller has to set them to match.
void StartBoosterPlacer::SetSpecialBlockOnTop(int rocket, int tnt, int ufo, int genericCount) {
    engine::Pool& pool = IngameMapManager::ObjectPool();
    // Icons of an earlier build go back to the pool first; clearing the stack alone would leave
    // them on screen.
    for (const engine::Ref<FxOneTryBooster>& icon : map.startBoosterStack)
        if (icon && pool.IsSpawned(icon->gameObject())) pool.Despawn(icon->gameObject());
    map.startBoosterStack.clear();

    // The plain cells go to the UFOs first, then the TNTs, then the rockets.
    const int ufoOver = std::max(0, ufo - genericCount);
    // With 4 cells, 3 UFOs, 2 TNTs and 1 rocket: no UFO is over, g1 = 1, so 1 TNT is over, g2 = 0,
    // so the rocket is over too. The rocket is pushed, then the TNT, and the TNT is popped first.
    const int g1 = std::max(0, genericCount - ufo);
    const int tntOver = std::max(0, tnt - g1);
    const int g2 = std::max(0, g1 - tnt);
    const int rocketOver = std::max(0, rocket - g2);
    // Pushed rockets first, so that popping yields the UFOs first, as the queue gives them.
    for (int i = 0; i < rocketOver; ++i) MakeWaitingIcon(2);
    for (int i = 0; i < tntOver; ++i) MakeWaitingIcon(1);
    for (int i = 0; i < ufoOver; ++i) MakeWaitingIcon(0);
}

// The booster is counted off as it is handed out, so a caller that cannot place it must give it
// back through QueueStartItem. The order of the kinds has to match the split and the stack order
// in SetSpecialBlockOnTop.
SPECIAL_BLOCK_TYPE StartBoosterPlacer::GetNextQueuedStartItem() {
    if (map.remain_start_item_ufo > 0) {
        --map.remain_start_item_ufo;
        return SPECIAL_BLOCK_TYPE::UFO;
    }
    if (map.remain_start_item_tnt > 0) {
        --map.remain_start_item_tnt;
        return SPECIAL_BLOCK_TYPE::TNT;
    }
    if (map.remain_start_item_rocket > 0) {
        --map.remain_start_item_rocket;
        return SPECIAL_BLOCK_TYPE::ROCKET_HOR;
    }
    return SPECIAL_BLOCK_TYPE::NONE;
}

// Places one booster that has already left the queue, on the given cell or, if that is no longer
// plain and at rest, on another.
void StartBoosterPlacer::SetNewStartItem(int x, int y, SPECIAL_BLOCK_TYPE specialType) {
    const StartKind* entry = FindStartKind(specialType);
    if (!entry) {
        engine::Debug::LogError("[IngameMapManager] start booster kind " + std::to_string(ToInt(specialType)) +
                                " is not a rocket, TNT or UFO; nothing is placed");
        return;
    }
    if (!IsPlainAtRest(x, y)) {
        // Taps go on once the first icon lands, so a later icon's cell may have changed while it
        // flew: it takes another plain cell, and with none it waits for a later pass.
        std::vector<int> cells;
        // Gathering the candidates first means one draw is enough and an empty board is noticed. A
        // cell that another flying icon is heading for still counts as plain; that icon will look
        // for a new one when it lands.
        for (int cx = 0; cx < kBoardSize; ++cx)
            for (int cy = 0; cy < kBoardSize; ++cy)
                if (IsPlainAtRest(cx, cy)) cells.push_back(IngameMapManager::CellKey(cx, cy));
        if (cells.empty()) {
            engine::Debug::Log("[IngameMapManager] start booster for " + CellText(x, y) +
                               " found no plain cell; it waits for a later pass");
            // Counter and icon are restored together, so the next pass finds the booster in both.
            // The flag is cleared as after a normal landing, or taps would stay refused.
            QueueStartItem(specialType, 1);
            MakeWaitingIcon(entry->icon);
            map.IsSettingStartItem = false;
            return;
        }
        const int key = cells[static_cast<std::size_t>(map.random.Next(static_cast<int>(cells.size())))];
        engine::Debug::Log("[IngameMapManager] start booster for " + CellText(x, y) + " lands on " +
                           CellText(IngameMapManager::KeyX(key), IngameMapManager::KeyY(key)) +
                           ": its cell changed while it flew");
        x = IngameMapManager::KeyX(key);
        y = IngameMapManager::KeyY(key);
    }
    AudioManager::PlayEffect(SoundCommon::START_BOOSTER, false);
    PutStartSpecial(x, y, specialType, 0);
    map.IsSettingStartItem = false;
    // The cell now holds a special instead of a plain block, so clusters and hints around it may
    // differ.
    map.UpdateClusterImages();
    map.UpdateSpecialHint();
}

// The map is held by reference across the waits and has to outlive the routine. The placer itself
// is created only after the last wait, so no suspended step depends on it.
engine::Routine StartBoosterPlacer::SetItemAfterDrop(IngameMapManager& map) {
    constexpr double kPollSeconds = 0.1;
    // Raised before the first wait, so that no tap changes the board between the settling and the
    // placing.
    map.IsSettingStartItem = true;
    for (;;) {
        // Fetched again on each poll, because the manager may be gone after a wait; without one
        // there is nothing to wait for.
        const IngameMatchManager* match = IngameMatchManager::Instance();
        if (!match || (match->lastSpecialCount <= 0 && match->remainingPang + match->tntRemainingPang <= 0)) break;
        co_await engine::WaitForSeconds(kPollSeconds);
    }
    // Taken once for the whole walk, so kMaxFallWaitFrames limits the wait for all cells together,
    // not for each.
    const int firstFrame = engine::Time::frameCount();
    bool gaveUp = false;
    for (int x = 0; x < kBoardSize && !gaveUp; ++x)
        for (int y = 0; y < kBoardSize && !gaveUp; ++y)
            while (map.GetBlock(x, y) && map.GetBlock(x, y)->GetBlockState() == BLOCK_STATE_TYPE::DROP) {
                if (engine::Time::frameCount() - firstFrame >= IngameMapManager::kMaxFallWaitFrames) {
                    engine::Debug::LogWarning("[IngameMapManager] the block at " + CellText(x, y) +
                                              " is still falling; the start boosters are placed anyway");
                    gaveUp = true;
                    break;
                }
                co_await engine::WaitForSeconds(kPollSeconds);
            }
    if (StartBoosterPlacer(map).SetStartItemQueue(false) == 0) {
        // No icon left, so no landing would clear the flag and taps would stay refused.
        map.IsSettingStartItem = false;
        engine::Debug::Log(engine::Format(
            "[IngameMapManager] no plain cell for the waiting start boosters ({0} UFO, {1} TNT, {2} rocket); "
            "they wait for a later pass",
            map.remain_start_item_ufo, map.remain_start_item_tnt, map.remain_start_item_rocket));
    }
}
