#pragma once
// The result popup of a failed level (state 21). It shows the level, the league medals a
// failed frontier play still earns, and the fall of the one-clear streak's hats when the
// failure cost a streak step. Retry makes way for the pre-level popup of the same level
// (or for the life offers when no life is left); close goes back to the lobby through the
// loading popup.
//
// The popup counts the player's repeated failures of one level (lastFailedLevel and
// lastFailedCount): once per play, however often it comes back during that play.
#include <array>
#include <string>

#include "core/popup/PopupBase.h"
#include "engine/Routine.h"
#include "session/MedalPoint.h"

namespace engine {
class Animator;
class GameObject;
class Text;
} // namespace engine

class ScrollFriendRankView;

class LevelFailPopup final : public PopupBase<LevelFailPopup> {
public:
    // The animator bool of a hat fall is this name followed by the streak step.
    static constexpr std::string_view kHatFallBool = "LevelFailHat";
    static constexpr std::string_view kRetryPulseState = "FX_ButtonScale_Start";
    static constexpr double kRetryPulseDelay = 2.0;
    // The credit routine's two waits before the pending medals reach the total.
    static constexpr double kMedalCreditStep = 0.667;

    engine::Ref<engine::Text> levelText;
    engine::Ref<ScrollFriendRankView> friendStrip;   // the level's friend scores, under the body
    engine::Ref<engine::GameObject> noMedalFrame;
    engine::Ref<engine::GameObject> medalFrame;
    engine::Ref<engine::Text> medalNumText;
    engine::Ref<engine::Text> medalBuffNumText;
    engine::Ref<engine::GameObject> MedalAni_A;
    engine::Ref<engine::GameObject> MedalAni_B;
    engine::Ref<engine::GameObject> ItemBuff;       // the medal buff runs
    engine::Ref<engine::GameObject> MedalTagObject; // beside the bonus text
    // tempHonorPoint, tempHonorBuffPoint and medalSumComp of this play's medals.
    MedalPoint::FailPending medalPending;
    std::string strID_Level = "Popup_Title_Level_Fail"; // a format with "{0}" for the level
    bool counted = false;                               // this instance has added to lastFailedCount

    engine::Ref<engine::GameObject> goPivotHatFX; // moved under the frame in use
    std::array<engine::Ref<engine::GameObject>, 2> goHatCover;
    std::array<engine::Ref<engine::GameObject>, 2> goHatFXs; // each with an animator
    engine::Ref<engine::GameObject> goPivotHatMedal;
    engine::Ref<engine::GameObject> goPivotHatNoMedal;
    engine::Ref<engine::Animator> animatorMedalRetryBtn;
    engine::Ref<engine::Animator> animatorNoMedalRetryBtn;
    float hatOffSoundDelay = 0.8f;
    int fallHatStep = 1; // the streak step whose hat animation plays

    // The popup's template, registered under "LevelFailPopup" by the popup manager.
    static void BuildTemplate(engine::GameObject& root);

    // Opens and fills; ignored while an animation runs.
    void ShowPopup();
    // The retry buttons: a temporary close, then the popups of a retry are queued.
    void RetryButton();
    // The close button and the back key: the final close toward the lobby.
    void Close();
    // The temporary close: the blocker stays for the popups queued meanwhile.
    void Close1();
    void SetActiveHatFallFX(int step) { fallHatStep = step; }
    // After the open animation: the hat-fall effect.
    void DoAfterTweenComp();

    // Whether a retry with `life` lives left shows the start-item advice before the
    // pre-level popup.
    static bool IsRecommendRetry(int life);

private:
    void InitPopup();
    void ShowHatFallMedal();
    void ShowHatFallNoMedal();
    void ShowHatFall(engine::Animator* retryPulse, engine::GameObject* pivot, bool hatOffSound);
    void RunHatFallFX();
    void CountRepeatedFailure();
    engine::Routine ShowMedalAni();

    void TweenComp();
    void TweenCompClose();
    void TweenCompClose1();
    void BaseClosePopupCompleted();
};
