#pragma once
// The level session of the play scene: the level state, the moves, the score, the goals and
// their thresholds. The board reports every removal here; the display shows what it holds.
// One per play scene: every level, a retry included, opens a new scene and a new session.
#include <array>
#include <map>
#include <string>

#include "board/BlockTypes.h"
#include "board/IngameGoalCode.h"
#include "core/Singleton.h"
#include "engine/Math.h"
#include "engine/Routine.h"
#include "session/ITEM_TYPE.h"

class BlockBase;

class IngameStateManager : public Singleton<IngameStateManager> {
public:
    enum class GAME_STATE : int { START = 0, PLAY = 1, CLEAR = 2, FINALE = 3, AFTER_FINALE = 4, FAIL = 5 };

    static constexpr int kGoalSlots = 4;

    int moveCount = 100;      // replaced when the board loads the level
    int givenMoveCount = 0;   // the level's moves, or those of the last continue
    int score = 0;
    int finalScore = 0;
    ITEM_TYPE selectedItem = ITEM_TYPE::NONE;
    int goalNum = 0;
    int remainGoalNum = 0;    // goals still open; −1 once the clear is decided
    // The level's goal slots: rows of goalImageDic itself, shared with the table.
    std::array<IngameGoalCode*, kGoalSlots> goals{};
    std::array<int, kGoalSlots> goals_ui_count{};   // counts shown on the display
    std::map<std::string, IngameGoalCode> goalImageDic;
    std::array<int, 3> goalScore{};                 // bronze, silver, gold
    // Where the fly-to-goal copies aim, by [number of goals − 1][slot], in world units.
    std::array<std::array<engine::Vector2, kGoalSlots>, kGoalSlots> goalPositions{};
    bool isInitBaseData = false;
    bool isSkipFinale = false;
    GAME_STATE gameState = GAME_STATE::START;

    // ---- queries ----
    GAME_STATE GetGameState() const { return gameState; }
    ITEM_TYPE GetSelectedItem() const { return selectedItem; }
    void RemoveSelectedItem() { selectedItem = ITEM_TYPE::NONE; }
    bool IsSkipFinale() const { return isSkipFinale; }
    int GetScore() const { return score; }
    int GetMoveCount() const { return moveCount; }
    int GetGivenMoveCount() const { return givenMoveCount; }
    // The slot's row, or none for an unset or unknown slot.
    const IngameGoalCode* GetGoalCode(int idx) const;
    // The player's level reached unlocks making each special from a large cluster.
    bool CanMakeRocket() const;
    bool CanMakeTNT() const;
    bool CanMakeUFO() const;

    // ---- level set-up, from the board's level build ----
    void SetGoalNum(int num);
    void SetGoal(int idx, const std::string& code, int count);
    void SetGoalScore(int bronze, int silver, int gold);
    void SetGoalPosition(int goalCount, int idx, engine::Vector2 v);
    void SetMoveCount(int count, bool isAdd);

    // ---- counting, from the board ----
    // Points, unless the level is already decided (CLEAR, FINALE) and they are not forced.
    void AddScore(int value, bool isMust);
    void CollectBlock(BlockBase* bb, bool updateUICount);
    void CollectObstacle(OBSTACLE_BLOCK_TYPE type);
    // One broken cover: its 200 points and its goals. The breaker calls it once per cover.
    void CollectBlockCover(OBSTACLE_BLOCK_TYPE type);
    // Flies a copy of a removed block to each open goal it counts for.
    void TryCollectGoalEffect(BlockBase* bb);
    // One fly-to-goal copy of slot `idx` has landed.
    void TryCollectGoalCount(int idx);

    // The board locks touch during blasts; only while playing.
    void TouchLock(bool isLock);

    // ---- turn end, from the board ----
    // Every jelly goal grows by one: jelly spread to a new cell.
    void AddJellyGoal();
    // The end check once a turn has settled: clear, play on, or the end-check routine.
    void CheckGameEnd();
    // The board found no cluster to tap: it reshuffles.
    void DoShuffle();
    // Repeats every 0.8 s until the board settles, then clears, fails or offers the continue.
    engine::Routine TryGameOver();

    // ---- quest counters of this play ----
    // The board, items and boosters raise the shared GameGlobalData::quest_* counters; these
    // turn them into the progress of the player's quests in this play.
    static constexpr int kQuestSlots = 3;
    std::array<int, kQuestSlots> current_quest_count{};   // by quest list position; as fresh as the last CheckQuest

    // Zeroes every shared quest counter and the coin continues of the play: a level load
    // starts counting afresh, also after a restart.
    void InitQuestCount();
    // Recomputes current_quest_count from the counters. A list longer than the three slots
    // leaves the later quests without progress; an empty or missing list changes nothing.
    void CheckQuest();
    // 0 for a slot other than 0..2.
    int GetCurrentQuestCount(int idx) const;
    // This play's progress toward goal kind `idx` (a q_goal value); 0 for an unknown kind.
    int CheckCountQuest(int idx) const;

    // ==== touch and display: the smallest forms of what the touch handler and the HUD call.
    // ==== For the lead to reconcile with the full level session.
    bool isDirectScene = false;   // opened for the developer level capture, not a level
    bool IsDirectScene() const { return isDirectScene; }
    // One move used by a tap; the last one starts the final-move check.
    void Move();
    // 0.3 s, then 0.3 s more while blocks fall, then the end check.
    engine::Routine CheckAfterFinalMove();
    void SetFinalScore();
    // The finale's skip control: the same steps as a tap during the finale.
    void SkipFinale();
    void ShowLevelClearPopup();
    void ShowBotUI(bool isShow);
    // The display follows every slot that holds this goal row.
    void ShowGoalCount(const IngameGoalCode* goal);
    // ==== end of touch and display ====

protected:
    void Awake() override;

private:
    void InitBaseData();
    void CollectGeneral(BLOCK_COLOR_TYPE color);
    void CollectSpecial(SPECIAL_BLOCK_TYPE type);
    // The shared counting rule over the slots that `matches`; the first slot already below 0 ends it.
    template <class Match> void CountGoals(Match matches, bool showAtOnce);
    static int LevelReached();
};
