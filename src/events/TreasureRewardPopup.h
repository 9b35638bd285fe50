#pragma once
// Popup 56: the opening of a treasure box in the play scene, over the clear popup of the box
// level (53 opens it instead of closing on treasure level 5 or 10). It plays the box opening,
// shows the rewards of the box result of the level-end reply and applies each to the player's
// state; its close button hands back to the clear popup (LevelTreasureClearPopup::Close1).
//
// The rewards of one result are applied once, whether the timed opening or a tap on the
// closed level-5 box (ShowGold) shows them first. Without a result 0.7 s into the level-5
// opening the waiting popup 57 comes up; once it has closed, the opening runs on: the result
// if it has arrived, else just the close button, so the player is never left without a way
// out. The back key does not close this popup.
#include <array>
#include <string>
#include <vector>

#include "core/popup/PopupBase.h"
#include "engine/Renderers.h"
#include "engine/Routine.h"

class TreasureRewardPopup final : public PopupBase<TreasureRewardPopup> {
public:
    static constexpr int kLayouts = 5;
    static constexpr double kSoundDelay = 0.3;
    static constexpr double kSilverRewardsAt = 1.2;
    static constexpr double kSilverButtonAt = 1.6;
    static constexpr double kGoldResultWait = 0.7;
    static constexpr double kGoldOpenWait = 0.5;

    engine::Ref<engine::GameObject> reward5Object;   // the box of treasure level 10
    engine::Ref<engine::GameObject> reward10Object1; // the closed box of treasure level 5 (tap: ShowGold)
    engine::Ref<engine::GameObject> reward10Object2; // the opened box of treasure level 5
    engine::Ref<engine::GameObject> buttonObj;       // the close button

    // Reward layout n-1 for a result of n rewards, and its n icon and amount slots.
    std::array<engine::Ref<engine::GameObject>, kLayouts> IconAniObject;
    std::vector<engine::Ref<engine::Image>> IconImages1, IconImages2, IconImages3, IconImages4, IconImages5;
    std::vector<engine::Ref<engine::Text>> IconText1, IconText2, IconText3, IconText4, IconText5;

    // The rewards of this opening's result have been applied.
    bool rewardApplied = false;

    static void BuildTemplate(engine::GameObject& root);

    // Opens over the clear popup and starts the opening; ignored while open.
    void ShowPopup();
    // Hides the reward layouts when the result holds rewards.
    void InitPopup();
    // The timed opening, by treasure level.
    engine::Routine ShowBoxAni();
    // Shows the result's rewards in the layout of their count and applies them (once).
    void ShowItemReward();
    // Shows reward i of the result in these slots and applies it when this opening applies.
    void SetITemInfo(engine::Image* icon, engine::Text* amount, int i);
    // The tap on the closed level-5 box: opened at once, rewards and close button shown.
    void ShowGold();
    // The close button.
    void ClosePopup();

    // The amount as this popup writes it: hours for the timed kinds (11, 13), else "x" + the
    // value as sent.
    static std::string AmountText(int rewardType, const std::string& value);

private:
    // After the waiting popup 57: the result if it has arrived, else the close button.
    engine::Routine ContinueAfterConnection();
    void OpenGoldBox();
    std::vector<engine::Ref<engine::Image>>* IconsOf(int count);
    std::vector<engine::Ref<engine::Text>>* TextsOf(int count);

    bool applying_ = false; // SetITemInfo applies while set
    engine::RoutineHandle opening_;
};
