/*
 * Explains the running daily mission: the mascot in its current mood, a status text, the gifts
 * still ahead and the remaining time. ShowPopup runs InitPopup before the panel is switched on;
 * InitPopup fills the texts, borrows a mascot from the pool shared with DailyMissionPopup and
 * subscribes to the mission's time event. Whoever opens the popup must set mirelStatus and
 * isFirstInform first, since InitPopup only reads them. OnClosePopupCompleted undoes this: it
 * unsubscribes, returns the mascot and finally runs the caller's callback.
 */
#include "progression/DailyMissionInfoPopup.h"

#include <algorithm>
#include <utility>

#include "core/GameConstant.h"
#include "core/GameUtils.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "engine/GameObject.h"
#include "engine/Pool.h"
#include "engine/StringFormat.h"
#include "progression/DailyMissionPopup.h"

namespace {

// Without a LocaleManager the key itself becomes the text, so the label is still filled.
std::string Text(std::string_view key) {
    const LocaleManager* locale = LocaleManager::Instance();
    return locale ? locale->GetStr(key) : std::string(key);
}

void SetLabel(const engine::Ref<engine::Text>& label, std::string text) {
    engine::Text* live = label.get();
    if (!live) return;
    live->text = std::move(text);
    if (const LocaleManager* locale = LocaleManager::Instance()) locale->UpdateFont(live);
}

} // namespace

void DailyMissionInfoPopup::BuildTemplate(engine::GameObject& root) {
    // The mascot is spawned later by its template name, so the effects are registered here too;
    // names that exist already are skipped.
    DailyMissionPopup::RegisterEffectTemplates();
    auto* popup = root.AddComponent<DailyMissionInfoPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {640.f, 760.f});
    engine::GameObject& body = *frame.MainBG;
    popup->pivotMirelFX = PopupLayout::Place(body, "PivotMirelFX", {0.f, 230.f}, {200.f, 200.f});
    popup->txtEmotion = PopupLayout::AddText(body, "Emotion", "", {0.f, 100.f}, {560.f, 50.f}, 28);
    popup->txtDesc = PopupLayout::AddText(body, "Desc", "", {0.f, 10.f}, {560.f, 130.f}, 28);
    // The gifts sit at x -150, 0 and 150. Their index matters, because InitPopup hides those below
    // the current status.
    for (int k = 0; k < 3; ++k) {
        engine::GameObject* gift = PopupLayout::Place(body, "Gift" + std::to_string(k + 1),
                                                      {-150.f + 150.f * static_cast<float>(k), -120.f}, {100.f, 100.f});
        gift->AddComponent<engine::Image>()->sprite = "stm_giftbox";
        popup->goGift[k] = gift;
    }
    popup->txtRemainTime = PopupLayout::AddText(body, "RemainTime", "", {0.f, -210.f}, {560.f, 50.f}, 28);
    frame.tween->Button1 = PopupLayout::AddOKButton(body, {0.f, -300.f}, {240.f, 90.f}, *popup,
                                                    &DailyMissionInfoPopup::ClosePopup)
                               ->gameObject();
    frame.tween->CloseButton = PopupLayout::AddButton(body, "CloseButton", "btn_close", {270.f, 330.f}, {80.f, 80.f},
                                                      *popup, &DailyMissionInfoPopup::ClosePopup)
                                   ->gameObject();
}

void DailyMissionInfoPopup::OnDestroy() { StopListening(); }

void DailyMissionInfoPopup::ShowPopup(std::function<void()> callback) {
    if (isTween) return;
    // An stm assigned beforehand is kept; the instance is only a fallback.
    if (!stm) stm = STMManger::Instance();
    OnPopupClosedHandler = std::move(callback);
    POPUP_DEFINE::POPUP_STATE(POPUP_DEFINE::POPUP_DAILYMISSION_INFO);
    InitPopup();
    // No popup blocker: the explanation sits over the lobby as it is.
    if (Switch) Switch->SetActive(true);
    isTween = true;
    // The Ref is checked when the tween ends, as the popup may be gone by then. Without a
    // PopupTween the same lambda runs at once, so isTween does not stay set.
    const auto opened = [self = engine::Ref<DailyMissionInfoPopup>(this)] {
        if (DailyMissionInfoPopup* live = self.get()) live->isTween = false;
    };
    if (PopupTween* tween = popupTween.get())
        tween->ShowPopup(opened);
    else
        opened();
}

void DailyMissionInfoPopup::InitPopup() {
    if (engine::Text* emotion = txtEmotion.get()) {
        const LocaleManager* locale = LocaleManager::Instance();
        if (locale) locale->UpdateFont(emotion);
        const auto code = locale ? locale->LocaleCode() : LocaleManager::LOCALE_CODE::en;
        emotion->lineSpacing =
            code == LocaleManager::LOCALE_CODE::ko || code == LocaleManager::LOCALE_CODE::ja ? 1.f : 0.5f;
    }
    // The status text has three entries: a mood outside them shows the nearest.
    const int status = std::clamp(mirelStatus, 0, static_cast<int>(KEY_STATUS.size()) - 1);
    if (engine::GameObject* pivot = pivotMirelFX.get()) {
        engine::GameObject* effect = engine::PoolManager::Pools(DailyMissionPopup::kMirelPool)
                                         .Spawn(DailyMissionPopup::MirelIdleName(status), pivot);
        if (effect) {
            // A pooled effect can still hold the position and scale of its last use.
            effect->transform().localPosition = {0.f, 0.f, 0.f};
            effect->transform().localScale = {1.f, 1.f, 1.f};
        }
        fxMirel = effect;
    }
    listLayerChangedCanvases.clear();
    // The localized status line is itself inserted into the localized description.
    SetLabel(txtDesc, engine::Format(Text(isFirstInform ? KEY_DESC_FIRST : KEY_DESC),
                                     Text(KEY_STATUS[static_cast<std::size_t>(status)])));
    // Status 0 shows all three gifts, status 1 the last two, status 2 only the third.
    for (int k = 0; k < 3; ++k)
        if (engine::GameObject* gift = goGift[k].get()) gift->SetActive(status <= k);
    remainTimePrefix = Text("Outgame_Description_Mirel_DMisson_leftTime");
    // Should InitPopup run again without a close in between, the earlier handler goes first;
    // otherwise the event would reach this popup twice.
    StopListening();
    if (STMManger* machine = stm.get()) {
        // The handler holds a bare this, so the subscription must end before the popup does;
        // closing and OnDestroy both see to it.
        remainSubscription_ = machine->OnReaminTimeChange.Add(this, [this](int seconds) { UpdateRemainTime(seconds); });
        remainSubscribed_ = true;
        // Fills the label at once instead of waiting for the next event.
        UpdateRemainTime(machine->RemainTime());
    }
    SetLabel(txtEmotion, Text(GameUtils::GetMirelFeelingDescKey(status)));
    // The canvas uses the UI effect layer only while shown here, and is noted in the list so that
    // closing can put it back.
    if (engine::GameObject* effect = fxMirel.get()) {
        if (engine::Canvas* canvas = effect->GetComponent<engine::Canvas>()) {
            canvas->sortingLayerName = std::string(GameConstant::LAYER_UI_FX);
            listLayerChangedCanvases.emplace_back(canvas);
        }
    }
}

void DailyMissionInfoPopup::UpdateRemainTime(int seconds) {
    // A negative time is ignored, and the label keeps its last text.
    if (seconds < 0) return;
    SetLabel(txtRemainTime, engine::Format("{0} {1}", remainTimePrefix, DailyMissionRemainText(seconds)));
}

void DailyMissionInfoPopup::StopListening() {
    // The flag turns a second call into a no-op: closing stops listening, and OnDestroy comes here
    // again.
    if (!remainSubscribed_) return;
    remainSubscribed_ = false;
    if (STMManger* machine = stm.get()) machine->OnReaminTimeChange.Remove(remainSubscription_);
}

void DailyMissionInfoPopup::ClosePopup() {
    StartClose([self = engine::Ref<DailyMissionInfoPopup>(this)] {
        if (DailyMissionInfoPopup* live = self.get()) live->OnClosePopupCompleted();
    });
}

void DailyMissionInfoPopup::OnClosePopupCompleted() {
    FinishClose();
    StopListening();
    // The layer is restored before the mascot returns to the pool, or the next popup to spawn it
    // would inherit this one.
    for (const engine::Ref<engine::Canvas>& canvas : listLayerChangedCanvases)
        if (engine::Canvas* live = canvas.get()) live->sortingLayerName = std::string(GameConstant::LAYER_DEFAULT);
    listLayerChangedCanvases.clear();
    if (engine::GameObject* effect = fxMirel.get()) {
        if (engine::Canvas* canvas = effect->GetComponent<engine::Canvas>())
            canvas->sortingLayerName = std::string(GameConstant::LAYER_DEFAULT);
        engine::PoolManager::Pools(DailyMissionPopup::kMirelPool).Despawn(effect);
    }
    fxMirel = nullptr;
    HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
    // The handler is emptied before it is called, so a callback that opens this popup again can
    // store a new one without losing it.
    if (auto closed = std::exchange(OnPopupClosedHandler, nullptr)) closed();
}
