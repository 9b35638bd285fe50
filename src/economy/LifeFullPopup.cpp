/*
 * Builds, opens and closes a plain notice with one text and two ways to dismiss it. The lobby and
 * in-level classes share the template code and differ only in kInLevel, which picks the blocker.
 * ShowPopup and Close start animations, and the TweenComp methods finish them; isTween makes both
 * ignore calls in between.
 */
#include "economy/LifeFullPopup.h"

#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "engine/GameObject.h"

namespace {

// Showing and closing both ask here, so the blocker hidden is the one that was shown.
constexpr PopupBlocker BlockerOf(bool inLevel) { return inLevel ? PopupBlocker::Scene : PopupBlocker::Lobby; }

template <class T>
void BuildLifeFullTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<T>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {600.f, 420.f});
    engine::GameObject* heart = PopupLayout::Place(*frame.MainBG, "Heart", {0.f, 90.f}, {110.f, 110.f});
    heart->AddComponent<engine::Image>()->sprite = "icon_heart";
    PopupLayout::AddLocaleText(*frame.MainBG, "Desc", "Popup_Description_Life_Full", {0.f, -30.f}, {520.f, 110.f});
    // The OK button and the corner button both just close; nothing is claimed or sent.
    frame.tween->Button1 =
        PopupLayout::AddOKButton<T>(*frame.MainBG, {0.f, -140.f}, {240.f, 90.f}, *popup, &T::Close)->gameObject();
    frame.tween->CloseButton = PopupLayout::AddButton<T>(*frame.MainBG, "CloseButton", "btn_close", {270.f, 180.f},
                                                      {80.f, 80.f}, *popup, &T::Close)
                                   ->gameObject();
}

} // namespace

template <class T>
void LifeFullBase<T>::ShowPopup() {
    if (this->isTween) return;
    this->BeginShow(POPUP_DEFINE::POPUP_FULLLIFE, BlockerOf(T::kInLevel), &T::TweenComp);
}

template <class T>
void LifeFullBase<T>::TweenComp() {
    this->isTween = false;
}

template <class T>
void LifeFullBase<T>::Close() {
    if (this->isTween) return;
    AudioManager::PlayEffect(SoundCommon::BUTTON_CLICK, false);
    this->BeginClose(&T::TweenCompClose);
}

template <class T>
void LifeFullBase<T>::TweenCompClose() {
    this->FinishClose();
    // With another popup still queued, the blocker stays for it.
    PopupParts::HideBlockerWhenQueueEmpty(BlockerOf(T::kInLevel));
}

// The header declares these instantiations extern, so the member bodies must be generated here for
// other sources to link.
template class LifeFullBase<LifeFullPopup>;
template class LifeFullBase<InGameLifeFullPopup>;

void LifeFullPopup::BuildTemplate(engine::GameObject& root) { BuildLifeFullTemplate<LifeFullPopup>(root); }

void InGameLifeFullPopup::BuildTemplate(engine::GameObject& root) { BuildLifeFullTemplate<InGameLifeFullPopup>(root); }
