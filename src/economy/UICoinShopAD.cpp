/*
 * Fills in the offer line, passes button presses on as events and turns the loading image in a
 * coroutine. SetADButtonActive decides what is visible, while ShowLoadingImage and
 * StopLoadingImage only start and stop the turning.
 */
#include "economy/UICoinShopAD.h"

#include "core/GameGlobalData.h"
#include "core/locale/LocaleManager.h"
#include "engine/GameObject.h"
#include "engine/StringFormat.h"
#include "engine/Time.h"

void UICoinShopAD::Init() {
    engine::Text* line = txtDesc.get();
    const LocaleManager* locale = LocaleManager::Instance();
    if (!line || !locale) return;
    locale->UpdateFont(line);
    line->text =
        engine::Format(locale->GetStr("Popup_Description_RewardAd_Quest_Medal"), GameGlobalData::ad_coin_reward);
}

void UICoinShopAD::OnShowADButtonClick() { NotificationShowADClicked.Invoke(); }

void UICoinShopAD::OnCloseButtonClicked() { NotificationCloseClicked.Invoke(); }

void UICoinShopAD::SetADButtonActive(bool active) {
    if (engine::Button* button = btnAD.get()) button->interactable = active;
    if (engine::GameObject* label = goText.get()) label->SetActive(active);
    if (engine::GameObject* spinner = loadingImage.get()) spinner->SetActive(!active);
}

void UICoinShopAD::ShowLoadingImage() {
    // A second start would overwrite the handle, and the first coroutine could no longer be
    // stopped.
    if (spinning_) return;
    spinning_ = true;
    spinner_ = StartCoroutine(Spin());
}

void UICoinShopAD::StopLoadingImage() {
    if (!spinning_) return;
    spinning_ = false;
    StopCoroutine(spinner_);
    spinner_ = {};
}

engine::Routine UICoinShopAD::Spin() {
    while (true) {
        co_await engine::NextFrame{};
        // Scaled by frame time: at 90 degrees per second a frame of 0.02 seconds turns the image
        // by 1.8 degrees.
        if (engine::GameObject* spinner = loadingImage.get())
            spinner->transform().localRotationZ += rotateSpeed * engine::Time::deltaTime();
    }
}
