/*
 * Shows the streak held in G::oneClearInfo on a slider and three step slots, and leads from OK to
 * the pre-level popup. ShowPopup calls Prepare, which clears what an earlier show left, binds both
 * buttons, follows the remaining time and lets SetupStepDisplay choose between the step at rest
 * and the StepUpSlide routine. Close undoes this in two parts: DisposeAll ends bindings and
 * subscriptions before the closing animation, and TweenCompClose stops the slide after it. The one
 * thing written back to the model is showPopupStepUp, cleared when the slide starts.
 */
#include "events/OneClearPopup.h"

#include <algorithm>
#include <memory>
#include <string>

#include "core/GameGlobalData.h"
#include "core/OneClearBoosterInfo.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "engine/GameObject.h"
#include "engine/Observable.h"
#include "engine/Time.h"
#include "server/NetworkManager.h"

namespace {

using D = POPUP_DEFINE;
using G = GameGlobalData;

// Builds an effect image whose one animator state bears the object's own name, so whoever plays it
// needs that name. It is left inactive and stays unseen until it is switched on.
engine::Animator* AddEffect(engine::GameObject& parent, const std::string& name, const char* sprite,
                            engine::Vector2 at, engine::Vector2 size) {
    engine::GameObject* effect = PopupLayout::Place(parent, name, at, size);
    effect->AddComponent<engine::Image>()->sprite = sprite;
    engine::Animator* animator = effect->AddComponent<engine::Animator>();
    animator->AddState(name, 0.5f);
    effect->SetActive(false);
    return animator;
}

} // namespace

// ---- the template ----

void OneClearPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<OneClearPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {660.f, 820.f});
    engine::GameObject& body = *frame.MainBG;
    auto* view = body.AddComponent<UIOneClearPopup>();
    popup->ui = view;

    PopupLayout::AddLocaleText(body, "Title", "Popup_Title_One_Clear", {0.f, 350.f}, {560.f, 70.f}, 40);
    PopupLayout::AddLocaleText(body, "Desc", "Popup_Description_One_Clear", {0.f, 260.f}, {580.f, 100.f}, 26);

    for (int step = 1; step <= 3; ++step) {
        // Steps 1, 2 and 3 land at -205, 0 and 205. At 195 wide the slots are 10 apart, and the
        // outer edges at 302.5 stay inside the frame's half width of 330.
        const float x = -205.f + 205.f * static_cast<float>(step - 1);
        engine::GameObject* slotObject =
            PopupLayout::Place(body, "StepSlot" + std::to_string(step), {x, 40.f}, {195.f, 300.f});
        slotObject->AddComponent<engine::Image>()->sprite = "oneclear_slot";
        auto* slot = slotObject->AddComponent<UIOneClearSlot>();
        slot->animFXBg = AddEffect(*slotObject, "FX_Bg", "oneclear_slot_glow", {0.f, 0.f}, {215.f, 320.f});
        engine::GameObject* hat = PopupLayout::Place(*slotObject, "Hat", {0.f, 100.f}, {110.f, 90.f});
        hat->AddComponent<engine::Image>()->sprite = "oneclear_hat_" + std::to_string(step);
        slot->AnimFXHat = AddEffect(*slotObject, "FX_Hat", "oneclear_hat_glow", {0.f, 100.f}, {140.f, 120.f});
        for (int k = 0; k < 3; ++k) {
            // The three rows sit at 20, -45 and -110. With a height of 60 the lowest ends at -140,
            // just inside the slot's lower edge at -150.
            engine::GameObject* itemObject = PopupLayout::Place(
                *slotObject, "Reward" + std::to_string(k + 1), {0.f, 20.f - 65.f * static_cast<float>(k)},
                {170.f, 60.f});
            auto* item = itemObject->AddComponent<UIOneClearRewardItem>();
            item->animatorGlowFX = AddEffect(*itemObject, "FX_Glow", "oneclear_reward_glow", {-40.f, 0.f},
                                             {70.f, 70.f});
            engine::GameObject* icon = PopupLayout::Place(*itemObject, "Icon", {-40.f, 0.f}, {56.f, 56.f});
            item->imgIcon = icon->AddComponent<engine::Image>();
            item->txtCount = PopupLayout::AddText(*itemObject, "Count", "", {35.f, 0.f}, {90.f, 50.f}, 28);
            slot->rewardItems[static_cast<std::size_t>(k)] = item;
        }
        // Steps count from 1 and the array from 0, hence the shift.
        view->stepSlots[static_cast<std::size_t>(step - 1)] = slot;
    }

    engine::GameObject* bar = PopupLayout::Place(body, "Slider", {0.f, -170.f}, {600.f, 36.f});
    bar->AddComponent<engine::Image>()->sprite = "oneclear_slider_bg";
    engine::GameObject* fillObject = PopupLayout::Place(*bar, "Fill", {0.f, 0.f}, {600.f, 36.f});
    engine::Image* fill = fillObject->AddComponent<engine::Image>();
    fill->sprite = "oneclear_slider_fill";
    fill->filled = true;
    fill->fillAmount = 0.f;
    engine::Slider* slider = bar->AddComponent<engine::Slider>();
    slider->minValue = 0.f;
    slider->maxValue = 1.f;
    slider->interactable = false; // it shows the streak; the player does not drag it
    // The bar's fill follows the slider only through this listener. The image is a separate object
    // and is held by a Ref; the slider itself holds the listener, so its plain pointer serves as
    // long as the listener is called from it.
    slider->onValueChanged.AddListener([ref = engine::Ref<engine::Image>(fill), slider](float) {
        if (engine::Image* live = ref.get()) live->fillAmount = slider->normalizedValue();
    });
    view->slider = slider;
    view->txtRemain = PopupLayout::AddText(body, "txtRemain", "", {0.f, -230.f}, {400.f, 50.f}, 30);

    // Both buttons are bound at each showing, for their next press.
    engine::Button* ok =
        PopupLayout::AddButton(body, "OKButton", "btn_ok", {0.f, -320.f}, {260.f, 90.f}, std::function<void()>{});
    PopupLayout::AddLocaleText(*ok->gameObject(), "Label", "Popup_Button_OK", {0.f, 0.f}, {240.f, 80.f});
    view->btnOK = ok;
    engine::Button* close = PopupLayout::AddButton(body, "CloseButton", "btn_close", {290.f, 370.f}, {80.f, 80.f},
                                                   std::function<void()>{});
    view->btnClose = close;
    frame.tween->CloseButton = close->gameObject();
}

// ---- showing ----

float OneClearPopup::SliderValueFor(int step) const {
    // Clamped to the four entries of the table: step -1 reads 0, step 2 reads 0.65 and step 5
    // reads 1.
    const int index = std::clamp(step, 0, 3);
    return aryStepSliderValues[static_cast<std::size_t>(index)];
}

// Prepare runs only when BeginShow accepts the show, so a refused call leaves the present bindings
// and any running slide alone.
void OneClearPopup::ShowPopup() {
    // Shown first, so the slots' idle effects can start their next-frame step.
    if (BeginShow(D::POPUP_ONE_CLEAR, PopupBlocker::Scene, &OneClearPopup::TweenComp)) Prepare();
}

void OneClearPopup::TweenComp() { isTween = false; }

void OneClearPopup::Prepare() {
    // Without this a repeated show would add a second binding to each button and a second
    // subscription to the remaining time.
    DisposeAll();
    UIOneClearPopup* view = ui.get();
    if (!view) return;
    engine::Ref<OneClearPopup> self(this);
    // Reads isTween when it is called, not when the button is bound, so a binding made during the
    // opening animation still works once that has ended.
    const auto accept = [self] {
        const OneClearPopup* live = self.get();
        return live && !live->isTween;
    };
    if (engine::Button* close = view->BtnClose())
        closeBinding_ = PopupLayout::BindNextClick(*close, accept, [self] {
            if (OneClearPopup* live = self.get()) live->Close();
        });
    if (engine::Button* ok = view->BtnOK())
        okBinding_ = PopupLayout::BindNextClick(*ok, accept, [self] {
            if (OneClearPopup* live = self.get()) live->MoveToFrontierLevel();
        });
    // Kept in the list so that closing ends it, and also tied to the popup in case the popup goes
    // without being closed.
    listDisposable.push_back(G::oneClearInfo.remainTime.AsObservable()
                                 .Subscribe([self](const int& seconds) {
                                     if (OneClearPopup* live = self.get())
                                         if (UIOneClearPopup* body = live->ui.get()) body->SetRemainTime(seconds);
                                 })
                                 .AddTo(this));
    SetupStepDisplay();
}

void OneClearPopup::SetupStepDisplay() {
    UIOneClearPopup* view = ui.get();
    if (!view) return;
    view->Initialize();
    OneClearBoosterInfo& streak = G::oneClearInfo;
    const int step = streak.step.Value();
    // The slide needs a step above 0, since it starts from the step below.
    if (streak.stepUp.isStepUp && streak.stepUp.showPopupStepUp && step > 0) {
        // Starts at the old step: on reaching step 2 the bar first stands at 0.3 and then slides
        // to 0.65.
        view->SetSliderValue(SliderValueFor(step - 1));
        // Two slides at once would both write the slider and make it jump between their values.
        StopCoroutine(slide_);
        slide_ = StartCoroutine(StepUpSlide(step));
        streak.stepUp.showPopupStepUp = false; // the slide plays once per step-up
        return;
    }
    view->SetSliderValue(SliderValueFor(step));
    // Step 0 has no slot to light up, and a step above 3 lights the last one.
    if (step > 0) view->ActiveStayFX(std::min(step, 3));
}

engine::Routine OneClearPopup::StepUpSlide(int targetStep) {
    // The lower bound of 1 keeps target - 1 inside the table.
    const int target = std::clamp(targetStep, 1, 3);
    const float from = aryStepSliderValues[static_cast<std::size_t>(target - 1)];
    const float to = aryStepSliderValues[static_cast<std::size_t>(target)];
    if (UIOneClearPopup* view = ui.get()) view->ActiveStepUpFX(target);
    // The sound waits for a timer of 0 s instead of playing inside this call; tied to the popup,
    // it is dropped if the popup goes first.
    engine::Observable<>::Timer(0.0)
        .Subscribe([](std::int64_t) { AudioManager::PlayEffect(SoundCommon::ONE_CLEAR_STEP_UP, false); })
        .AddTo(this);
    float elapsed = 0.f;
    // Each round looks the view up again, because it may disappear while the routine is suspended.
    // For target 2, a curve value of 0.5 puts the slider at 0.3 + 0.35 * 0.5 = 0.475.
    while (elapsed < kStepUpSeconds) {
        if (UIOneClearPopup* view = ui.get())
            view->SetSliderValue(from + (to - from) * engine::EvaluateEase(view->CurveSilder(), elapsed / kStepUpSeconds));
        co_await engine::NextFrame{};
        // Added after the wait, so the first round is drawn at time 0 and each later one counts
        // the frame that has just passed.
        elapsed += engine::Time::deltaTime();
    }
    // The loop ends once 0.5 s is reached or passed, without drawing that last moment; this sets
    // the exact resting value.
    if (UIOneClearPopup* view = ui.get()) view->SetSliderValue(to);
}

// ---- OK and closing ----

void OneClearPopup::MoveToFrontierLevel() {
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    // Without a user record the level chosen before is kept.
    G::NowPlayLevel = user ? user->game_level : G::NowPlayLevel;
    // The level now comes from the user's own progress, so a league choice left from earlier must
    // not stay with it.
    G::isChampLeagueLevel = false;
    // Queued before closing, so the queue already holds the next popup when TweenCompClose asks
    // whether the blocker may go.
    D::Add(D::POPUP_LEVELINFO);
    Close();
}

void OneClearPopup::Close() {
    if (isTween) return;
    // Done before the closing animation, so the buttons and the time text no longer react while
    // the popup moves away.
    DisposeAll();
    BeginClose(&OneClearPopup::TweenCompClose);
}

void OneClearPopup::TweenCompClose() {
    // The slide lasts 0.5 s and the popup can be closed sooner, so it may still be running here.
    StopCoroutine(slide_);
    FinishClose();
    HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
}

void OneClearPopup::DisposeAll() {
    for (engine::Subscription& subscription : listDisposable) subscription.Dispose();
    listDisposable.clear();
    if (UIOneClearPopup* view = ui.get()) {
        if (engine::Button* close = view->BtnClose(); close && closeBinding_) close->onClick.RemoveListener(closeBinding_);
        if (engine::Button* ok = view->BtnOK(); ok && okBinding_) ok->onClick.RemoveListener(okBinding_);
    }
    // Zero stands for no binding, which makes a second call of this method remove nothing.
    closeBinding_ = okBinding_ = 0;
}
