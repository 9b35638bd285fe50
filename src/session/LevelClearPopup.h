#pragma once
#include <array>
// The result popup of a cleared level (state 20). It counts the final score up, decides and
// animates the trophies of the clear and records them, shows the quests this play advanced and
// the league medals of the clear, and leads to the lobby, straight into the next level (the
// server's "skip_lobby_level") or into a crystal-trophy challenge of the same level. Every way
// out ends in the in-level loading popup, which changes the scene.
//
// The first fill of a play does everything once; a re-show after the temporary close (Close1)
// fills the frame, the quests and the final score again but repeats no trophy, record, medal,
// effect or count-up.
#include <string>
#include <string_view>
#include <vector>

#include "core/popup/PopupBase.h"
#include "core/ui/DynamicScrollRect.h"
#include "engine/Animator.h"
#include "engine/Object.h"
#include "engine/Renderers.h"
#include "engine/Routine.h"

namespace engine {
class GameObject;
class Transform;
} // namespace engine

class ScrollFriendRankView;

class LevelClearPopup final : public PopupBase<LevelClearPopup>, public IEventDynamicScrollRect {
public:
    static constexpr std::string_view kEffectPool = "PoolManager_GameUI";
    static constexpr float kSlotPitch = 405.f; // slot k rests at x = -405 k
    static constexpr int kCountSteps = 40;     // the count-up: 40 steps of 0.05 s, then 0.6 s
    static constexpr double kCountStepSeconds = 0.05;
    static constexpr double kCountRestSeconds = 0.6;
    static constexpr float kShakeSeconds = 0.7f;
    static constexpr float kSlideSeconds = 0.5f;

    engine::Ref<ScrollFriendRankView> friendStrip;   // the level's friend scores, under the body
    engine::Ref<engine::GameObject> frameInlcudeLeague; // child 2 its score text, child 5 its medal count
    engine::Ref<engine::GameObject> frameNoLeague;      // child 2 its score text
    engine::Ref<engine::Text> levelText;
    engine::Ref<engine::Text> socreText; // the score text of the frame in use
    engine::Ref<engine::Text> noMedalScoreText;
    engine::Ref<engine::GameObject> GoldFrame;
    engine::Ref<engine::GameObject> DefaultFrame;
    engine::Ref<engine::GameObject> Parents; // where the trophy effects go
    engine::Ref<engine::GameObject> MedalAni_A;
    engine::Ref<engine::GameObject> MedalAni_B;
    engine::Ref<engine::GameObject> ItemBuff;
    engine::Ref<engine::Text> medalBuffNumText;
    engine::Ref<engine::GameObject> MedalTagObject;
    engine::Ref<engine::GameObject> QuestBG;
    engine::Ref<engine::GameObject> fx1; // the trophy effect of the first stage
    engine::Ref<engine::GameObject> fx2; // the resting trophy effect
    engine::Ref<engine::GameObject> TrophyRow;                // one mark per trophy of the level
    std::array<engine::Ref<engine::GameObject>, 3> TrophyLit; // bronze, silver, gold, lit as won
    int starPoint = 0;
    bool isShowPopup = false;
    int tempHonorBuffPoint = 0;
    std::string strID_Level = "Popup_Title_Level_Clear";
    engine::Ref<engine::GameObject> QuestSlotObject;
    std::string QuestSlotItem; // the template of one quest slot
    engine::Ref<DynamicScrollRect> dynamicScrollRect;
    float ItemHeightSize = 400.f;
    float ItemHeightSpacing = 5.f;
    std::vector<engine::Ref<engine::GameObject>> listObj;
    engine::Ref<engine::GameObject> ContestList;
    engine::Ref<engine::GameObject> LeftSlideObject;
    engine::Ref<engine::GameObject> RightSlideObject;
    engine::Ref<engine::GameObject> trFrameMedal;
    engine::Ref<engine::GameObject> trFrameNoMedal;
    engine::Ref<engine::GameObject> ChampFx;
    engine::Ref<engine::Animator> champFXAnimator;
    // Local heights of the quest layout; those of the no-quest layout come from the layout.
    float frameMedalPos = 55.f;
    float fxQuestMedal_A_Pos = -41.f;
    float fxQuestMedal_B_Pos = -48.f;
    float defaultFramePos = -141.f;
    float goldFramePos = -44.7f;
    float frameMedalPos_NoQuest = 0.f;
    float fxQuestMedal_A_Pos_NoQuest = 0.f;
    float fxQuestMedal_B_Pos_NoQuest = 0.f;
    float defaultFramePos_NoQuest = 0.f;
    float goldFramePos_NoQuest = 0.f;
    int questCnt = 0;
    bool isSlide = false;

    // The popup's template, registered under "LevelClearPopup" by the popup manager; also the
    // trophy effects' templates.
    static void BuildTemplate(engine::GameObject& root);
    static void RegisterEffectTemplates();

    void ShowPopup();
    // Final close toward the lobby: the close button and the back key.
    void Close();
    // Final close toward the next level, or the lobby.
    void NextButton();
    void OnChallengeButtonClick();
    // Final close into a crystal-trophy challenge of the same level.
    void CloseToChallenge();
    // Temporary close: the popup comes back through the queue.
    void Close1();
    void LeftSlideButton();
    void RightSlideButton();
    void LevelUpForChallenge();
    // The share prompt when one is due, then the loading popup with the same flags. The
    // streak counters are those of the level's kind (treasure, crown league or numbered).
    static void CheckSuccessShare(bool isRestart, bool isTreasure, bool isChampLeague);
    void StartCallback() {}
    void FacebookAppEvent() {}

    // The slots are never rebound.
    engine::GameObject* GetReplaceObject(engine::GameObject* replaceObj, int /*index*/) override { return replaceObj; }

    // ---- the rules, readable on their own ----
    struct Trophies {
        int starPoint = 0;
        std::string effect;       // the first-stage effect; empty for none
        bool crystalEarn = false; // the lobby's crystal-earn effect on this level
    };
    // The trophies of a clear with `score` on a level that held `storedStars` before it: the
    // crystal of a challenge, else the bands of the level's thresholds.
    static Trophies TrophiesOfClear(int score, int storedStars);
    // The trophy animation of a first-time clear: the frontier level below the skip limit.
    static bool IsFirstTimeClear();
    static std::string RestingEffect(int stars); // empty for none
    // Next goes straight into the next level: the frontier level, not a crown-league level, and
    // the server's "skip_lobby_level" at or above the level reached.
    static bool SkipsLobby();
    // Where a slide button moves the quest list from `x`; false when it does nothing.
    static bool SlideTarget(bool left, float x, int slots, float& target);
    // The score after count-up step i (0..39).
    static int CountedScore(int score, int step);

private:
    void InitPopup();
    void FillQuestSlots();
    void UpdateUIPositionByQuestExist(bool isQuestExist);
    void FillTitleAndScore(int level);
    void FillMedals(int storedStars);
    engine::GameObject* SpawnEffect(const std::string& name);
    void ReleaseFx2();
    void Shake();
    void Slide(float target);
    void StartQuestTimers();

    engine::Routine ShowScore();
    engine::Routine ShowFX();
    engine::Routine ShowFX2();
    engine::Routine WaitForFrame();
    void EndFX();
    void LightTrophies(int count);

    void TweenComp();
    void BaseClosePopupCompleted();
    void OnCloseTweenComplete();
    void OnNextLevelTweenComplete();
    void TweenCompCloseToPlay();
    void TweenCompClose1();
};
