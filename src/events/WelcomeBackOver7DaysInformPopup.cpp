/*
 * Runs the popup that shows the welcome-back series at a glance. ShowPopup makes the view, takes
 * the series and fills everything in before the opening starts; either button then leads to Close.
 * While the popup lives, Update counts the shared record's remaining time down and rewrites the
 * text. The isTween flag guards both ends: showing and closing are ignored while it is set, and
 * OnOpened clears it.
 */
#include "events/WelcomeBackOver7DaysInformPopup.h"

#include <algorithm>

#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "core/ui/ImageManager.h"
#include "engine/GameObject.h"
#include "engine/Observable.h"
#include "engine/StringFormat.h"
#include "engine/Time.h"
#include "events/UIWelcomeback7Days.h"
#include "server/NetworkManager.h"

namespace {

using D = POPUP_DEFINE;

constexpr int kSeriesDays = 3;

// Takes the picture from the image manager's list when the list reaches this index, and otherwise
// falls back to a fixed sprite name.
std::string BoxSprite(WelcomeBackOver7DaysInformPopup::eBoxType type) {
    const int index = static_cast<int>(type);
    if (const ImageManager* images = ImageManager::Instance();
        images && index < static_cast<int>(images->WelcomebackRewardBox.size()))
        return images->WelcomebackRewardBox[static_cast<std::size_t>(index)];
    return type == WelcomeBackOver7DaysInformPopup::eBoxType::OPENED ? "welcomeback_box_opened"
                                                                      : "welcomeback_box_closed";
}

} // namespace

void WelcomeBackOver7DaysInformPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<WelcomeBackOver7DaysInformPopup>();
    PopupLayout::BuildSwitchOnly(root, *popup);
}

void WelcomeBackOver7DaysInformPopup::ShowPopup() {
    if (isTween) return;
    D::POPUP_STATE(popupID);
    // With no view or no series there is nothing to animate, so the closing step runs at once and
    // the popup doesn't stay half open.
    if (!InitPopup()) {
        OnCloseTweenCompleted();
        return;
    }
    BeginShow(popupID, PopupBlocker::Scene, &WelcomeBackOver7DaysInformPopup::OnOpened);
}

void WelcomeBackOver7DaysInformPopup::OnOpened() { isTween = false; }

// The series has to be taken before InitProgressPopupUI, which reads rewardInfo and nowRewardDay.
// A false result makes ShowPopup close again.
bool WelcomeBackOver7DaysInformPopup::InitPopup() {
    if (!CreateViewOnce(uiPopup, Switch.get())) return false;
    if (!TakeWelcomebackSeries(rewardInfo, nowRewardDay, nowRewardInfo)) return false;
    InitProgressPopupUI();
    return true;
}

void WelcomeBackOver7DaysInformPopup::InitProgressPopupUI() {
    // The item and box pictures, named once for the run.
    if (ImageManager* images = ImageManager::Instance()) images->PlaceRewardSprites();
    UIWelcomeback7DaysPopup* view = uiPopup.get();
    if (!view || !rewardInfo) return;
    // 1. The time to the next box.
    if (rewardInfo->remain_time > 0) StartRemainTimer();

    // 2. The next day's rewards: seven slots, or five with the first and fourth left empty.
    const int nextDay = nowRewardDay + 1;
    // The view is kept after its first creation, so slots filled by an earlier show are hidden
    // before the new ones are set. After the last day, when nextDay is 4, they all stay hidden.
    for (int slot = 0; slot < 7; ++slot) view->SetActiveImageTextPair(slot, false);
    if (nextDay <= kSeriesDays) {
        if (const RewardInfo* next = WelcomebackDay(*rewardInfo, nextDay)) {
            // Slots count from 0 but reward numbers from 1.
            const auto fill = [&](int slot, int number) {
                const auto [id, amount] = WelcomebackReward(*next, number);
                view->InitImageText(slot, GameUtils::GetItemIcon(id), WelcomebackRewardCount(amount));
            };
            // A seventh reward decides the layout. Without it, five rewards go to slots 1, 2, 4, 5
            // and 6, so reward 3 lands in slot 4.
            if (next->reward_7 != 0) {
                for (int slot = 0; slot < 7; ++slot) fill(slot, slot + 1);
            } else {
                fill(1, 1);
                fill(2, 2);
                fill(4, 3);
                fill(5, 4);
                fill(6, 5);
            }
        }
    }

    // 3. The three day boxes: claimed, today, closed.
    LocaleManager* locale = LocaleManager::Instance();
    const std::string dayFormat = locale ? locale->GetStr("Popup_Description_WelcomeBack_Login_D7+_Day") : "Day {0}";
    for (int index = 0; index < kSeriesDays; ++index) {
        UIWelcomeback7DaysRewardBox* box = view->GetBox(index);
        if (!box) continue;
        const int day = index + 1;
        box->SetDayText(engine::Format(dayFormat, day));
        // With today as day 2, box 0 is opened and marked as completed, box 1 gets today's
        // treatment and box 2 is closed with the arrow.
        if (day < nowRewardDay) {
            box->SetBoxImage(BoxSprite(eBoxType::OPENED));
            box->SetActiveCompletedIcon(true);
            box->SetActiveArror(false);
        } else if (day == nowRewardDay) {
            box->SetBoxImage(BoxSprite(eBoxType::OPENED));
            box->SetActiveArror(false);
            // The flag is used up here, so a later show doesn't create the effect again. It is
            // cleared even when the effect can't be made; the plain completed icon then appears
            // instead.
            if (GameGlobalData::showWelcomebackCompleteFX) {
                if (engine::GameObject* effect = GameUtils::CreateFX(FXWelcomeCompleted::kName)) goFxCompleted = effect;
                GameGlobalData::showWelcomebackCompleteFX = false;
            }
            engine::GameObject* effect = goFxCompleted.get();
            engine::GameObject* pivot = box->FXCompletedPivot();
            if (effect && pivot) {
                // The effect takes the place of the icon. It stays inactive for one second and is
                // then shown together with its sound.
                box->SetActiveCompletedIcon(false);
                PopupLayout::PlaceUnder(*effect, *pivot);
                effect->SetActive(false);
                // The timer holds a Ref and is tied to the effect through AddTo, so it doesn't act
                // on an effect that was destroyed during that second.
                engine::Ref<engine::GameObject> shown(effect);
                engine::Observable<>::Timer(1.0)
                    .Subscribe([shown](std::int64_t) {
                        engine::SetActive(shown, true);
                        AudioManager::PlayEffect(SoundCommon::WELCOMEBACK_COMPLETE, false);
                    })
                    .AddTo(effect);
            } else {
                box->SetActiveCompletedIcon(true);
            }
        } else {
            box->SetBoxImage(BoxSprite(eBoxType::CLOSED));
            box->SetActiveCompletedIcon(false);
            // Index is day - 1, so this equality picks the day after today: with today as day 1,
            // index 1 is the box of day 2.
            if (index == nowRewardDay) box->SetActiveArror(true);
        }
    }

    // 4. The buttons, for their next press.
    engine::Ref<WelcomeBackOver7DaysInformPopup> self(this);
    // Evaluated when a press comes, not when it is bound, so presses during the opening or closing
    // animation aren't accepted.
    const auto accept = [self] {
        const WelcomeBackOver7DaysInformPopup* live = self.get();
        return live && !live->isTween;
    };
    for (engine::Button* button : {view->BtnContinue(), view->BtnClose()}) {
        if (!button) continue;
        // The view outlives a single show, and without this each new show would add another
        // listener to the same button.
        button->onClick.RemoveAllListeners();
        PopupLayout::BindNextClick(*button, accept, [self] {
            if (WelcomeBackOver7DaysInformPopup* live = self.get()) live->Close();
        });
    }
}

// Writes the time at once, so the text is right before the first full second has passed in Update.
void WelcomeBackOver7DaysInformPopup::StartRemainTimer() {
    if (!rewardInfo || rewardInfo->remain_time <= 0) return;
    bReaminTimer = true;
    WriteRemainTime();
}

// The clamp matters because Update can take off more than is left: with 1 second left and a frame
// of 2.5 seconds, remain_time becomes -1 and the text shows zero.
void WelcomeBackOver7DaysInformPopup::WriteRemainTime() {
    if (UIWelcomeback7DaysPopup* view = uiPopup.get(); view && rewardInfo)
        view->SetReaminTime(GameUtils::MakeHourTimeString(std::max(0, rewardInfo->remain_time)));
}

void WelcomeBackOver7DaysInformPopup::Update() {
    if (!bReaminTimer) return;
    // The shared record, looked up again: it stays NetworkManager's.
    NetworkManager* network = NetworkManager::Instance();
    WelcomebackRewardInfo* info = nullptr;
    if (!network || !network->TryToGetWelcomeOver7Days(info)) return;
    // Refreshed on each update so that WriteRemainTime reads the current record and not an old
    // pointer.
    rewardInfo = info;
    if (info->remain_time <= 0) return;
    // Unscaled time keeps the countdown going when the game's time scale is slowed or set to zero.
    elapsedTime += engine::Time::unscaledDeltaTime();
    if (elapsedTime < 1.f) return;
    // Only whole seconds are taken off and the fraction is carried over: 2.3 seconds elapsed takes
    // 2 from remain_time and keeps 0.3, so no time is lost between frames. The subtraction changes
    // the shared record itself.
    elapsedSec = static_cast<int>(elapsedTime);
    info->remain_time -= elapsedSec;
    elapsedTime -= static_cast<float>(elapsedSec);
    WriteRemainTime();
}

// A second call during the animation is ignored, so closing can't start twice.
void WelcomeBackOver7DaysInformPopup::Close() {
    if (isTween) return;
    BeginClose(&WelcomeBackOver7DaysInformPopup::OnCloseTweenCompleted);
}

// Reached from the end of the closing animation, and directly from ShowPopup when InitPopup fails.
void WelcomeBackOver7DaysInformPopup::OnCloseTweenCompleted() {
    FinishClose();
    HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
}
