#pragma once
// The level session of the play scene: the level state, the moves, the score, the goals and
// their thresholds. The board reports every removal here; the display shows what it holds.
// One per play scene: every level, a retry included, opens a new scene and a new session.
#include <array>
#include <functional>
#include <map>
#include <string>

#include "board/BlockTypes.h"
#include "board/ITEM_TYPE.h"
#include "board/IngameGoalCode.h"
#include "board/LevelDecoder.h"
#include "core/Singleton.h"
#include "core/records/LevelRecords.h"
#include "core/records/TreasureRecords.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Renderers.h"
#include "engine/Routine.h"
#include "platform/EventParameters.h"

class BlockBase;
class LevelClearText;

class IngameStateManager : public Singleton<IngameStateManager> {
public:
    enum class GAME_STATE : int { START = 0, PLAY = 1, CLEAR = 2, FINALE = 3, AFTER_FINALE = 4, FAIL = 5 };

    static constexpr int kGoalSlots = LevelDecoder::kGoalSlots;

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
    int addMoveCnt = 0;       // coin continues bought in this play ("addmove")
    // Uses of the in-level items 2, 3, 4, 5 in this play; the fifth slot has no item and stays 0.
    int item1Cnt = 0;
    int item2Cnt = 0;
    int item3Cnt = 0;
    int item4Cnt = 0;
    int item5Cnt = 0;
    int startItemCnt = 0;     // start boosters placed at the start of this play

    // ---- scene objects, wired by the play scene ----
    engine::Ref<engine::GameObject> CoinUI;
    engine::Ref<engine::Text> textCoin;
    engine::Ref<engine::GameObject> LifeUI;
    engine::Ref<engine::Text> textLifeCount;
    engine::Ref<engine::Text> textLifeTime;
    engine::Ref<engine::Text> textLifeTime_FULL;
    engine::Ref<engine::GameObject> infiniteLifeObj;
    engine::Ref<engine::GameObject> popUpBlocker;
    engine::Ref<engine::GameObject> LoadingBlocker;
    engine::Ref<engine::GameObject> LoadingTextAni;
    engine::Ref<LevelClearText> levelClearObject; // the clear banner
    bool isDirectScene = false;   // opened for the developer level capture, not for a level
    engine::Ref<engine::GameObject> inputLevel;   // the capture's level input
    int capturedLevel = 0;        // the level being captured; raised by one before each level

    // ---- the developer level capture (IngameStateManagerCapture.cpp) ----
    // The walk covers the levels after capturedLevel up to kLastCapturedLevel.
    static constexpr int kLastCapturedLevel = 480;
    // Next level of the walk: capturedLevel goes up by one; while the old value lies in
    // 0 .. kLastCapturedLevel − 1 the board fetches and builds the new one, else the walk ends.
    void LoadLevelCaptureData();
    // The board has built capturedLevel: capture and upload it.
    void TryCaptureLevel();
    // One capture and upload after the board settled (1 s): a failed upload tries the same
    // level again, a finished one goes on to the next level.
    engine::Routine RecordFrame(std::string uri, int level, bool isDev, std::string appName);
    // The walk is over: past its last level, or stopped at a level it could not fetch or send.
    engine::Event<> onCaptureWalkEnded;

    bool isInitBaseData = false;
    bool isSkipFinale = false;
    GAME_STATE gameState = GAME_STATE::START;
    int playedLevel = 0; // the level this scene loaded; NowPlayLevel moves on for the next one
    // The level's stored trophies just before the clear routine records this clear; -1 before.
    int starPointBeforeClear = -1;

    static constexpr int kPointsPerLeftMove = 3000;
    static constexpr double kFinaleMoveSeconds = 0.15;
    // A new player's first levels go straight on, after this long with the won score and trophies shown.
    static constexpr double kShowWonSeconds = 1.2;
    static constexpr double kEndPopupDelay = 0.7; // the fail popup and the continue offer

    // ---- queries ----
    GAME_STATE GetGameState() const { return gameState; }
    ITEM_TYPE GetSelectedItem() const { return selectedItem; }
    // No item waits for a cell any more; the board hears it at once.
    void RemoveSelectedItem();
    bool IsSkipFinale() const { return isSkipFinale; }
    bool IsDirectScene() const { return isDirectScene; }
    int GetStartItemCount() const { return startItemCnt; }
    int GetScore() const { return score; }
    int GetMoveCount() const { return moveCount; }
    int GetGivenMoveCount() const { return givenMoveCount; }
    int GetAddMoveCnt() const { return addMoveCnt; }
    // The slot's row, or none for an unset or unknown slot.
    const IngameGoalCode* GetGoalCode(int idx) const;
    // The table row of a goal code, or none for a code the game does not know.
    const IngameGoalCode* GetGoalImageDic(const std::string& code) const;
    // Where the first toaster goal's icon sits, and its slot: (0, 0) and slot 0 without one.
    engine::Vector2 GetToasterGoalPosition() const;
    int GetToasterGoalIndex() const;
    // 0 none, 1 bronze, 2 silver, 3 gold, from the live score; reaching a threshold counts.
    int GetCurrentTrophy() const;
    // The player's level reached unlocks making each special from a large cluster.
    bool CanMakeRocket() const;
    bool CanMakeTNT() const;
    bool CanMakeUFO() const;

    // ---- level set-up, from the board's level build ----
    // The plan of the level the board has just built: SetGoalNum, SetGoal for each goal,
    // SetGoalScore, then SetMoveCount (the crystal moves in the challenge mode).
    void ApplyLevelPlan(const LevelPlan& plan);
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
    // What the board asks about while it plays (the game state, the selected item, the special
    // gates of the level reached, the toaster goal, the tutorial's cells) into its rules. Run
    // at level start and after each change; a test that sets a field by hand runs it too.
    void HandDownRules();
    void ShowBotUI(bool isShow);
    // The three-move bonus; nothing in the game calls it.
    void SetStartADMove();

    // ---- the scene start: LoadLevel, SetLevel, ShowStartSlide, CheckTutorial,
    // CheckStartItems, SetStartItems, StartGame, each step handing on to the next ----
    // Builds NowPlayLevel and starts the goal slide; a level below 1 builds nothing.
    void LoadLevel();
    // A treasure level's record as the board builds it: its codes and game mode, its moves, its
    // one score for all three trophies, no crystal moves.
    static GameInfo_Json TreasureLevelRecord(const tBoxGameInfo_Json& record);
    void SetLevel(int level);
    void ShowStartSlide();
    // After the goal slide: the three-move bonus, the board's images, then the tutorial.
    void CheckTutorial();
    void CheckStartItems();
    // The start boosters of this level from their three sources, in order: the pre-level
    // popup's flags, the booster earned by the advertisement offer, and the one-clear streak
    // on the frontier level. The flags and the earned booster are used up; the streak stays.
    struct StartItems {
        int rocket = 0;
        int ufo = 0;
        int tnt = 0;
        int Total() const { return rocket + ufo + tnt; }
    };
    StartItems TakeStartItems();
    // Places the start boosters and waits 1 s for them, or runs onCompleted at once.
    engine::Routine SetStartItems(std::function<void()> onCompleted);
    void StartGame();
    // The first-run funnel step of entering levels 1 to 20.
    void FacebookAppEventEnter();
    // Its label, "{0:D2}-{1}. Level {2} : Entered"; empty outside levels 1 to 20.
    static std::string EnteredFunnelStep(int level);

    // ---- moves and per-play counters ----
    // One move used (never below 0); the last one starts the final-move check.
    void Move();
    // 0.3 s, then 0.3 s more while blocks fall, then the end check.
    engine::Routine CheckAfterFinalMove();
    // Three moves more, one every 0.3 s; the moves granted stay as they were.
    engine::Routine AddMoveShow();
    void AddMoveCnt() { ++addMoveCnt; }
    // One use of in-level item 2, 3, 4 or 5; other ids count nowhere.
    void UseItem(int iid);
    int GetUseItemCnt(int iid) const;
    int GetUseItemTotalCnt() const { return item1Cnt + item2Cnt + item3Cnt + item4Cnt + item5Cnt; }

    // ---- turn end, from the board ----
    // Every jelly goal grows by one: jelly spread to a new cell.
    void AddJellyGoal();
    // The end check once a turn has settled: clear, play on, or the end-check routine.
    void CheckGameEnd();
    // The board found no cluster to tap: it reshuffles.
    void DoShuffle();
    // Repeats every 0.8 s until the board settles, then clears, fails or offers the continue.
    engine::Routine TryGameOver();

    // ---- the end decisions: each leaves PLAY at once and locks touch ----
    // Every goal met: the clear routine, then the finale or the next level.
    void GameClear();
    // No possible move on the board: the failed result at once, the fail popup 0.7 s on.
    void GameOver();
    // No moves left: the continue offer 0.7 s on.
    void GameContinue();

    // ---- the clear ----
    // 1 s, the wait for pending pops, the banner in and out, then the final score, the life
    // given back, the analytics, the result, the local progress, and the next level at once
    // (a new player's levels 1 to 3) or the finale.
    engine::Routine ShowLevelClearText();
    // The number of thresholds of goalScore that `points` reaches, 0 to 3.
    int TrophyIndex(int points) const;
    // The level played and the level reached one up, the play scene reloaded for it.
    void StartNextLevel();
    // The level played and the level reached one up, the level reached saved at once.
    static void AdvanceLevelReached();
    // The finale: the skip button, the move countdown, and the board's rockets and specials.
    void ShowRemainMoveEffect();
    // One move counted down every 0.15 s with its 3000 forced points, until 0 or a skip.
    engine::Routine DecreaseMoveCount(int num);
    engine::Routine ShowWonThenStartNextLevel();
    // "LEVEL_CLEARED", the score event, and the first-run funnel on levels 1 to 20.
    void FacebookAppEventClear();
    // "LEVEL_CLEAR_SCORE_M", valued at the final score.
    void SendClearScoreAppEvent();
    platform::EventParameters ClearScoreParameters() const;
    // Its label, "{0:D2}-{1}. Level {2} : Cleared"; empty outside levels 1 to 20.
    static std::string ClearedFunnelStep(int level);

    // ---- the failure and the continues ----
    engine::Routine ShowFailPopupLater();
    engine::Routine ShowContinuePopupLater();
    // Play resumes with `moveCount` fresh moves.
    void AddMoveForContinue(int moveCount);
    // The coin (or free) continue: 5 moves.
    void Add5MoveCountUsingCoin();
    // The advertisement (or its free) continue: 3 moves.
    void Add3MoveCountWatchAD();

    // ---- developer buttons (developer builds only); in PLAY only, a level is decided once ----
    void ClickTempClear(int star);
    void ClickTempFail();

    // ---- in-level items (the item bar, the item-use panel and the board's aim) ----
    // The four buttons of the item bar: items 2, 3, 4 and 5. Nothing while touch is locked
    // or pops are pending; the tutorial's free item opens the panel as free; an item above the
    // level reached does nothing; none owned opens the item shop; otherwise it is picked.
    void ClickBtnPunchGun();
    void ClickBtnDartHor();
    void ClickBtnDartVer();
    void ClickBtnShuffle();
    // Picks the item for the next tap (NONE clears it) and raises what it can hit; nothing
    // while touch is locked.
    void SelectItem(ITEM_TYPE item);
    // The tutorial's pick, without any test.
    void TutorialSelectItem(ITEM_TYPE item);
    // Fires the item on cell (x column, y row); unless `isTutorial` (the tutorial's free item)
    // the use is reported to the server, which lowers the owned count, and the bar follows.
    // An item use costs no move.
    void UseItem(int type, int x, int y, bool isTutorial);
    // The tutorial shows the item bar with the free mark on that item.
    void ShowTutorialItem(int item_id);
    // The board took the selected item's tap on (x, y), or refused the cell.
    void OnItemAimed(ITEM_TYPE item, int x, int y, bool tutorialStep);
    void OnItemRefused();
    // The buttons on the coin and life counters, shown with some popups: the popup on screen
    // steps aside for the coin shop (or the life shop) and comes back after it.
    void OnPressCoinButton();
    void OnPressLifeButton();

    // ---- the frame update: counters, popup pump, back key ----
    void SetTopUI();
    void UpdateCoinUI();
    // The coin counter shown or hidden for the shops and offers; shown `overBlocker`, it moves
    // into the popup layer just above the popup blocker, so the shade does not cover it. Nothing
    // in the developer level capture or without a counter.
    void ShowCoinUI(bool bShow, bool overBlocker);
    // The life counter, shown or hidden with the coin counter by the shops.
    void ShowLifeUI(bool bShow);
    // Opens what the play scene shows for a queued id; other ids are dropped.
    void ShowQueuedPopup(int popupID);
    // The back key, by state, level and the popup on screen.
    void OnBackKey();
    // The back key's close of the popup on screen; ids without a close stay open.
    static void ClosePopupByBackKey(int popupID);
    // The menu may open by itself (focus loss): in PLAY, no item selected, no tutorial step.
    bool CanShowOptionPopup() const;
    // The options button: the click, then the in-level menu; nothing in the level capture.
    void ClickBtnOption();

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

    // ---- finale and display ----
    void SetFinalScore();
    // The finale's skip control: the same steps as a tap during the finale.
    void SkipFinale();
    void ShowLevelClearPopup();
    // The display follows every slot that holds this goal row.
    void ShowGoalCount(const IngameGoalCode* goal);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void ClickItemButton(ITEM_TYPE item);
    // IngameTouchManager::isLock; the one place the session sets it.
    void SetTouchLock(bool isLock);
    void InitBaseData();
    void CollectGeneral(BLOCK_COLOR_TYPE color);
    void CollectSpecial(SPECIAL_BLOCK_TYPE type);
    // The shared counting rule over the slots that `matches`; the first slot already below 0 ends it.
    template <class Match> void CountGoals(Match matches, bool showAtOnce);
    static int LevelReached();
};
