/*
 * Builds, opens and closes the start popups that have artwork and a booster pivot but no goals.
 * The template bodies live in this source file, so the instantiations at the end are what give
 * other files something to link against, and a new variant needs its own line there.
 */
#include "session/InGameStartPopupVariants.h"

#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "engine/GameObject.h"

template <class T>
void InGameStartPopupVariant<T>::BuildVariant(engine::GameObject& root, std::string artwork) {
    auto* popup = root.AddComponent<T>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {640.f, 440.f}, std::move(artwork));
    engine::GameObject* pivot = engine::GameObject::CreateUI("pivotBoosterAD", frame.MainBG);
    pivot->transform().rectData().anchoredPosition = {0.f, -150.f};
    popup->pivotBoosterAD = pivot;
}

template <class T>
void InGameStartPopupVariant<T>::ShowPopup() {
    this->BeginShow(POPUP_DEFINE::POPUP_INGAMESTART, PopupBlocker::Scene, &T::TweenComp);
}

template <class T>
void InGameStartPopupVariant<T>::Close() {
    this->BeginClose(&T::TweenCompClose);
}

// Close hands this to BeginClose as the last step of closing. The popup is finished first and the
// blocker is considered after that.
template <class T>
void InGameStartPopupVariant<T>::TweenCompClose() {
    this->FinishClose();
    PopupParts::HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
}

template class InGameStartPopupVariant<InGameStartPopup_Block>;
template class InGameStartPopupVariant<InGameStartPopup_Jack>;
template class InGameStartPopupVariant<InGameStartPopup_Paper>;
template class InGameStartPopupVariant<InGameStartPopup_PocketBall>;
template class InGameStartPopupVariant<InGameStartPopup_Pogo>;
template class InGameStartPopupVariant<InGameStartPopup_Slime>;
template class InGameStartPopupVariant<InGameStartPopup_TopSpin>;
