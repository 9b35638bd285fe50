#pragma once
// The lobby's treasure map: five level balls in a row lead to a box. The player plays the
// balls in order; only the current one (the user record's `game_level_tbox`, 1..5; 6 = all
// cleared) can be started. On the first visit of an event the box opens and ball 1 lights up;
// after a clear the marker walks on to the next ball. Both runs hold `isMoveTreasureLevel`,
// which keeps the taps and the lobby's map switch out.
//
// One per lobby scene. The view objects are built in code by the lobby scene (BuildView);
// effects come from the stage pool "PoolManager_Stage". The timed steps run on this
// component's game-clock timers, so they end with the lobby.
#include <functional>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/Subscription.h"

namespace engine {
class Image;
class Text;
} // namespace engine

class TreasureboxManager : public Singleton<TreasureboxManager> {
public:
    static constexpr float AUDIO_TR_OPEN_DELAY = 0.3f;
    static constexpr int kBallCount = 5;
    static constexpr int kGoldLayouts = 5;
    static constexpr int kSilverLayouts = 3;

    // The scene's manager when one stands; never makes one.
    static TreasureboxManager* Existing();

    // ---- the view (ball 1 first) ----
    std::vector<engine::Ref<engine::GameObject>> LevelTransforms;
    std::vector<engine::Ref<engine::Image>> TLevelImage;
    std::vector<engine::Ref<engine::Text>> LevelText;
    std::vector<engine::Ref<engine::GameObject>> FlagObject;
    // Preview layouts: entry n-1 shows a box of n rewards, with n icon and amount slots.
    std::vector<engine::Ref<engine::GameObject>> GoldRewardObject;
    std::vector<engine::Ref<engine::Image>> GoldRewardImage1, GoldRewardImage2, GoldRewardImage3, GoldRewardImage4,
        GoldRewardImage5;
    std::vector<engine::Ref<engine::Text>> GoldRewardText1, GoldRewardText2, GoldRewardText3, GoldRewardText4,
        GoldRewardText5;
    std::vector<engine::Ref<engine::GameObject>> SilverRewardObject;
    std::vector<engine::Ref<engine::Image>> SilverRewardImage1, SilverRewardImage2, SilverRewardImage3;
    std::vector<engine::Ref<engine::Text>> SilverRewardText1, SilverRewardText2, SilverRewardText3;
    std::vector<engine::Ref<engine::GameObject>> CompleteObject; // two markers; entry 1: event completed
    engine::Ref<engine::GameObject> BoxIdle;
    engine::Ref<engine::GameObject> BoxStart;
    engine::Ref<engine::GameObject> GoldBoxObj;
    engine::Ref<engine::GameObject> SilverBoxObj;
    engine::Ref<engine::GameObject> myPicture; // the player's marker, spawned
    engine::Ref<engine::GameObject> idleFX;    // the glow on the current ball, spawned

    bool isMoveTreasureLevel = false; // the opening or the walk runs

    // The pool's effect templates (once per engine).
    static void RegisterTemplates();
    // Builds the map's objects under `map` (the lobby's treasure map area) and wires them here.
    void BuildView(engine::GameObject& map);

    // ---- drawing ----
    void SetTreasureStage();
    void InitRewardGold();
    void InitRewardSilver();
    // The icon sprite of a reward type; "" for a type without one.
    static std::string getIconImage(int idx);
    // The amount text on the map: "<h>hr" for the timed types 11 and 13, else "x<n>".
    static std::string RewardAmountText(int rewardType, int amount);
    engine::GameObject* FindLevelball(int level) const;

    // ---- taps ----
    void ClickTreasureLevelBall(int idx);
    void ClickTreasureBox(int idx);

    // ---- the marker ----
    void LoadUserPictures();
    engine::GameObject* SpawnUserPicture(const std::string& fb_uid);

    // ---- timed runs ----
    void MoveNextLevel();
    engine::Routine showBoxAni();
    engine::Routine showIdleTbox();
    void ShakeTopUI(int idx);

    // The play state of treasure ball `ball`: main level 0, treasure level `ball`, no
    // champion-league level. Set whenever a ball is handed to the start popup (51).
    static void SetTreasurePlayState(int ball);

protected:
    void OnDestroy() override;

private:
    int CurrentBall() const; // game_level_tbox of the user record; 0 without one
    void DrawBall(int ball, bool open, bool flag, bool numberShown, bool green);
    void SpawnIdleOn(int ball);
    void ReturnToPool(engine::Ref<engine::GameObject>& fx);
    engine::GameObject* SpawnEffect(const char* name, int ball, bool anchored);
    void ShowBoxPreview();
    void FillLayout(const std::vector<engine::Ref<engine::GameObject>>& layouts, int layoutCount, bool gold);
    void After(float seconds, std::function<void()> step);

    std::vector<engine::Subscription> timers_;
    engine::Ref<engine::GameObject> openFX_;  // the ball-opening effect still out
    engine::Ref<engine::GameObject> clearFX_; // the ball-clear effect still out
};
