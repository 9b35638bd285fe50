/*
 * Runs the popup animations as one coroutine plus a list of tween handles. ShowPopup and
 * ClosePopup each stop whatever is still running, then start a routine that sets tweens going with
 * waits between them and finally runs the callback. ShowPopupimmediate makes the same stop but
 * writes the open layout directly. Tweens started here pass through Keep, since StopAnimation can
 * kill only the handles it finds in tweens_.
 */
#include "core/popup/PopupTween.h"

#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "engine/GameObject.h"

namespace {

using engine::GameObject;
using engine::Ref;

constexpr float kPopInScale = 0.01f;
constexpr float kBodyStartScale = 0.7f;
constexpr float kPopDuration = 0.5f;
constexpr float kSlideDuration = 0.5f;
constexpr float kSlideClosedX = 10.f;
constexpr engine::Vector2 kFriendListClosed{0.f, -100.f};

void SetScale(const Ref<GameObject>& part, float scale) {
    if (part) part->transform().localScale = {scale, scale, scale};
}

void SetLocalX(const Ref<GameObject>& part, float x) {
    if (part) part->transform().localPosition.x = x;
}

} // namespace

void PopupTween::ShowPopup(Callback OnComplete) {
    StopAnimation();
    running_ = StartCoroutine(ShowTweenStart(std::move(OnComplete)));
}

void PopupTween::ClosePopup(Callback OnComplete) {
    AudioManager::PlayEffect(SoundCommon::BUTTON_CLOSE_CLICK, false);
    StopAnimation();
    running_ = StartCoroutine(ShowTweenClose(std::move(OnComplete)));
}

void PopupTween::ShowPopupimmediate(Callback OnComplete) {
    // Without this stop, tweens left from an earlier animation would go on changing the scales and
    // positions written below.
    StopAnimation();
    for (const auto* part : {&MainBG, &Button1, &Button2, &Button3, &Button4, &Button5, &CloseButton})
        SetScale(*part, 1.f);
    SetLocalX(slide1, 0.f);
    SetLocalX(slide2, 0.f);
    if (FriendList) {
        FriendList->SetActive(true);
        FriendList->transform().rectData().anchoredPosition = {0.f, kOpenedFriendListY};
    }
    if (OnComplete) OnComplete();
}

// The waits add up to 0.05 + 0.05 + 0.04 + 0.03 + 0.02 + 0.01 = 0.20 s, and a missing part doesn't
// shorten them because PopIn merely skips it. The close button's 0.5 s tween has only just begun
// when OnComplete runs.
engine::Routine PopupTween::ShowTweenStart(Callback OnComplete) {
    AudioManager::PlayEffect(SoundCommon::POPUP_OPEN, false);
    // Start values are set before the first wait; otherwise parts could stand at full size until
    // their turn.
    for (const auto* part : {&Button1, &Button2, &Button3, &Button4, &Button5}) SetScale(*part, kPopInScale);
    if (FriendList) {
        FriendList->transform().rectData().anchoredPosition = kFriendListClosed;
        FriendList->SetActive(false);
    }
    SetScale(MainBG, kBodyStartScale);
    SetScale(CloseButton, kPopInScale);
    if (MainBG) {
        MainBG->transform().localPosition = {0.f, 0.01f, 0.01f};
        Keep(engine::tween::DOScale(MainBG->transform(), 1.f, kPopDuration).SetEase(engine::Ease::OutExpo));
    }
    // No start position is set: the panels move from wherever they stand, which after a finished
    // close is x = 10 for slide1 and -10 for slide2.
    for (const auto* slide : {&slide1, &slide2})
        if (*slide)
            Keep(engine::tween::DOLocalMoveX((*slide)->transform(), 0.f, kSlideDuration)
                     .SetEase(engine::Ease::OutQuart));

    co_await engine::WaitForSeconds(0.05);
    PopIn(Button1);
    co_await engine::WaitForSeconds(0.05);
    PopIn(Button2);
    co_await engine::WaitForSeconds(0.04);
    PopIn(Button3);
    co_await engine::WaitForSeconds(0.03);
    PopIn(Button4);
    co_await engine::WaitForSeconds(0.02);
    PopIn(Button5);
    if (FriendList) {
        FriendList->SetActive(true);
        Keep(engine::tween::DOAnchorPos(FriendList->transform(), {0.f, kOpenedFriendListY}, 1.f)
                 .SetEase(engine::Ease::OutQuart));
    }
    co_await engine::WaitForSeconds(0.01);
    PopIn(CloseButton);
    if (OnComplete) OnComplete();
}

engine::Routine PopupTween::ShowTweenClose(Callback OnComplete) {
    AudioManager::PlayEffect(SoundCommon::POPUP_CLOSE, false);
    if (FriendList) FriendList->SetActive(false);
    if (slide1)
        Keep(engine::tween::DOLocalMoveX(slide1->transform(), kSlideClosedX, kSlideDuration)
                 .SetEase(engine::Ease::InQuart));
    if (slide2)
        Keep(engine::tween::DOLocalMoveX(slide2->transform(), -kSlideClosedX, kSlideDuration)
                 .SetEase(engine::Ease::InQuart));
    // The body shrinks in 0.2 s, matching the first wait below; the panels need 0.5 s, which is
    // that wait plus the further 0.3 s.
    if (MainBG) Keep(engine::tween::DOScale(MainBG->transform(), 0.f, 0.2f).SetEase(engine::Ease::InBack));

    // Done with the body alone, or after the side panels' longer slide. Decided once, so
    // a panel gone meanwhile can neither skip the callback nor run it twice.
    co_await engine::WaitForSeconds(0.2);
    if (!slide1 && !slide2) {
        if (OnComplete) OnComplete();
        co_return;
    }
    co_await engine::WaitForSeconds(0.3);
    if (OnComplete) OnComplete();
}

// Stops the routine before killing its tweens, so it can't add another one to the list afterwards.
// Emptying the list also drops the handles of tweens that had already ended.
void PopupTween::StopAnimation() {
    running_.Stop();
    for (auto& tween : tweens_) tween.Kill();
    tweens_.clear();
}

void PopupTween::PopIn(const engine::Ref<engine::GameObject>& part) {
    if (part) Keep(engine::tween::DOScale(part->transform(), 1.f, kPopDuration).SetEase(engine::Ease::OutBounce));
}
