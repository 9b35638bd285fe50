#pragma once
// The lobby's level map: a vertical list of stage pages (15 levels each, stage 1 at the
// bottom, one coming-soon page after the last playable stage) kept in a few pooled page
// objects that the list re-binds as it scrolls. It places the player's marker on the ball of
// the level reached, walks the marker on after a cleared frontier level, and offers jumps and
// smooth scrolls to a stage (the mini map uses them).
//
// One per lobby scene; every timer of the walk belongs to this component, so nothing of it
// outlives the lobby.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Singleton.h"
#include "core/ui/DynamicScrollRect.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Subscription.h"

class StageRectOcclusion;

class StageManager : public Singleton<StageManager>, public IEventDynamicScrollRect {
public:
    static constexpr std::string_view kPoolName = "PoolManager_Stage";
    static constexpr int kLevelsPerStage = 15;

    // The scene's map when one stands; never makes one.
    static StageManager* Existing();

    // Ball sprites: 0 locked, 1 open without a record, 2 + grade with a record (grade 0..4).
    std::vector<std::string> levelballSpriteList;
    engine::Ref<DynamicScrollRect> stageScroll;
    engine::Ref<StageRectOcclusion> stageRectOcclusion;
    std::vector<engine::Vector2> levelballPositionList; // only its length is used: balls per page
    int UserCurrentStage = 1;
    engine::Ref<engine::GameObject> myPicture; // the player's marker, or none
    bool isPicMove = false;         // the walk runs: the lobby's taps are ignored
    bool moveNextLevelFlag = false; // league replies keep their popup in leaguePopupNum meanwhile
    int leaguePopupNum = -1;        // 2 ranking (27), 1 start notice (28), 0 reward (31), -1 none
    int offsetLevel = 0;            // the level whose ball decides the first view's offset

    // ---- building and binding ----
    void SetStageAll(int stage);
    void CalculateMaxLevelAndMaxStage();
    engine::GameObject* GetReplaceObject(engine::GameObject* replaceObj, int index) override;

    // ---- moving the view (the mini map calls these) ----
    void JumpToStage(int stage, bool isHome);
    // With OnComplete, it runs 1.2 s later on this component.
    void ScrollToStage(int stage, std::function<void()> OnComplete = {});
    void SetStageScrollEnable(bool enabled);
    void StopLerp();
    // The stage the view is on (the positioner's CurrentStage); 0 before the map is built.
    int CurrentStage() const;

    // ---- finding ----
    engine::GameObject* FindLevelball(int level) const;
    engine::GameObject* FindStage(int stage) const;

    // ---- the player's marker ----
    void LoadUserPictures(int sta);
    engine::GameObject* SpawnUserPicture(const std::string& fb_uid);

    // ---- after a walk ----
    // Queues the item-unlock popup (6) when a tutorial row teaches `item` at NowPlayLevel.
    void CheckItemTutorial(int item);
    // The walk to the next level after a cleared frontier level.
    void MoveNextLevel();
    // The crystal-trophy flash for GameGlobalData::showCrystalLevel; nothing calls it.
    void ShowCrystalTrophyEranFX();

    // The league check at the start of a walk: which request is due.
    enum class WalkLeagueCheck { Offline, None, BeginnerReward, Reward, Availability, JoinableLogin };
    static WalkLeagueCheck ChooseWalkLeagueCheck(int nextLevel, int nowSeconds);

    // The pool's templates (once per engine).
    static void RegisterTemplates();
    // An effect template of the pool: one placeholder picture over the map.
    static void RegisterEffect(const char* name, const char* sprite, engine::Vector2 size);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void RunWalkLeagueCheck(int nextLevel);
    void HandOver(bool pageChange, int nextLevel);

    // The walk's one-shot timers; ended with this component.
    std::vector<engine::Subscription> walkTimers_;
    bool walkLevelRaised_ = false;  // step 8 ran
    bool walkPageRefreshed_ = false; // step 9 ran
};
