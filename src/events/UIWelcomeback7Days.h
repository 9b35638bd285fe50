#pragma once
// The views of the 7-day welcome-back popups: the series at a glance (75) with its three day
// boxes and the next day's rewards, today's box (74), and the box effect that shows the
// rewards inside it.
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/GameUtils.h"
#include "core/popup/PopupLayout.h"
#include "core/ui/UIImageTextPair.h"
#include "engine/Component.h"
#include "engine/Renderers.h"
#include "engine/UIControls.h"

struct RewardInfo;
struct WelcomebackRewardInfo;

// The row of `day` in the series, or none.
const RewardInfo* WelcomebackDay(const WelcomebackRewardInfo& info, int day);
// The stored 7-day series, the day the player is on and that day's row (empty when the
// series has none); false without a series.
bool TakeWelcomebackSeries(WelcomebackRewardInfo*& info, int& day, RewardInfo& row);

// The popup's view, made from its asset under `parent` on the first call; false without it.
template <class View>
bool CreateViewOnce(engine::Ref<View>& view, engine::GameObject* parent) {
    if (view) return true;
    View* made = GameUtils::CreateUI<View>(View::kAssetName);
    if (!made) return false;
    if (parent) PopupLayout::PlaceUnder(*made->gameObject(), *parent);
    view = made;
    return true;
}

// Reward `number` (1 to 10) of a day: its item id and amount; (0, 0) beyond them.
std::pair<int, int> WelcomebackReward(const RewardInfo& day, int number);
// The text of a reward amount: "x" and the count below 1800, whole minutes, whole hours.
std::string WelcomebackRewardCount(int amount);

// One day box of popup 75.
class UIWelcomeback7DaysRewardBox : public engine::Component {
public:
    engine::Ref<engine::Image> imgBox;
    engine::Ref<engine::GameObject> goCompletedIcon;
    engine::Ref<engine::GameObject> trFXCompletedPivot;
    engine::Ref<engine::GameObject> goArrow;
    engine::Ref<engine::Text> txtDay;

    void SetBoxImage(std::string sprite);
    void SetActiveCompletedIcon(bool active);
    engine::GameObject* FXCompletedPivot() const { return trFXCompletedPivot.get(); }
    void SetActiveArror(bool active);
    void SetDayText(std::string text);
};

// The view of popup 75.
class UIWelcomeback7DaysPopup : public engine::Component {
public:
    static constexpr std::string_view kAssetName = "Popup_WelcomeBack_D7";
    static void BuildTemplate(engine::GameObject& root);

    engine::Ref<engine::Button> btnContinue;
    engine::Ref<engine::Button> btnClose;
    engine::Ref<engine::Text> txtRemainTime;
    std::vector<UIImageTextPair> listImgTxtPair;   // seven reward slots
    std::vector<engine::Ref<UIWelcomeback7DaysRewardBox>> listRewardBox;   // three day boxes

    engine::Button* BtnContinue() const { return btnContinue.get(); }
    engine::Button* BtnClose() const { return btnClose.get(); }
    void SetReaminTime(std::string text);
    UIWelcomeback7DaysRewardBox* GetBox(int index) const;
    // Both do nothing for an index beyond the list or an empty slot.
    void InitImageText(int index, std::string sprite, std::string text);
    void SetActiveImageTextPair(int index, bool active);
    void SetActive(bool active);
};

// The view of popup 74: where the box effect goes, and its two buttons.
class UIWelcomeback7DaysBox : public engine::Component {
public:
    static constexpr std::string_view kAssetName = "Popup_WelcomeBack_Box";
    static void BuildTemplate(engine::GameObject& root);

    engine::Ref<engine::GameObject> fxPiviot;
    engine::Ref<engine::Button> btnTapToOpen;
    engine::Ref<engine::Button> btnClaim;

    void SetActive(bool active);
    engine::GameObject* FxPivot() const { return fxPiviot.get(); }
    engine::Button* BtnTapToOpen() const { return btnTapToOpen.get(); }
    void SetActiveBtnTapToOpen(bool active);
    engine::Button* BtnClaim() const { return btnClaim.get(); }
    void SetActiveBtnClaim(bool active);
};

// One reward inside the box effect.
struct ImageTextPair {
    engine::Ref<engine::Image> imgIcon;
    engine::Ref<engine::Text> txtCount;
    engine::Ref<engine::GameObject> goLockIcon;
    engine::Ref<engine::Text> txtUnlockLV;
};

// The component of the box effect: its five or seven reward slots.
class FXWelcomebackRewardBox : public engine::Component {
public:
    static constexpr std::string_view kFiveRewards = "FX_WelcomeBoxOpenA";
    static constexpr std::string_view kSevenRewards = "FX_WelcomeBoxOpenB";
    static constexpr std::string_view kIdleState = "Idle";
    static constexpr std::string_view kOpenState = "Open";
    static constexpr std::string_view kClaimTrigger = "Claim";
    // The effect with `slots` rewards: a closed box whose animation leaves its idle state
    // on the trigger "Claim" and shows the rewards.
    static void BuildTemplate(engine::GameObject& root, int slots);

    std::vector<ImageTextPair> listImgTxtPair;
};

// The effect that marks today's box of popup 75 as claimed.
struct FXWelcomeCompleted {
    static constexpr std::string_view kName = "FX_WelcomeCompleted";
    static void BuildTemplate(engine::GameObject& root);
};

// Registers the welcome-back views and effects under their asset names, where none is yet.
void RegisterWelcomebackAssets();
