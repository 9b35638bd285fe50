/*
 * Runs one play of a level, from loading to its result. The start slide leads through tutorial and
 * start boosters to PLAY; after that the Collect methods lower the goal counts and CheckGameEnd
 * chooses between playing on, a clear, a failure and a continue offer. A clear shows a banner,
 * reports the result and turns left moves into points in a finale. gameState, remainGoalNum and
 * moveCount steer these steps, and HandDownRules has to follow a state change so that the board's
 * copy agrees. Update also serves the counters, the popup queue and the back key.
 */
#include "session/IngameStateManager.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "analytics/events/AppEventParameters.h"
#include "analytics/notifications/AskPushPopup.h"
#include "analytics/notifications/IosPushManager.h"
#include "analytics/events/InitialLaunchFunnelManager.h"
#include "board/BlockBase.h"
#include "board/DataParsingManager.h"
#include "board/IngameImageManager.h"
#include "board/IngameMapManager.h"
#include "board/IngameMatchManager.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/Version_PL.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/GameUtils.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "economy/AdManager.h"
#include "economy/ItemRecommedPopups.h"
#include "economy/ItemShopPopup.h"
#include "economy/FreeLifePopup.h"
#include "economy/LifeFullPopup.h"
#include "economy/InGameStarterPackPopup.h"
#include "economy/LifeManager.h"
#include "economy/LifeShopPopup.h"
#include "economy/PackageCoinShop.h"
#include "lobby/LevelInfoPopup.h"
#include "engine/Debug.h"
#include "engine/Input.h"
#include "engine/Tween.h"
#include "engine/StringFormat.h"
#include "events/CrossPromotionPopup.h"
#include "events/LevelTreasureClearPopup.h"
#include "events/LevelTreasureFailPopup.h"
#include "events/MetaContentsManager.h"
#include "events/OptimoveTargetingPopup.h"
#include "events/TreasureBoxLevelInfoPopup.h"
#include "events/TreasureConnectionPopup.h"
#include "events/TreasureContinuePopup.h"
#include "progression/STMManger.h"
#include "server/NetworkManager.h"
#include "session/ComtinuePopup.h"
#include "session/InGameConnectionLostPopup.h"
#include "session/InGameLoadingPopup.h"
#include "session/InGameOptionPopup.h"
#include "session/OutOfMoveAdPopup.h"
#include "session/LevelClearPopup.h"
#include "session/IngameTouchManager.h"
#include "session/IngameTutorialManager.h"
#include "session/IngameUIManager.h"
#include "session/LevelClearText.h"
#include "session/LevelFailPopup.h"
#include "session/PartyTimeContinuePopup.h"
#include "session/QuestContinuePopup.h"
#include "session/SlideManager.h"
#include "social/FacebookManager.h"
#include "social/InGameMessagePopup.h"
#include "social/AskLifePopup.h"
#include "social/InviteFriendsPopup.h"
#include "social/InvitePopup.h"
#include "social/ShareRewardPopup.h"

namespace {

using OBS = OBSTACLE_BLOCK_TYPE;
using COLOR = BLOCK_COLOR_TYPE;

constexpr int kCoverPoints = 200;

// One slot index serves goals, goals_ui_count and the rows of goalPositions, so this test guards
// access to each of them.
bool ValidSlot(int idx) { return idx >= 0 && idx < IngameStateManager::kGoalSlots; }

// Relies on the jam colours standing next to each other in the enum, red first and purple last.
bool IsJam(OBS type) { return ToInt(type) >= ToInt(OBS::JAM_RED) && ToInt(type) <= ToInt(OBS::JAM_PURPLE); }

// What a removed obstacle scores and which goal kind it counts for.
struct ObstacleCount {
    int points = 0;
    OBS goal = OBS::NONE;
    bool showAtOnce = true; // false: the display count drops when the fly-in lands
};

// Jams share the JAM_RED goal, and a 2x2 form shares the goal of its small one. A BRING_DOWN_2X2
// thus scores 2000 but lowers a BRING_DOWN goal by 1. A kind without a row here scores 0 and
// counts for itself.
ObstacleCount CountFor(OBS type) {
    switch (type) {
    case OBS::JAM_RED:
    case OBS::JAM_ORANGE:
    case OBS::JAM_YELLOW:
    case OBS::JAM_GREEN:
    case OBS::JAM_BLUE:
    case OBS::JAM_PURPLE: return {300, OBS::JAM_RED, true};
    case OBS::SALT: return {100, OBS::SALT, true};
    case OBS::POPCORN: return {100, OBS::POPCORN, true};
    case OBS::BRING_DOWN: return {500, OBS::BRING_DOWN, false};
    case OBS::BRING_DOWN_2X2: return {2000, OBS::BRING_DOWN, false};
    case OBS::CHOCOLATE: return {100, OBS::CHOCOLATE, true};
    case OBS::TOASTER: return {100, OBS::TOASTER, false};
    case OBS::COLORED_CHOCOLATE: return {100, OBS::COLORED_CHOCOLATE, true};
    case OBS::JELLY: return {200, OBS::JELLY, true};
    case OBS::DOME_PLATE: return {200, OBS::DOME_PLATE, false};
    case OBS::PUMPKIN: return {500, OBS::PUMPKIN, true};
    case OBS::PUMPKIN_2X2: return {800, OBS::PUMPKIN, true};
    default: return {0, type, true};
    }
}

// The quest counter each obstacle kind of our board raises when it is removed or its cover breaks.
int* ObstacleQuestCounter(OBS type) {
    using G = GameGlobalData;
    // Kinds may share a counter: the six jam colours raise the same one, and a 2x2 form raises
    // that of its small one. Null means that removing the kind moves no quest.
    switch (type) {
    case OBS::JAM_RED:
    case OBS::JAM_ORANGE:
    case OBS::JAM_YELLOW:
    case OBS::JAM_GREEN:
    case OBS::JAM_BLUE:
    case OBS::JAM_PURPLE: return &G::quest_random_remove;
    case OBS::SALT: return &G::quest_topspin_remove;
    case OBS::POPCORN: return &G::quest_jack_remove;
    case OBS::BRING_DOWN:
    case OBS::BRING_DOWN_2X2: return &G::quest_pocketball_remove;
    case OBS::CHOCOLATE: return &G::quest_paperflight_remove;
    case OBS::COLORED_CHOCOLATE: return &G::quest_colorpaperflight_remove;
    case OBS::TOASTER: return &G::quest_tick_remove;
    case OBS::CAN: return &G::quest_legoblock_remove;
    case OBS::DOME_PLATE: return &G::quest_pack_remove;
    case OBS::PUMPKIN:
    case OBS::PUMPKIN_2X2: return &G::quest_bear_remove;
    case OBS::ICECUBE: return &G::quest_shiled_remove;
    case OBS::BUBBLE: return &G::quest_bubble_remove;
    case OBS::JELLY: return &G::quest_jandi_remove;
    default: return nullptr;
    }
}

void RaiseObstacleQuestCounter(OBS type) {
    if (int* counter = ObstacleQuestCounter(type)) ++*counter;
}

} // namespace

// Touch is locked from the first moment and stays so until the start sequence opens it. The
// isInitBaseData flag keeps the goal tables from being filled twice on the same object.
void IngameStateManager::Awake() {
    GameGlobalData::CURRENT_SCENE = GameGlobalData::INGAME_SCENE;
    GameGlobalData::GAME_MODE = GameGlobalData::GAME_COLLECT;
    gameState = GAME_STATE::START;
    SetTouchLock(true);
    if (!isInitBaseData) {
        isInitBaseData = true;
        InitBaseData();
    }
}

void IngameStateManager::Start() {
    // A direct scene loads its capture data and skips LoadLevel, so it does not count as a level
    // played.
    if (isDirectScene) {
        LoadLevelCaptureData();
        return;
    }
    // A level played in this run: the lobby after it holds its popups until its end-of-level
    // sequence, so nothing opens over the walk to the next level and the pre-level popup follows.
    GameGlobalData::isPlayerEverPlayLevel = true;
    LoadLevel();
}

// Writes the lock whatever the game state. TouchLock is the form that has an effect during PLAY
// alone.
void IngameStateManager::SetTouchLock(bool isLock) {
    if (IngameTouchManager* touch = IngameTouchManager::Instance()) touch->isLock = isLock;
}

// Fills the tables that SetGoal and the collect effects read. The goals array later points into
// goalImageDic, so its rows must not be removed while a level is running.
void IngameStateManager::InitBaseData() {
    for (auto& [code, row] : DataParsingManager::GoalCodeTable(IngameImageManager::Instance()))
        goalImageDic.insert_or_assign(code, std::move(row));

    // The outer index is the number of goals minus 1, the inner index is the slot, and {0, 0}
    // fills slots the layout does not use. With three goals, slot 2 sits at (-3, 5.5), centred
    // under the two at x -3.5 and -2.5.
    goalPositions = {{
        {{{-3.f, 6.f}, {0.f, 0.f}, {0.f, 0.f}, {0.f, 0.f}}},
        {{{-3.5f, 6.f}, {-2.5f, 6.f}, {0.f, 0.f}, {0.f, 0.f}}},
        {{{-3.5f, 6.5f}, {-2.5f, 6.5f}, {-3.f, 5.5f}, {0.f, 0.f}}},
        {{{-3.5f, 6.5f}, {-2.5f, 6.5f}, {-3.5f, 5.5f}, {-2.5f, 5.5f}}},
    }};
}

// ---- queries ----

const IngameGoalCode* IngameStateManager::GetGoalCode(int idx) const { return ValidSlot(idx) ? goals[idx] : nullptr; }

// Gives 0 without a network manager or user info, and the three CanMake checks then compare 0 with
// their unlock levels.
int IngameStateManager::LevelReached() {
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    return user ? user->game_level : 0;
}

bool IngameStateManager::CanMakeRocket() const { return LevelReached() >= GameGlobalData::can_make_rocket; }

bool IngameStateManager::CanMakeTNT() const { return LevelReached() >= GameGlobalData::can_make_tnt; }

bool IngameStateManager::CanMakeUFO() const { return LevelReached() >= GameGlobalData::can_make_ufo; }

// ---- level set-up ----

void IngameStateManager::ApplyLevelPlan(const LevelPlan& plan) {
    // SetGoalNum has to come first, because it empties the slots that the SetGoal calls then fill.
    SetGoalNum(plan.goalNum);
    for (const LevelPlan::Goal& goal : plan.goals) SetGoal(goal.slot, goal.code, goal.count);
    SetGoalScore(plan.goalScore[0], plan.goalScore[1], plan.goalScore[2]);
    SetMoveCount(plan.StartMoves(GameGlobalData::isChallenge), false);
}

void IngameStateManager::SetGoalNum(int num) {
    if (num < 0 || num > kGoalSlots) {
        engine::Debug::LogError(engine::Format("[IngameStateManager] {0} goals for {1} slots; the level keeps {2}", num,
                                               kGoalSlots, std::clamp(num, 0, kGoalSlots)));
        num = std::clamp(num, 0, kGoalSlots);
    }
    goalNum = num;
    // The number of goals still open. At 0 the level is won, and -1 means that the win has already
    // been acted on.
    remainGoalNum = num;
    // Emptied slots hold null, which the counting loops skip.
    goals = {};
    goals_ui_count = {};
    if (IngameUIManager* ui = IngameUIManager::Instance()) ui->SetGoalNum(num);
}

// The slot gets a pointer to the shared row of its code, not a copy, so the running count lives in
// goalImageDic. A code should therefore take one slot per level, as two slots would share one
// count.
void IngameStateManager::SetGoal(int idx, const std::string& code, int count) {
    const auto row = goalImageDic.find(code);
    if (!ValidSlot(idx)) {
        engine::Debug::LogError("[IngameStateManager] goal " + std::to_string(idx) + " \"" + code +
                                "\" is past the goal slots; it is dropped");
        return;
    }
    if (row == goalImageDic.end()) {
        // Nothing could ever count it, so it must not hold the level open.
        engine::Debug::LogError("[IngameStateManager] goal " + std::to_string(idx) + " \"" + code +
                                "\" is not a goal of this game; the slot stays empty");
        // In a level of three goals one unknown code leaves 2 to close. A slot at or past goalNum
        // was not counted in, so it must not lower the number either.
        if (idx < goalNum && remainGoalNum > 0) --remainGoalNum;
        return;
    }
    row->second.count = count;
    row->second.code = code;
    goals[idx] = &row->second;
    // The shown count starts equal to the real one. For goals with a fly-in it then falls
    // separately, in TryCollectGoalCount.
    goals_ui_count[idx] = count;
    if (IngameUIManager* ui = IngameUIManager::Instance()) ui->SetGoal(idx, row->second);
    HandDownRules(); // a toaster goal tells the toasters where to fly
}

// The thresholds are kept twice: goalScore serves the trophy methods, while the static star points
// serve the gold quest check and the developer buttons.
void IngameStateManager::SetGoalScore(int bronze, int silver, int gold) {
    goalScore = {bronze, silver, gold};
    GameGlobalData::star_point_1 = bronze;
    GameGlobalData::star_point_2 = silver;
    GameGlobalData::star_point_3 = gold;
    if (IngameUIManager* ui = IngameUIManager::Instance()) {
        ui->SetGoalIcon(bronze, silver, gold);
        ui->SetScoreMode();
    }
}

// Row goalCount - 1 holds the layout for that many goals; numbers out of range are ignored. The
// rules go down again because the toaster goal's target may have moved.
void IngameStateManager::SetGoalPosition(int goalCount, int idx, engine::Vector2 v) {
    if (goalCount < 1 || goalCount > kGoalSlots || !ValidSlot(idx)) return;
    goalPositions[goalCount - 1][idx] = v;
    HandDownRules();
}

// Sets the count rather than adding to it. The isAdd flag merely goes on to the counter display,
// so a continue with 5 moves leaves exactly 5. givenMoveCount keeps the number last given through
// here.
void IngameStateManager::SetMoveCount(int count, bool isAdd) {
    moveCount = count;
    givenMoveCount = count;
    if (IngameUIManager* ui = IngameUIManager::Instance()) ui->SetMove(count, isAdd);
}

// ---- counting ----

void IngameStateManager::AddScore(int value, bool isMust) {
    // Points from the board are dropped once the level is won, because finalScore counts the left
    // moves and nothing else on top. DecreaseMoveCount passes isMust to get its payments through.
    if (!isMust && (gameState == GAME_STATE::CLEAR || gameState == GAME_STATE::FINALE)) return;
    score += value;
    if (IngameUIManager* ui = IngameUIManager::Instance()) ui->SetScore(score);
}

// A goal closes on the step from 1 to 0, so it lowers remainGoalNum once. Started at 2, a count
// runs 1, 0, -1 over three removals and then stays at -1. With showAtOnce false the display is
// left to TryCollectGoalCount.
template <class Match>
void IngameStateManager::CountGoals(Match matches, bool showAtOnce) {
    for (IngameGoalCode* goal : goals) {
        if (!goal || !matches(*goal)) continue;
        if (goal->count < 0) return;
        if (--goal->count == 0) --remainGoalNum;
        if (showAtOnce) ShowGoalCount(goal);
    }
}

void IngameStateManager::CollectBlock(BlockBase* bb, bool /*updateUICount*/) {
    // An obstacle goes before a special and a special before a colour, so one block is counted in
    // one of the three groups.
    if (!bb) return;
    if (bb->GetObstacle() != OBS::NONE)
        CollectObstacle(bb->GetObstacle());
    else if (bb->GetSpecial() == SPECIAL_BLOCK_TYPE::NONE)
        CollectGeneral(bb->GetColor());
    else
        CollectSpecial(bb->GetSpecial());
}

void IngameStateManager::CollectGeneral(BLOCK_COLOR_TYPE color) {
    // The display follows the fly-in here, not the removal.
    const auto isColorGoal = [color](const IngameGoalCode& g) {
        // The obstacle test keeps an obstacle's goal from being matched by its colour value.
        return g.obstacle == ToInt(OBS::NONE) && g.color == ToInt(color);
    };
    CountGoals(isColorGoal, false);
}

void IngameStateManager::CollectObstacle(OBSTACLE_BLOCK_TYPE type) {
    // The quest counter rises whether or not the level has a goal for this kind.
    RaiseObstacleQuestCounter(type);
    const ObstacleCount counted = CountFor(type);
    if (counted.points > 0) AddScore(counted.points, false);
    // Every jam counts for "ojb1"; a jam of another colour also counts for its own goal
    // ("ojb2".."ojb6"), or levels with those goals could never be cleared.
    const bool ownJamGoal = IsJam(type) && type != OBS::JAM_RED;
    // In a single pass a blue jam lowers the shared jam goal and a goal of its own colour. Red
    // needs no second test, since it is the shared goal itself.
    CountGoals(
        [&counted, type, ownJamGoal](const IngameGoalCode& g) {
            return g.obstacle == ToInt(counted.goal) || (ownJamGoal && g.obstacle == ToInt(type));
        },
        counted.showAtOnce);
}

// Both rocket directions count for the same ROCKET goal. Specials other than rockets, TNT and UFO
// count for no goal.
void IngameStateManager::CollectSpecial(SPECIAL_BLOCK_TYPE type) {
    OBS goal = OBS::NONE;
    if (type == SPECIAL_BLOCK_TYPE::ROCKET_HOR || type == SPECIAL_BLOCK_TYPE::ROCKET_VER)
        goal = OBS::ROCKET;
    else if (type == SPECIAL_BLOCK_TYPE::TNT)
        goal = OBS::TNT;
    else if (type == SPECIAL_BLOCK_TYPE::UFO)
        goal = OBS::UFO;
    else
        return;
    CountGoals([goal](const IngameGoalCode& g) { return g.obstacle == ToInt(goal); }, true);
}

void IngameStateManager::CollectBlockCover(OBSTACLE_BLOCK_TYPE type) {
    RaiseObstacleQuestCounter(type);
    // The quest counter takes whatever cover kind comes in, but points go to ice cubes and bubbles
    // alone.
    if (type == OBS::ICECUBE || type == OBS::BUBBLE) AddScore(kCoverPoints, false);
    // Unlike the other counts, a cover goal may run below 0; only the first 0 closes it.
    for (IngameGoalCode* goal : goals) {
        if (!goal || goal->obstacle != ToInt(type)) continue;
        if (--goal->count == 0) --remainGoalNum;
        ShowGoalCount(goal);
    }
}

// Sends the removed block's image flying to its goal slot and changes no count itself. goalNum - 1
// picks the layout whose positions the goals use, hence the range check up front.
void IngameStateManager::TryCollectGoalEffect(BlockBase* bb) {
    if (!bb || goalNum < 1 || goalNum > kGoalSlots) return;
    IngameMapManager* map = IngameMapManager::Instance();
    if (!map) return;
    for (int slot = 0; slot < kGoalSlots; ++slot) {
        const IngameGoalCode* goal = goals[slot];
        // A count of 0 passes, so the removal that closed the goal still gets its flight when it
        // was counted first. Below 0 there is nothing left to collect.
        if (!goal || goal->code.empty() || goal->count < 0) continue;
        const engine::Vector2 target = goalPositions[goalNum - 1][slot];
        // Obstacle and colour must both fit, and the block must not be a special. Toasters are
        // left out here; the board gets their slot and target through HandDownRules.
        if (goal->obstacle == ToInt(bb->GetObstacle()) && bb->GetSpecial() == SPECIAL_BLOCK_TYPE::NONE &&
            goal->color == ToInt(bb->GetColor()) && bb->GetObstacle() != OBS::TOASTER)
            map->CollectGoalEffect(bb->GetX(), bb->GetY(), goal->code, target, slot, false);
        else if (bb->GetObstacle() == OBS::BRING_DOWN_2X2 && goal->obstacle == ToInt(OBS::BRING_DOWN))
            map->CollectGoalEffect(bb->GetX(), bb->GetY(), "bd2", target, slot, true);
    }
}

void IngameStateManager::TryCollectGoalCount(int idx) {
    if (!ValidSlot(idx)) return;
    // Moves the shown number alone. The goal's own count fell when the block was removed, so this
    // one can lag behind while images are in the air.
    --goals_ui_count[idx];
    if (IngameUIManager* ui = IngameUIManager::Instance()) ui->SetGoalCount(idx, goals_ui_count[idx]);
}

void IngameStateManager::TouchLock(bool isLock) {
    // Outside PLAY the call is ignored, so it cannot open touch during the start sequence or after
    // the level is decided.
    if (gameState != GAME_STATE::PLAY) return;
    SetTouchLock(isLock);
}

// Copies the session's state into the board's own rules. Call it after changing gameState,
// isSkipFinale or the goals, or the board goes on with the old values; the item methods write
// selectedItem into the rules themselves. START counts as in play, CLEAR and FAIL as neither play
// nor finale.
void IngameStateManager::HandDownRules() {
    IngameMapManager* map = IngameMapManager::Instance();
    if (!map) return;
    BoardRules& rules = map->rules;
    rules.inPlay = gameState == GAME_STATE::START || gameState == GAME_STATE::PLAY;
    rules.inFinale = gameState == GAME_STATE::FINALE || gameState == GAME_STATE::AFTER_FINALE;
    rules.skipFinale = isSkipFinale;
    rules.selectedItem = selectedItem;
    rules.canMakeRocket = CanMakeRocket();
    rules.canMakeTNT = CanMakeTNT();
    rules.canMakeUFO = CanMakeUFO();
    rules.toasterGoalIndex = GetToasterGoalIndex();
    rules.toasterGoalPosition = GetToasterGoalPosition();
    // The tutorial goes last, so a rule that both sides write ends up with the tutorial's value.
    if (IngameTutorialManager* tutorial = IngameTutorialManager::Instance()) tutorial->HandDownRules();
}

// ---- turn end ----

void IngameStateManager::AddJellyGoal() {
    for (IngameGoalCode* goal : goals) {
        if (!goal || goal->obstacle != ToInt(OBS::JELLY)) continue;
        ++goal->count;
        ShowGoalCount(goal);
    }
}

namespace {

// Without a match manager nothing is pending, so the end checks do not wait for it.
bool BoardStillPending() {
    const IngameMatchManager* match = IngameMatchManager::Instance();
    return match && match->getRemainingPang() > 0;
}

// A missing map counts as a board without moves.
bool BoardCanMove() {
    const IngameMapManager* map = IngameMapManager::Instance();
    return map && map->CanMove();
}

} // namespace

// ---- quest counters of this play ----

namespace {

using G = GameGlobalData;

// The counter behind each quest goal kind, by kind. Kinds 1 and 52 (clear the frontier
// level) are worked out, not counted; 31 never progresses.
constexpr std::array<int*, 62> kQuestCounterOfKind = {
    nullptr, nullptr,
    &G::quest_red_block_remove, &G::quest_orange_block_remove, &G::quest_yellow_block_remove,
    &G::quest_green_block_remove, &G::quest_blue_block_remove, &G::quest_purple_block_remove,
    &G::quest_rocket_create, &G::quest_boomerang_create, &G::quest_tnt_create, &G::quest_turtle_create,
    &G::quest_ufo_create, &G::quest_rocket_rocket_create, &G::quest_rocket_boomerang_create,
    &G::quest_rocket_tnt_create, &G::quest_rocket_turtle_create, &G::quest_rocket_ufo_create,
    &G::quest_boomerang_boomerang_create, &G::quest_boomerang_tnt_create, &G::quest_boomerang_turtle_create,
    &G::quest_boomerang_ufo_create, &G::quest_tnt_tnt_create, &G::quest_tnt_turtle_create,
    &G::quest_tnt_ufo_create, &G::quest_turtle_turtle_create, &G::quest_turtle_ufo_create,
    &G::quest_ufo_ufo_create, &G::quest_topspin_remove, &G::quest_jack_remove, &G::quest_pocketball_remove,
    nullptr, // 31
    &G::quest_paperflight_remove, &G::quest_colorpaperflight_remove, &G::quest_tick_remove,
    &G::quest_legoblock_remove, &G::quest_pack_remove, &G::quest_bear_remove, &G::quest_3move_use,
    &G::quest_ufo_use, &G::quest_turtle_use, &G::quest_punchgun_use, &G::quest_sandshovel_use,
    &G::quest_crossdart_use, &G::quest_netgun_use,
    &G::quest_over_mypoint, &G::quest_over_friends_point, &G::quest_random_remove, &G::quest_shiled_remove,
    &G::quest_gold_trophy, &G::quest_cristal_trophy, &G::quest_bubble_remove,
    nullptr, // 52
    &G::quest_scissors_use,
    &G::quest_bunny_remove, &G::quest_jandi_remove, &G::quest_rocket_remove, &G::quest_boomerang_remove,
    &G::quest_tnt_remove, &G::quest_turtle_remove, &G::quest_ufo_remove, &G::quest_pink_block_remove,
};

// These checks pin entries at several places in the table. An entry added or dropped in the middle
// then fails the build instead of shifting later quests to the wrong counters.
static_assert(kQuestCounterOfKind[30] == &G::quest_pocketball_remove);
static_assert(kQuestCounterOfKind[44] == &G::quest_netgun_use);
static_assert(kQuestCounterOfKind[53] == &G::quest_scissors_use);
static_assert(kQuestCounterOfKind[61] == &G::quest_pink_block_remove);

bool IsFrontierClearKind(int kind) { return kind == 1 || kind == 52; }

// The quest list of the game data (what NetworkManager::questInfoList reads); none before
// any game data and while the server sent none.
const std::vector<QuestInfo_Json>* QuestList() {
    // The result points into the game data, so fetch it anew for each use rather than keep it
    // while that data may be replaced.
    const UserGameDataContainer* record = GameDataManager::GameData();
    return record && record->questProcessList ? &*record->questProcessList : nullptr;
}

} // namespace

// Decides what follows a settled turn. Pending pops leave the decision to a later call. With no
// open goal the level is won at once, with moves left and a playable board play goes on, and
// otherwise TryGameOver looks again before anything is lost.
void IngameStateManager::CheckGameEnd() {
    if (const Version_PL* version = Version_PL::Instance(); version && version->isDevVersion) CheckQuest();
    if (remainGoalNum == -1 || BoardStillPending()) return;
    if (remainGoalNum == 0) {
        // Set before GameClear, so that neither a second call nor a TryGameOver already running
        // can win the level again.
        remainGoalNum = -1;
        engine::Debug::Log("[IngameStateManager] every goal met: the level is cleared");
        GameClear();
        return;
    }
    if (moveCount > 0 && BoardCanMove()) {
        engine::Debug::Log("[IngameStateManager] turn settled: play goes on");
        return;
    }
    StartCoroutine(TryGameOver());
}

// Looks at the board each 0.8 seconds and decides from fresh values, because blocks still falling
// may yet meet the last goal. If moves are left and the board is playable it decides nothing and
// keeps watching until one of its exits applies.
engine::Routine IngameStateManager::TryGameOver() {
    constexpr double kCheckSeconds = 0.8;
    for (;;) {
        co_await engine::WaitForSeconds(kCheckSeconds);
        if (BoardStillPending()) continue;
        // Several of these routines can run at once, since each CheckGameEnd may start one. The
        // first to decide takes the state out of PLAY, and the others end here.
        if (gameState != GAME_STATE::PLAY) co_return;
        if (remainGoalNum == 0) {
            remainGoalNum = -1;
            engine::Debug::Log("[IngameStateManager] every goal met: the level is cleared");
            GameClear();
            co_return;
        }
        if (remainGoalNum == -1) co_return;
        // The board is tested before the moves, so a stuck board at 0 moves fails outright and
        // gets no continue offer. Extra moves would be of no use there.
        if (!BoardCanMove()) {
            engine::Debug::Log("[IngameStateManager] no move left on the board: the level is failed");
            GameOver();
            co_return;
        }
        if (moveCount <= 0) {
            engine::Debug::Log("[IngameStateManager] no moves left: the continue is offered");
            GameContinue();
            co_return;
        }
    }
}

void IngameStateManager::DoShuffle() {
    if (IngameMapManager* map = IngameMapManager::Instance()) map->DoShuffle();
    if (IngameUIManager* ui = IngameUIManager::Instance()) ui->DoShuffle();
}

// The counters are static and outlive the scene, so without this reset a level would start with
// the counts of the one before.
void IngameStateManager::InitQuestCount() {
    for (int* counter : kQuestCounterOfKind)
        if (counter) *counter = 0;
    G::quest_ballpool_remove = 0; // counted by nobody's quest, but still a counter of the play
    G::move5ItemCount = 0;
}

// Takes a snapshot of this play's progress for as many quests as both the list and
// current_quest_count hold. GetCurrentQuestCount reads the snapshot, so its answer is as fresh as
// the last call of this.
void IngameStateManager::CheckQuest() {
    const std::vector<QuestInfo_Json>* quests = QuestList();
    if (!quests || quests->empty()) return;
    const std::size_t slots = std::min(quests->size(), current_quest_count.size());
    for (std::size_t i = 0; i < slots; ++i) {
        current_quest_count[i] = CheckCountQuest((*quests)[i].q_goal);
        const Version_PL* build = Version_PL::Instance();
        IngameUIManager* ui = build && build->isDevVersion ? IngameUIManager::Instance() : nullptr;
        if (ui) ui->SetQuestText(static_cast<int>(i), (*quests)[i].q_goal, current_quest_count[i]);
    }
}

int IngameStateManager::GetCurrentQuestCount(int idx) const {
    return idx >= 0 && idx < kQuestSlots ? current_quest_count[static_cast<std::size_t>(idx)] : 0;
}

int IngameStateManager::CheckCountQuest(int idx) const {
    // Gives 1 when the level played is the newest one and no goal is open. The test is <= 0
    // because a handled win has already turned 0 into -1.
    if (IsFrontierClearKind(idx)) return G::NowPlayLevel == LevelReached() && remainGoalNum <= 0 ? 1 : 0;
    // Kinds outside the table count 0, like those inside it whose entry is null.
    if (idx < 0 || idx >= static_cast<int>(kQuestCounterOfKind.size())) return 0;
    const int* counter = kQuestCounterOfKind[static_cast<std::size_t>(idx)];
    return counter ? *counter : 0;
}

// ---- goal queries ----

const IngameGoalCode* IngameStateManager::GetGoalImageDic(const std::string& code) const {
    // The row handed out is the live one into which SetGoal writes the count, so a caller holding
    // it sees later changes. An unknown code gives null.
    const auto row = goalImageDic.find(code);
    return row == goalImageDic.end() ? nullptr : &row->second;
}

// Returns 0 both for a toaster goal in slot 0 and for no toaster goal, so the index alone does not
// tell whether there is one.
int IngameStateManager::GetToasterGoalIndex() const {
    for (int slot = 0; slot < kGoalSlots; ++slot)
        if (goals[slot] && goals[slot]->obstacle == ToInt(OBS::TOASTER)) return slot;
    return 0;
}

// With two goals and the toaster in slot 1 this gives (-2.5, 6), unless SetGoalPosition has moved
// it. Without a toaster goal it gives a default vector.
engine::Vector2 IngameStateManager::GetToasterGoalPosition() const {
    if (goalNum < 1 || goalNum > kGoalSlots) return {};
    for (int slot = 0; slot < kGoalSlots; ++slot)
        if (goals[slot] && goals[slot]->obstacle == ToInt(OBS::TOASTER)) return goalPositions[goalNum - 1][slot];
    return {};
}

// Works on the running score and tests from the highest threshold down. A score equal to a
// threshold has reached it.
int IngameStateManager::GetCurrentTrophy() const {
    if (score >= goalScore[2]) return 3;
    if (score >= goalScore[1]) return 2;
    if (score >= goalScore[0]) return 1;
    return 0;
}

// ---- moves and per-play counters ----

void IngameStateManager::Move() {
    // The count stops at 0 instead of going below.
    if (moveCount > 0) --moveCount;
    if (IngameUIManager* ui = IngameUIManager::Instance()) ui->SetMove(moveCount, false);
    // The last move starts its own watch over the board, so the end check does not depend on
    // another call at the end of the turn.
    if (moveCount == 0) StartCoroutine(CheckAfterFinalMove());
}

// Polls each 0.3 seconds until nothing is dropping. The first wait gives the last move time to set
// blocks falling, as a check in the same frame could find the board still at rest. A missing map
// ends the wait too.
engine::Routine IngameStateManager::CheckAfterFinalMove() {
    constexpr double kPollSeconds = 0.3;
    co_await engine::WaitForSeconds(kPollSeconds);
    for (;;) {
        const IngameMapManager* map = IngameMapManager::Instance();
        if (!map || !map->isAnyDropState()) break;
        co_await engine::WaitForSeconds(kPollSeconds);
    }
    CheckGameEnd();
}

// Jumps to the total worked out in ShowLevelClearText, so a finale that is skipped ends on the
// same score as one that ran through.
void IngameStateManager::SetFinalScore() {
    score = finalScore;
    if (IngameUIManager* ui = IngameUIManager::Instance()) ui->SetScore(score);
}

void IngameStateManager::SkipFinale() {
    // Once: a second tap or the skip button after the popup call changes nothing.
    if (isSkipFinale) return;
    // Stops both tracks of the finale: DecreaseMoveCount reads the flag on its next step, and the
    // board's completion callback does nothing once it is set. The rules then carry it to the
    // board.
    isSkipFinale = true;
    HandDownRules();
    SetFinalScore();
    ShowLevelClearPopup();
}

void IngameStateManager::ShowLevelClearPopup() {
    if (gameState == GAME_STATE::AFTER_FINALE) return; // the board's late completion after a skip
    AudioManager::StopAll();
    AudioManager::PlayBGM(SoundCommon::INGAME_CLEAR_POPUP, true);
    if (G::isTreauseLevel) {
        // The treasure clear popup comes through the pump, after whatever waits in the queue.
        POPUP_DEFINE::Add(POPUP_DEFINE::POPUP_TREASURELEVELCLEAR);
    } else if (LevelClearPopup* popup = LevelClearPopup::Instance()) {
        popup->ShowPopup();
    }
    if (IngameUIManager* ui = IngameUIManager::Instance()) ui->ShowBtnSkip(false);
    // This state is what the first line tests, so music and popup are not started a second time.
    gameState = GAME_STATE::AFTER_FINALE;
    HandDownRules();
}

void IngameStateManager::ShowBotUI(bool isShow) {
    if (IngameUIManager* ui = IngameUIManager::Instance()) ui->ShowBotUI(isShow);
}

void IngameStateManager::ShowGoalCount(const IngameGoalCode* goal) {
    IngameUIManager* ui = IngameUIManager::Instance();
    if (!ui || !goal) return;
    // Comparing addresses is enough to find the slot, because SetGoal stores the address of the
    // goal's row.
    for (int slot = 0; slot < kGoalSlots; ++slot)
        if (goals[static_cast<std::size_t>(slot)] == goal) ui->SetGoalCount(slot, goal->count);
}

// Gives the three moves one at a time, 0.3 seconds apart, so the player sees 20 climb to 23.
// CheckTutorial starts it without waiting for it, and the start sequence runs on meanwhile.
engine::Routine IngameStateManager::AddMoveShow() {
    for (int i = 0; i < 3; ++i) {
        co_await engine::WaitForSeconds(0.3);
        ++moveCount;
        if (IngameUIManager* ui = IngameUIManager::Instance()) ui->SetMove(moveCount, false);
    }
}

void IngameStateManager::SetStartADMove() { StartCoroutine(AddMoveShow()); }

// Counts a use for the result report and does nothing on the board; the overload with a cell fires
// the item. Ids 2 to 5 map to item1Cnt to item4Cnt, and other ids are not counted here.
void IngameStateManager::UseItem(int iid) {
    switch (iid) {
    case 2: ++item1Cnt; break;
    case 3: ++item2Cnt; break;
    case 4: ++item3Cnt; break;
    case 5: ++item4Cnt; break;
    default: break;
    }
}

// Uses the same shift as UseItem: id 2 reads item1Cnt, id 5 reads item4Cnt.
int IngameStateManager::GetUseItemCnt(int iid) const {
    switch (iid) {
    case 2: return item1Cnt;
    case 3: return item2Cnt;
    case 4: return item3Cnt;
    case 5: return item4Cnt;
    default: return 0;
    }
}

// ---- the end decisions ----

void IngameStateManager::GameClear() {
    // Touch and state come first, so no new move starts and AddScore stops taking points from the
    // board. The rules follow once the state is set.
    SetTouchLock(true);
    gameState = GAME_STATE::CLEAR;
    HandDownRules();
    engine::Debug::Log("[IngameStateManager] level decided: clear");
    // TakeStartItems noted the streak step here when the level began. A win clears the note, while
    // a failure leaves it in place.
    G::oneClearInfo.boosterFailedStep = 0;
    G::isAfterClearLevel = true;
    G::playCountForAd += 1;
    ShowBotUI(false);
    if (IngameMapManager* map = IngameMapManager::Instance()) {
        map->RemoveAllClusterImage();
        map->RemoveAllSpecialHint();
    }
    // The result is not reported here but at the end of the banner routine, where the final score
    // is worked out.
    StartCoroutine(ShowLevelClearText());
    if (IngameUIManager* ui = IngameUIManager::Instance()) ui->Stop5MoveTween();
}

// The ending without a continue offer. The result goes out before the popup's delay starts, so the
// report does not depend on what the player does with the popup.
void IngameStateManager::GameOver() {
    SetTouchLock(true);
    gameState = GAME_STATE::FAIL;
    HandDownRules();
    engine::Debug::Log("[IngameStateManager] level decided: game over");
    NetworkManager* network = NetworkManager::Instance();
    // Treasure levels report through their own command and under their own level number, and they
    // stay out of CountLevelResult.
    if (G::isTreauseLevel) {
        if (network)
            network->GameResulttBox(false, score, G::NowPlayTreasureLevel, moveCount, addMoveCnt, item1Cnt, item2Cnt,
                                    item3Cnt, item4Cnt, item5Cnt, 1, false);
    } else {
        if (network)
            network->GameResult(false, score, G::NowPlayLevel, moveCount, addMoveCnt, item1Cnt, item2Cnt, item3Cnt,
                                item4Cnt, 0, 1);
        STMManger::CountLevelResult(false, 1);
    }
    StartCoroutine(ShowFailPopupLater());
}

void IngameStateManager::GameContinue() {
    // The state goes to FAIL although nothing is reported yet, as the offer can still turn it
    // around. AddMoveForContinue brings it back to PLAY.
    SetTouchLock(true);
    gameState = GAME_STATE::FAIL;
    HandDownRules();
    engine::Debug::Log("[IngameStateManager] level decided: continue offer");
    StartCoroutine(ShowContinuePopupLater());
}

engine::Routine IngameStateManager::ShowFailPopupLater() {
    // The music stops at once, and the popup follows after the delay.
    AudioManager::StopAll();
    co_await engine::WaitForSeconds(kEndPopupDelay);
    if (G::isTreauseLevel) {
        if (LevelTreasureFailPopup* popup = LevelTreasureFailPopup::Instance()) popup->ShowPopup();
    } else if (LevelFailPopup* popup = LevelFailPopup::Instance()) {
        popup->ShowPopup();
    }
}

engine::Routine IngameStateManager::ShowContinuePopupLater() {
    AudioManager::StopAll();
    co_await engine::WaitForSeconds(kEndPopupDelay);
    AudioManager::PlayEffect(SoundCommon::INGAME_OUTFOMOVE, false);
    // Opened directly, not through the queue.
    if (ComtinuePopup* popup = ComtinuePopup::Instance()) popup->ShowPopup();
}

// Undoes GameContinue. The state must be back at PLAY before HandDownRules copies it. The music is
// started again because ShowContinuePopupLater stopped it. Setting the count rather than adding
// fits here, since the offer comes when no moves are left.
void IngameStateManager::AddMoveForContinue(int count) {
    gameState = GAME_STATE::PLAY;
    SetTouchLock(false);
    HandDownRules();
    AudioManager::PlayBGM(G::isTreauseLevel ? SoundCommon::INGAME_BGM_TREASURE : SoundCommon::INGAME_BGM, true);
    SetMoveCount(count, true);
    engine::Debug::Log(engine::Format("[IngameStateManager] continue: play resumes with {0} moves", count));
}

void IngameStateManager::Add5MoveCountUsingCoin() {
    if (FacebookManager* social = FacebookManager::Instance())
        social->SendAppEventItemSpend(G::NowPlayLevel,
                                      G::isChallenge ? "CRYSTAL_TROPHY_CHALLENGE" : "GOLD_TROPHY_CHALLENGE", 1);
    AddMoveForContinue(5);
}

void IngameStateManager::Add3MoveCountWatchAD() { AddMoveForContinue(3); }

// ---- the clear ----

int IngameStateManager::TrophyIndex(int points) const {
    // Counts the thresholds reached: with 1000, 2000 and 3000 a score of 2500 gives 2, and one of
    // exactly 3000 gives 3. Unlike GetCurrentTrophy it takes the points as an argument, so it can
    // judge finalScore before the finale has paid it out.
    int reached = 0;
    for (const int threshold : goalScore)
        if (points >= threshold) ++reached;
    return reached;
}

// The whole sequence of a win: let the board settle, play the banner, fix the final score, report
// it, then go straight to the next level or into the finale. Because the report comes before the
// finale, skipping the finale does not change the result sent.
engine::Routine IngameStateManager::ShowLevelClearText() {
    co_await engine::WaitForSeconds(1.0);
    for (;;) {
        // After a first second the board is checked twice a second, so the banner does not come
        // down over blocks that are still popping. No match manager means nothing to wait for.
        const IngameMatchManager* match = IngameMatchManager::Instance();
        if (!match || match->getRemainingPang() <= 0) break;
        co_await engine::WaitForSeconds(0.5);
    }

    engine::GameObject* blocker = popUpBlocker.get();
    if (blocker) blocker->SetActive(true);
    LevelClearText* banner = levelClearObject.get();
    if (banner) {
        banner->SetActive(true);
        banner->SetSuperClear(false);
    }
    AudioManager::PlayEffect(SoundCommon::LEVEL_CLEAR, false);
    if (banner) {
        engine::Transform& t = banner->transform();
        // The banner starts high above its place and nearly at scale 0, then drops and grows
        // within a second. Of the 1.6 seconds waited below, about 0.6 are left for it to stand
        // still before it slides out.
        t.localPosition = {0.f, 1000.f, 0.f};
        t.localScale = {0.01f, 0.01f, 0.01f};
        engine::tween::DOLocalMoveY(t, 0.f, 1.f).SetEase(engine::Ease::OutQuart);
        engine::tween::DOScale(t, 1.f, 0.9f).SetEase(engine::Ease::OutQuad);
    }
    co_await engine::WaitForSeconds(1.6);
    // The references are read again after each wait, since the objects may have been destroyed
    // while the routine slept.
    if (LevelClearText* live = levelClearObject.get())
        engine::tween::DOLocalMoveY(live->transform(), -1000.f, 0.3f).SetEase(engine::Ease::OutQuart);
    co_await engine::WaitForSeconds(0.8);
    if (LevelClearText* live = levelClearObject.get()) live->SetActive(false);
    if (engine::GameObject* live = popUpBlocker.get()) live->SetActive(false);

    // Pays the left moves in advance. With a score of 12000 and 4 moves left this is 12000 plus 4
    // times kPointsPerLeftMove, the same sum the finale's countdown later adds to the shown score.
    finalScore = score + moveCount * kPointsPerLeftMove;
    if (LifeManager* life = LifeManager::Instance()) life->AddLife1(); // only a failed level costs a life
    const int level = G::NowPlayLevel;
    // True when the level just won is the newest one the player has reached, false for a replay.
    const bool frontier = level == LevelReached();
    if (finalScore >= G::star_point_3) {
        const GameDataManager* data = GameDataManager::Instance();
        // Gold counts for the quest on a first clear, or on a replay of a level that held 2
        // trophies or fewer. Gold won again adds nothing. Without game data the win counts as new.
        if (frontier || !data || data->GetStarPoint(level) <= 2) G::quest_gold_trophy += 1;
    }
    const int trophy = TrophyIndex(finalScore);
    // The clear popup tells a replay's new trophies by what the level held before this clear.
    if (const GameDataManager* data = GameDataManager::Instance())
        starPointBeforeClear = std::max(0, data->GetStarPoint(level));
    // These events carry finalScore, so they cannot move above the line that sets it.
    FacebookAppEventClear();
    NetworkManager* network = NetworkManager::Instance();
    if (G::isTreauseLevel) {
        // A treasure ball reports through its own command; the lobby's walk reads the clear flag.
        if (network) {
            network->GameResulttBox(true, finalScore, G::NowPlayTreasureLevel, moveCount, addMoveCnt, item1Cnt,
                                    item2Cnt, item3Cnt, item4Cnt, item5Cnt, 0, false);
            network->RefreshRankDataTbox(G::NowPlayTreasureLevel, finalScore, trophy);
        }
    } else {
        if (network) {
            network->GameResult(true, finalScore, level, moveCount, addMoveCnt, item1Cnt, item2Cnt, item3Cnt,
                                item4Cnt, item5Cnt, 0);
            network->RefreshRankData(level, finalScore, trophy);
        }
        STMManger::CountLevelResult(true, 0);
    }
    engine::Debug::Log(engine::Format("[IngameStateManager] level {0} cleared: final score {1}, trophy {2}", level,
                                      finalScore, trophy));
    // A new player's first levels go straight on: no finale, no clear popup.
    if (frontier && LevelReached() < 4) {
        // The reference comes back empty if the session is gone by the time the push popup calls,
        // and the call then does nothing.
        const auto goOn = [self = engine::Ref<IngameStateManager>(this)] {
            if (IngameStateManager* live = self.get()) live->StartCoroutine(live->ShowWonThenStartNextLevel());
        };
        const IosPushManager* push = IosPushManager::Instance();
        AskPushPopup* ask = push && push->CheckEarlyLevelClearPushAsking(level) ? AskPushPopup::Instance() : nullptr;
        // With the popup open, going on is left to its callback; otherwise it happens right here.
        if (ask) ask->ShowPopup(AskPushPopup::Type::LEVEL_CLEAR, goOn);
        else goOn();
        co_return;
    }
    // Reached by replays and by wins once the level reached is 4 or more. The clear popup then
    // follows from the finale.
    ShowRemainMoveEffect();
}

void IngameStateManager::AdvanceLevelReached() {
    // Both levels rise by one, so after a win on the newest level the next one is the newest
    // again: 3 and 3 become 4 and 4. Without user info just the level to play moves on.
    G::NowPlayLevel += 1;
    NetworkManager* network = NetworkManager::Instance();
    if (UserInfo_Jons* user = network ? network->userInfo() : nullptr) {
        user->game_level += 1;
        // The clear is now in the level reached itself: the saved state must not count it again.
        G::isClearLevel = false;
        // Kept with the saved state at once, so a crash does not take the level reached back (the save
        // commits the result queued for the clear first, so the level never runs ahead of it).
        if (const GameDataManager* data = GameDataManager::Instance())
            static_cast<void>(data->SaveTextFileFromJsonData());
    }
}

engine::Routine IngameStateManager::ShowWonThenStartNextLevel() {
    // No finale counts the points up on this path, so the score jumps to its final value and stays
    // in view for kShowWonSeconds.
    SetFinalScore();
    co_await engine::WaitForSeconds(kShowWonSeconds);
    StartNextLevel();
}

void IngameStateManager::StartNextLevel() {
    // Must run before the loading popup opens, because LoadLevel takes its level from
    // NowPlayLevel.
    AdvanceLevelReached();
    engine::Debug::Log(engine::Format("[IngameStateManager] straight on to level {0}", G::NowPlayLevel));
    if (InGameLoadingPopup* loading = InGameLoadingPopup::Instance()) loading->ShowPopup(true, false, false);
}

// Starts two tracks that both get n and then run on their own: the move counter counts down while
// the board turns the moves into rockets. The clear popup waits for the board's callback, not for
// the countdown.
void IngameStateManager::ShowRemainMoveEffect() {
    gameState = GAME_STATE::FINALE;
    HandDownRules();
    if (IngameUIManager* ui = IngameUIManager::Instance()) ui->ShowBtnSkip(true);
    const int n = moveCount;
    StartCoroutine(DecreaseMoveCount(n));
    IngameMatchManager* match = IngameMatchManager::Instance();
    // Without a match manager there would be no callback to wait for, so the popup opens at once.
    if (!match) {
        ShowLevelClearPopup();
        return;
    }
    // After a skip the popup has already been opened by SkipFinale, so a late callback stays
    // silent. The reference covers a session destroyed before the board is done.
    match->ChangeMoveCountRockets(n, [session = engine::Ref<IngameStateManager>(this)] {
        if (IngameStateManager* live = session.get(); live && !live->IsSkipFinale()) live->ShowLevelClearPopup();
    });
}

// With 3 moves the counter shows 2, 1, 0 and the score is paid three times. It changes the display
// and the score but not moveCount itself. A skip shows 0 and ends the payments, since
// SetFinalScore has already put in the full total.
engine::Routine IngameStateManager::DecreaseMoveCount(int num) {
    for (int k = num - 1; k >= 0; --k) {
        co_await engine::WaitForSeconds(kFinaleMoveSeconds);
        IngameUIManager* ui = IngameUIManager::Instance();
        if (isSkipFinale) {
            if (ui) ui->SetMove(0, false);
            co_return;
        }
        AudioManager::PlayEffect(SoundCommon::FINALE_MOVE_COUNT, false);
        if (ui) ui->SetMove(k, false);
        AddScore(kPointsPerLeftMove, true);
    }
}

// Builds the event label for winning levels 1 to 20; other levels give an empty string, which the
// caller does not send. The first number is the level plus 3 in two digits, so level 5 gives
// "08-3. Level 5 : Cleared". Levels without a case below take sub-step 4.
std::string IngameStateManager::ClearedFunnelStep(int level) {
    if (level < 1 || level > 20) return {};
    int subStep = 4;
    switch (level) {
    case 2:
    case 4:
    case 18: subStep = 5; break;
    case 5:
    case 9:
    case 11:
    case 16:
    case 17: subStep = 3; break;
    case 8:
    case 12:
    case 14:
    case 19: subStep = 2; break;
    default: break;
    }
    return engine::Format("{0:D2}-{1}. Level {2} : Cleared", level + 3, subStep, level);
}

void IngameStateManager::FacebookAppEventClear() {
    FacebookManager* social = FacebookManager::Instance();
    if (social) social->SendAppEventLevelClear(moveCount);
    SendClearScoreAppEvent();
    // The two events above go out whatever this flag says; the funnel step needs it set.
    if (!social || !social->isFirstAppEvent) return;
    const std::string step = ClearedFunnelStep(G::NowPlayLevel);
    if (!step.empty()) InitialLaunchFunnelManager::SendAppEvent(step);
}

platform::EventParameters IngameStateManager::ClearScoreParameters() const {
    using AppEventParam::AppEventParameters;
    using AppEventParam::ParamType;
    platform::EventParameters parameters;
    AppEventParameters::SetParam(parameters, ParamType::STAGE_NUMBER);
    AppEventParameters::SetParam(parameters, ParamType::LEVEL_NUMBER);
    AppEventParameters::SetParam(parameters, ParamType::LEVEL_PLAY_TYPE);
    parameters.Set("IS_FIRST_CLEAR", std::string(G::NowPlayLevel == LevelReached() ? "YES" : "NO"));
    // Below the first threshold the trophy is left out of the event instead of being sent as 0.
    if (const int trophy = TrophyIndex(finalScore); trophy > 0) parameters.Set("GAME_RESULT_TROPHY", trophy);
    // The integer division cuts the score down to whole thousands, so 12750 is sent as 12000.
    parameters.Set("GAME_RESULT_SCORE", finalScore / 1000 * 1000);
    parameters.Set("NUMBER_OF_MOVES_LEFT", moveCount);
    parameters.Set("NUMBER_OF_START_ITEMS_USED", startItemCnt);
    parameters.Set("NUMBER_OF_INGAME_ITEMS_USED", GetUseItemTotalCnt());
    AppEventParameters::SetParam(parameters, ParamType::PLAYER_LIFE_REMAINS);
    AppEventParameters::SetParam(parameters, ParamType::PLAYER_UID);
    return parameters;
}

void IngameStateManager::SendClearScoreAppEvent() {
    if (FacebookManager* social = FacebookManager::Instance())
        social->SendAppEvent("LEVEL_CLEAR_SCORE_M", static_cast<float>(finalScore), ClearScoreParameters());
}

// ---- developer buttons ----

void IngameStateManager::ClickTempClear(int star) {
    if (gameState != GAME_STATE::PLAY) return; // a level is decided once
    // With no moves left finalScore equals the star score set below, so the asked trophy comes out
    // exactly. A star value other than 3 or 2 gives the first threshold.
    moveCount = 0;
    remainGoalNum = 0;
    score = star == 3 ? G::star_point_3 : star == 2 ? G::star_point_2 : G::star_point_1;
    GameClear();
}

// Leads to the continue offer, as running out of moves does, not straight to the fail popup.
void IngameStateManager::ClickTempFail() {
    if (gameState != GAME_STATE::PLAY) return;
    moveCount = 0;
    GameContinue();
}

// ---- the scene start ----

namespace {

// Reads and clears in one step, so a booster chosen for this level is not handed out again on the
// next.
bool TakeFlag(bool& flag) { return std::exchange(flag, false); }

} // namespace

// Starts the level in a fixed order: counters and displays are reset, the rules handed down, the
// board built, and the start slide opens if the build succeeded. After a failed build the state
// stays at START, with touch still locked.
void IngameStateManager::LoadLevel() {
    G::isPossibleGet3MoveAd = true;
    const bool treasure = G::isTreauseLevel;
    // A treasure level plays the record of its ball; the main level is 0 meanwhile.
    const int level = treasure ? G::NowPlayTreasureLevel : G::NowPlayLevel;
    playedLevel = G::NowPlayLevel;
    if (!isDirectScene)
        AudioManager::PlayBGM(treasure ? SoundCommon::INGAME_BGM_TREASURE : SoundCommon::INGAME_BGM, true);
    const tBoxGameInfo_Json* treasureRecord = treasure ? TreasureBoxLevelInfoPopup::FindLevelRecord(level) : nullptr;
    if (treasure && !treasureRecord) {
        engine::Debug::LogError(engine::Format(
            "[IngameStateManager] treasure level {0} has no level record; it is not started", level));
    } else if (level >= 1) {
        InitQuestCount();
        SetLevel(level);
        if (IngameMatchManager* match = IngameMatchManager::Instance()) match->ResetLastSpecialCount();
        IngameMapManager* map = IngameMapManager::Instance();
        // Handed down before StartLevel, so the board is built under this session's rules and not
        // those of an earlier state.
        HandDownRules();
        const bool built = map && (treasureRecord ? map->StartLevel(TreasureLevelRecord(*treasureRecord))
                                                  : map->StartLevel(level));
        if (built) {
            // The item bar stays hidden through slide, tutorial and boosters until StartGame shows
            // it.
            ShowBotUI(false);
            ShowStartSlide();
            if (!treasure) FacebookAppEventEnter();
        } else {
            // The board has logged why; a level it could not build is not played.
            engine::Debug::LogError(engine::Format("[IngameStateManager] level {0} could not be built; it is not started", level));
        }
    }
    if (const Version_PL* version = Version_PL::Instance(); version && version->isDevVersion) {
        if (IngameUIManager* ui = IngameUIManager::Instance()) {
            ui->SetTempClearButton();
            ui->SetTempFailButton();
        }
    }
    if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventLevelStart();
    G::GameStartTime = AppEventParam::LocalNow();
}

GameInfo_Json IngameStateManager::TreasureLevelRecord(const tBoxGameInfo_Json& record) {
    GameInfo_Json level;
    // Copies the fields both records inherit in one assignment. What lies outside that base has to
    // be set by hand below, and so would a new field.
    static_cast<GameInfoBase_Json&>(level) = record;
    level.move = record.moves;
    // One score for every trophy; random_data and is_drop are not read by the board.
    level.star_point_1 = level.star_point_2 = level.star_point_3 = record.star_point;
    level.moves_crystal = 0;
    return level;
}

// Clears score and item counts for a new play. Goals and moves are not touched here; they come
// through ApplyLevelPlan.
void IngameStateManager::SetLevel(int level) {
    IngameUIManager* ui = IngameUIManager::Instance();
    if (ui) ui->SetLevel(level);
    score = 0;
    if (ui) ui->SetScore(0);
    item1Cnt = item2Cnt = item3Cnt = item4Cnt = item5Cnt = 0;
    addMoveCnt = 0;
    if (LevelClearText* banner = levelClearObject.get()) banner->SetActive(false);
}

void IngameStateManager::ShowStartSlide() {
    // The slide's completion comes frames later, after the level-start event has counted the
    // boosters chosen.
    if (SlideManager* slide = SlideManager::Instance()) slide->ShowSlide_GameStart([this] { CheckTutorial(); });
}

void IngameStateManager::CheckTutorial() {
    // Taken as a flag, so the three extra moves are given for one start and not repeated on the
    // next.
    if (TakeFlag(G::isAd3MoveStart)) StartCoroutine(AddMoveShow());
    if (IngameMapManager* map = IngameMapManager::Instance()) map->UpdateBlockImage(false);
    IngameTutorialManager* tutorial = IngameTutorialManager::Instance();
    // Without a tutorial manager, or with 0 from CheckTutorial, the start boosters come right
    // away. Otherwise they wait until the tutorial calls back, and touch opens below so that the
    // player can carry out its steps.
    if (!tutorial || tutorial->CheckTutorial(G::NowPlayLevel) == 0) {
        CheckStartItems();
        return;
    }
    tutorial->ShowNextTutorial([this] { CheckStartItems(); });
    SetTouchLock(false);
}

void IngameStateManager::CheckStartItems() {
    // A tutorial may have left touch open, so it is locked again while the boosters are placed.
    // StartGame opens it.
    SetTouchLock(true);
    StartCoroutine(SetStartItems([this] { StartGame(); }));
}

// Adds up the start boosters from three sources; useRocket together with an advertisement booster
// of id 2 gives 2 rockets. The first two sources are used up by reading, so call this once per
// start. The streak is read but not spent here.
IngameStateManager::StartItems IngameStateManager::TakeStartItems() {
    StartItems items;
    // 1. The pre-level popup's flags; the boomerang is not a start booster on this board.
    if (TakeFlag(G::use3Moves)) ++items.rocket;
    // The flag's name does not tell the booster in each case: use3Moves above gives a rocket and
    // useTurtles below a TNT.
    if (TakeFlag(G::useUFO)) ++items.ufo;
    if (TakeFlag(G::useTurtles)) ++items.tnt;
    if (TakeFlag(G::useRocket)) ++items.rocket;
    if (TakeFlag(G::useTNT)) ++items.tnt;

    // 2. The booster earned by the advertisement offer of the goal slide.
    if (MetaContentsManager* meta = MetaContentsManager::Instance()) {
        InGameBoosterAdManager& offer = meta->ingameAdBoosterManager;
        // Read before ClearBooster wipes it. Here -1 means nothing earned, 2 gives a rocket and
        // other ids give a TNT.
        const int earned = offer.EarnedBoosterID();
        offer.ClearBooster();
        if (earned == 2) ++items.rocket;
        else if (earned != -1) ++items.tnt;
    }

    // 3. The one-clear streak, on the frontier level only.
    OneClearBoosterInfo& streak = G::oneClearInfo;
    const int step = streak.step.Value();
    if (G::NowPlayLevel == LevelReached() && step != 0) {
        // Noted at the start and set back to 0 by GameClear, so after a failure it still names the
        // step the player had. It is noted even when the step has no reward row.
        streak.boosterFailedStep = step;
        const auto row = std::find_if(streak.rewardInfo.begin(), streak.rewardInfo.end(),
                                      [step](const OneClearBoosterRewardInfo& r) { return r.step == step; });
        if (row != streak.rewardInfo.end()) {
            // Ids and counts are paired by position, up to the end of the shorter list, so an id
            // without a count gives nothing.
            const std::size_t n = std::min(row->listID.size(), row->listCount.size());
            for (std::size_t i = 0; i < n; ++i) {
                const int count = std::max(row->listCount[i], 0); // a count below 0 takes nothing away
                // Streak rewards have ids of their own: 8 is the rocket here, while the
                // advertisement offer uses 2 for it.
                switch (row->listID[i]) {
                case 6: items.ufo += count; break;
                case 7: items.tnt += count; break;
                case 8: items.rocket += count; break;
                default: break;
                }
            }
        }
    } else {
        // On a replay, or with no streak running, there is no step that a failure could cost.
        streak.boosterFailedStep = 0;
    }
    return items;
}

engine::Routine IngameStateManager::SetStartItems(std::function<void()> onCompleted) {
    const StartItems items = TakeStartItems();
    // Written even when it is 0, because the clear event reports it and a value from an earlier
    // play must not remain.
    startItemCnt = items.Total();
    if (startItemCnt > 0) {
        if (IngameMapManager* map = IngameMapManager::Instance()) map->SetStartItem(items.rocket, items.ufo, items.tnt);
        engine::Debug::Log(engine::Format("[IngameStateManager] start boosters: {0} rockets, {1} UFOs, {2} TNTs",
                                          items.rocket, items.ufo, items.tnt));
        // Leaves a second for the boosters to be seen on the board. With none to place there is no
        // wait, and the completion runs at once.
        co_await engine::WaitForSeconds(1.0);
    }
    if (onCompleted) onCompleted();
}

// The last step of the start sequence. From here on PLAY holds, so TouchLock, the option menu and
// the end checks begin to work.
void IngameStateManager::StartGame() {
    SetTouchLock(false);
    ShowBotUI(true);
    // On a newest level up to 4 the option button is hidden and the map note shown. OnBackKey
    // refuses the menu under the same condition, so change the two together.
    if (G::NowPlayLevel == LevelReached() && LevelReached() <= 4) {
        if (IngameUIManager* ui = IngameUIManager::Instance()) {
            ui->ShowOptionBtn(false);
            ui->ShowMapNote();
        }
    }
    gameState = GAME_STATE::PLAY;
    HandDownRules();
    engine::Debug::Log(engine::Format("[IngameStateManager] level {0} is in play", G::NowPlayLevel));
}

// The counterpart of ClearedFunnelStep with its own sub-steps: 3 for level 7, 2 for levels 9, 11,
// 17 and 18, otherwise 1. Level 7 gives "10-3. Level 7 : Entered", and levels outside 1 to 20 give
// an empty string.
std::string IngameStateManager::EnteredFunnelStep(int level) {
    if (level < 1 || level > 20) return {};
    int subStep = 1;
    if (level == 7) subStep = 3;
    else if (level == 9 || level == 11 || level == 17 || level == 18) subStep = 2;
    return engine::Format("{0:D2}-{1}. Level {2} : Entered", level + 3, subStep, level);
}

// LoadLevel calls this for main levels whose board was built, so a treasure level sends no entry
// step.
void IngameStateManager::FacebookAppEventEnter() {
    const FacebookManager* social = FacebookManager::Instance();
    if (!social || !social->isFirstAppEvent) return;
    const std::string step = EnteredFunnelStep(G::NowPlayLevel);
    if (!step.empty()) InitialLaunchFunnelManager::SendAppEvent(step);
}

// ---- the frame update ----

namespace {

using D = POPUP_DEFINE;

bool Online() { return !NetworkManager::IsOffLine(); }

// The advertisement popups open the same way in both scenes.
void ShowThroughPopupManager(int popupID) {
    if (PopupManager* popups = PopupManager::Instance()) popups->Showpopup(popupID);
}

void ShowConnectionLost() {
    if (InGameConnectionLostPopup* popup = InGameConnectionLostPopup::Instance()) popup->ShowPopup({});
}

// A popup of the play scene, when the scene has one.
template <typename Popup>
void Show() {
    if (Popup* popup = Popup::Instance()) popup->ShowPopup();
}

// A continue offer shows only when the player has something at stake; otherwise the level fails,
// its result going to the server before the fail popup.
template <typename Offer>
void OfferContinueOrFail() {
    // A missing popup is treated like one with nothing at stake, so the level fails instead of
    // waiting for an answer that cannot come.
    if (Offer* popup = Offer::Instance(); popup && popup->IsNeedToShow()) {
        popup->ShowPopup();
        return;
    }
    // No popup has opened for the id taken from the queue, so the popup state is set to 0 by hand
    // before the failure goes on.
    D::POPUP_STATE(0);
    ContinueOfferParts::OnFailProcess();
}

} // namespace

void IngameStateManager::Update() {
    SetTopUI();
    // At most one popup leaves the queue per frame, and none while another is displayed, so queued
    // popups follow one another. The back key is read afterwards and meets the popup opened in
    // this frame.
    if (!D::IsDisplayed() && !D::IsEmpty()) ShowQueuedPopup(D::GetNextPopup());
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) OnBackKey();
}

void IngameStateManager::SetTopUI() {
    if (isDirectScene || G::CURRENT_SCENE != G::INGAME_SCENE) return;
    // Switches an object when its state really differs. This runs in each frame, and repeated
    // SetActive calls are spared.
    const auto show = [](engine::GameObject* object, bool active) {
        if (object && object->activeSelf() != active) object->SetActive(active);
    };
    LifeManager* life = LifeManager::Instance();
    // Any value of isFreeLife but 0 counts as unlimited: the infinity object then replaces the
    // number of lives.
    const bool unlimited = life && life->isFreeLife != 0;
    show(infiniteLifeObj.get(), unlimited);
    if (engine::Text* count = textLifeCount.get()) {
        show(count->gameObject(), !unlimited);
        if (!unlimited && life) count->text = std::to_string(life->life);
    }
    if (const LocaleManager* locale = LocaleManager::Instance(); locale && textLifeTime_FULL)
        locale->UpdateFont(textLifeTime_FULL.get());
    if (life) {
        const bool full = life->IsLifeFull();
        // Two texts take turns, one for full lives and one for the time to the next life. The
        // other is hidden before the right one is shown and filled, so they do not overlap.
        engine::Text* shown = full ? textLifeTime_FULL.get() : textLifeTime.get();
        engine::Text* hidden = full ? textLifeTime.get() : textLifeTime_FULL.get();
        if (hidden) show(hidden->gameObject(), false);
        if (shown) {
            show(shown->gameObject(), true);
            shown->text = life->RefreshLifeTime();
        }
    }
    UpdateCoinUI();
}

void IngameStateManager::UpdateCoinUI() {
    if (isDirectScene) return;
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    // Ad coins still on their way to the counter are not shown yet.
    if (user && textCoin) textCoin->text = std::to_string(AdManager::DisplayedCoins(user->coin));
}

// Shows or hides the coin counter. With overBlocker it is also moved into the blocker's layer and
// placed right after it, so it draws on top of the blocker.
void IngameStateManager::ShowCoinUI(bool bShow, bool overBlocker) {
    engine::GameObject* coins = CoinUI.get();
    if (isDirectScene || !coins) return;
    coins->SetActive(bShow);
    if (!bShow || !overBlocker) return;
    engine::GameObject* blocker = popUpBlocker.get();
    engine::Transform* layer = blocker ? blocker->transform().parent() : nullptr;
    if (!layer) return;
    // The counter and the blocker are siblings in the popup layer from here on.
    if (coins->transform().parent() != layer) coins->transform().SetParent(layer, false);
    const int blockerIndex = blocker->transform().GetSiblingIndex();
    const int coinIndex = coins->transform().GetSiblingIndex();
    // Setting the index takes the counter out first, which moves the blocker down one place if the
    // counter stood before it. Counter 1 and blocker 4: the blocker slides to 3 and the counter
    // goes to 4. Counter 6 and blocker 4: nothing slides and the counter goes to 5.
    coins->transform().SetSiblingIndex(coinIndex < blockerIndex ? blockerIndex : blockerIndex + 1);
    UpdateCoinUI();
}

void IngameStateManager::ShowLifeUI(bool bShow) {
    if (isDirectScene) return;
    if (engine::GameObject* lives = LifeUI.get()) lives->SetActive(bShow);
}

// Opens the popup for an id that has already left the queue, so an id that opens nothing here is
// used up. The coin shop, the invite and the starter pack need a connection and lead to the
// connection popup without one.
void IngameStateManager::ShowQueuedPopup(int popupID) {
    switch (popupID) {
    case D::POPUP_LEVELINFO:
        if (LevelInfoPopup* popup = LevelInfoPopup::Instance()) popup->ShowPopup(G::NowPlayLevel);
        break;
    case D::POPUP_COINSHOP:
        if (!Online()) {
            ShowConnectionLost();
            break;
        }
        // The offers registered before the coin shop come first; the shop is queued under them.
        if (!G::showBeforeCoinshop.ShouldOpenCoinShop()) break;
        if (PackageCoinShop* shop = PackageCoinShop::Instance()) shop->ShowPopup(nullptr);
        break;
    case D::POPUP_CONNECTION: ShowConnectionLost(); break;
    case D::POPUP_INVITE:
        if (Online()) {
            Show<InGameInvitePopup>();
        } else {
            // Offline the level info closes and is queued again along with the connection popup,
            // so the player gets back to it.
            if (LevelInfoPopup* popup = LevelInfoPopup::Instance()) popup->Close2();
            D::Add(D::POPUP_LEVELINFO);
            D::Add(D::POPUP_CONNECTION);
        }
        break;
    case D::POPUP_LIFESHOP: Show<InGameLifeShopPopup>(); break;
    case D::POPUP_MESSAGE: Show<InGameMessagePopup>(); break;
    case D::POPUP_ASKLIFE: Show<InGameAskLifePopup>(); break;
    case D::POPUP_CONTINUE: ShowThroughPopupManager(D::POPUP_CONTINUE); break;
    case D::POPUP_INGAMEITEMSHOP: Show<ItemShopPopup>(); break;
    case D::POPUP_LEVELCLEAR: Show<LevelClearPopup>(); break;
    case D::POPUP_LEVELFAIL: Show<LevelFailPopup>(); break;
    case D::POPUP_FULLLIFE: Show<InGameLifeFullPopup>(); break;
    case D::POPUP_FREELIFE: Show<InGameFreeLifePopup>(); break;
    case D::POPUP_QUESTCONINUE: OfferContinueOrFail<QuestContinuePopup>(); break;
    case D::POPUP_PARTYTIME_CONTINUE: OfferContinueOrFail<PartyTimeContinuePopup>(); break;
    case D::POPUP_STARTERPACK:
        if (!Online()) {
            ShowConnectionLost();
        } else if (!GameUtils::IgnoreStartPack()) {
            Show<InGameStarterPackPopup>();
        }
        break;
    case D::POPUP_AD_REWARD: ShowThroughPopupManager(D::POPUP_AD_REWARD); break;
    case D::POPUP_AD_EXHAUSTED: ShowThroughPopupManager(D::POPUP_AD_EXHAUSTED); break;
    case D::POPUP_ITEMRECOMMEND: Show<InGameItemRecommedPopup>(); break;
    case D::POPUP_TREASURELEVELINFO: Show<TreasureBoxLevelInfoPopup>(); break;
    case D::POPUP_TREASURELEVELCLEAR: Show<LevelTreasureClearPopup>(); break;
    case D::POPUP_TREASURELEVELFAIL: Show<LevelTreasureFailPopup>(); break;
    case D::POPUP_COINSHOP_AD: ShowThroughPopupManager(D::POPUP_COINSHOP_AD); break;
    case D::POPUP_TREASURECONTINUE: Show<TreasureContinuePopup>(); break;
    case D::POPUP_IOS_PUSH_ASK: Show<AskPushPopup>(); break;
    case D::POPUP_INVITEFRIENDS: Show<InviteFriendsPopup>(); break;
    case D::POPUP_SHAREREWARD: Show<ShareRewardPopup>(); break;
    case D::POPUP_OPTIMOVE_TARGETING: Show<OptimoveTargetingPopup>(); break;
    case D::POPUP_STUDIO_CROSSPROMOTION: Show<GreyfenCrossPromotionPopup>(); break;
    case D::POPUP_CONTINUE_3MOVE_AD: ShowThroughPopupManager(D::POPUP_CONTINUE_3MOVE_AD); break;
    default: engine::Debug::Log(engine::Format("[POPUP] {0} does not open in a level: dropped", popupID)); break;
    }
}

void IngameStateManager::OnBackKey() {
    // A request under way blocks the back key, so no popup is closed while its answer is still
    // due.
    if (const NetworkManager* network = NetworkManager::Instance(); network && network->isNetWorking) return;
    // During these states a sequence runs by itself and must not be disturbed. FAIL and
    // AFTER_FINALE pass, so the fail and clear popups can be closed with the key.
    if (gameState == GAME_STATE::START || gameState == GAME_STATE::CLEAR || gameState == GAME_STATE::FINALE) return;
    // The return below comes before the popup handling, so on these levels the key does not close
    // popups either.
    if (G::NowPlayLevel == LevelReached() && LevelReached() < 5) {
        // No options menu on a new player's first levels: say why nothing else happens.
        if (gameState == GAME_STATE::PLAY)
            if (IngameUIManager* ui = IngameUIManager::Instance()) ui->ShowMapNote();
        return;
    }
    if (!D::IsDisplayed()) {
        if (gameState == GAME_STATE::PLAY)
            if (InGameOptionPopup* menu = InGameOptionPopup::Instance()) menu->ShowPopup();
        return;
    }
    ClosePopupByBackKey(D::GetNowPopupState());
}

// Closes the popup on screen through its own close method. An id without a row leaves its popup
// open, so a new popup that should answer the back key needs a row here.
void IngameStateManager::ClosePopupByBackKey(int popupID) {
    // The continue offers and the loss warnings (16, 37, 97, 98) have no row: a continue is
    // decided with their buttons.
    if (popupID == D::POPUP_IOS_PUSH_ASK) {
        if (AskPushPopup* popup = AskPushPopup::Instance()) popup->OnClose();
        return;
    }
    if (popupID == D::POPUP_OPTIMOVE_TARGETING) {
        if (OptimoveTargetingPopup* popup = OptimoveTargetingPopup::Instance()) popup->Close();
        return;
    }
    if (popupID == D::POPUP_LEVELINFO) {
        if (LevelInfoPopup* popup = LevelInfoPopup::Instance()) popup->Close();
        return;
    }
    if (popupID == D::POPUP_MESSAGE) {
        if (InGameMessagePopup* popup = InGameMessagePopup::Instance()) popup->Close();
        return;
    }
    if (popupID == D::POPUP_STUDIO_CROSSPROMOTION) {
        if (GreyfenCrossPromotionPopup* popup = GreyfenCrossPromotionPopup::Instance()) popup->Close();
        return;
    }
    if (popupID == D::POPUP_TREASURELEVELINFO) {
        if (TreasureBoxLevelInfoPopup* popup = TreasureBoxLevelInfoPopup::Instance()) popup->Close();
        return;
    }
    if (popupID == D::POPUP_CONNECTION) {
        if (InGameConnectionLostPopup* popup = InGameConnectionLostPopup::Instance()) popup->Close();
        return;
    }
    if (popupID == D::POPUP_COINSHOP) {
        if (PackageCoinShop* popup = PackageCoinShop::Instance()) popup->Close();
        return;
    }
    if (popupID == D::POPUP_SHAREREWARD) {
        if (ShareRewardPopup* popup = ShareRewardPopup::Instance()) popup->Close();
        return;
    }
    if (popupID == D::POPUP_LEVELCLEAR) {
        if (LevelClearPopup* popup = LevelClearPopup::Instance()) popup->Close();
        return;
    }
    if (popupID == D::POPUP_LEVELFAIL) {
        if (LevelFailPopup* popup = LevelFailPopup::Instance()) popup->Close();
        return;
    }
    if (popupID == D::POPUP_TREASURELEVELCLEAR) {
        if (LevelTreasureClearPopup* popup = LevelTreasureClearPopup::Instance()) popup->Close();
        return;
    }
    if (popupID == D::POPUP_TREASURELEVELFAIL) {
        if (LevelTreasureFailPopup* popup = LevelTreasureFailPopup::Instance()) popup->Close();
        return;
    }
    // ShowQueuedPopup has no case for this id, so the popup does not come from the queue. The same
    // holds for the out-of-move offer and the option menu below.
    if (popupID == D::POPUP_TREASURECONNECTION) {
        if (TreasureConnectionPopup* popup = TreasureConnectionPopup::Instance()) popup->Close();
        return;
    }
    if (popupID == D::POPUP_INGAMEITEMSHOP) {
        if (ItemShopPopup* popup = ItemShopPopup::Instance()) popup->Close();
        return;
    }
    if (popupID == D::POPUP_ITEMRECOMMEND) {
        if (InGameItemRecommedPopup* popup = InGameItemRecommedPopup::Instance()) popup->Close();
        return;
    }
    if (popupID == D::POPUP_LIFESHOP) {
        if (InGameLifeShopPopup* popup = InGameLifeShopPopup::Instance()) popup->Close();
        return;
    }
    if (popupID == D::POPUP_FREELIFE) {
        if (InGameFreeLifePopup* popup = InGameFreeLifePopup::Instance()) popup->Close();
        return;
    }
    if (popupID == D::POPUP_FULLLIFE) {
        if (InGameLifeFullPopup* popup = InGameLifeFullPopup::Instance()) popup->Close();
        return;
    }
    if (popupID == D::POPUP_OUT_OF_MOVE_AD) {
        if (OutOfMoveAdPopup* popup = OutOfMoveAdPopup::Instance()) popup->OnClickClose();
        return;
    }
    if (popupID == D::POPUP_INVITE) {
        if (InGameInvitePopup* popup = InGameInvitePopup::Instance()) popup->Close();
        return;
    }
    if (popupID == D::POPUP_ASKLIFE) {
        if (InGameAskLifePopup* popup = InGameAskLifePopup::Instance()) popup->Close();
        return;
    }
    if (popupID == D::POPUP_INVITEFRIENDS) {
        if (InviteFriendsPopup* popup = InviteFriendsPopup::Instance()) popup->Close();
        return;
    }
    if (popupID == D::POPUP_INGAMEOPTION) {
        if (InGameOptionPopup* popup = InGameOptionPopup::Instance()) popup->Close();
        return;
    }
    if (popupID == D::POPUP_STARTERPACK) {
        if (InGameStarterPackPopup* popup = InGameStarterPackPopup::Instance()) popup->Close(false);
        return;
    }
    // The advertisement popups are the same in both scenes.
    if (popupID == D::POPUP_AD_REWARD || popupID == D::POPUP_AD_EXHAUSTED || popupID == D::POPUP_COINSHOP_AD) {
        // ShowQueuedPopup opens these three through PopupManager, so they are closed through it as
        // well.
        if (PopupManager* popups = PopupManager::Instance()) popups->ClosePopup(popupID);
        return;
    }
}
