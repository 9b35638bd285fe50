/*
 * Shows a failed treasure level and keeps the count of fails in a row in GameGlobalData, which
 * LevelTreasureClearPopup resets on a clear. ShowPopup draws the road and counts the fail, and
 * TweenComp adds the icons after the animation. There are two ways out: Close and RetryButton end
 * in TweenCompClose, which opens the loading popup, while Close1 ends in TweenCompClose1 and stays
 * in the scene. isTween blocks them all while an animation runs.
 */
#include "events/LevelTreasureFailPopup.h"

#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/StringFormat.h"
#include "session/InGameLoadingPopup.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

} // namespace

void LevelTreasureFailPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<LevelTreasureFailPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {620.f, 700.f});
    engine::GameObject& body = *frame.MainBG;
    popup->levelText = PopupLayout::AddText(body, "LevelText", "", {0.f, 270.f}, {480.f, 70.f}, 48);
    PopupLayout::AddLocaleText(body, "FailText", "Popup_Description_Treasure_Level_Fail", {0.f, 150.f},
                               {540.f, 120.f}, 32);
    popup->balls = TreasureBallRow::Build(body, {0.f, -20.f});
    engine::Button* retry = PopupLayout::AddButton(body, "RetryButton", "btn_retry", {0.f, -230.f}, {300.f, 100.f},
                                                   *popup, &LevelTreasureFailPopup::RetryButton);
    PopupLayout::AddLocaleText(*retry->gameObject(), "Label", "Popup_Button_Level_Fail_Retry", {0.f, 0.f},
                               {280.f, 90.f}, 40);
    frame.tween->Button1 = retry->gameObject();
    frame.tween->CloseButton = PopupLayout::AddButton(body, "CloseButton", "btn_close", {280.f, 320.f}, {80.f, 80.f},
                                                      *popup, &LevelTreasureFailPopup::Close)
                                   ->gameObject();
}

// ---- opening ----

void LevelTreasureFailPopup::ShowPopup() {
    if (isTween) return;
    const int level = G::NowPlayTreasureLevel;
    if (engine::Text* title = levelText.get()) {
        const LocaleManager* locale = LocaleManager::Instance();
        if (locale) locale->UpdateFont(title);
        title->text = engine::Format(locale ? locale->GetStr(strID_Level) : strID_Level, level);
    }
    balls.SetReached(level);
    // The fail is counted only after the show has been accepted, so a refused one leaves the
    // streak alone.
    if (!BeginShow(D::POPUP_TREASURELEVELFAIL, PopupBlocker::Scene, &LevelTreasureFailPopup::TweenComp)) return;
    CountFail();
    engine::Debug::Log(engine::Format("[LevelTreasureFailPopup] treasure level {0} failed, {1} time(s) in a row",
                                      level, G::lastFailedCount_Treasure));
}

// Failing level 3 sets the count to 1. Failing it again in a newly loaded scene finds the same
// level and a fresh counted flag, so the count becomes 2. Failing level 4 next starts over at 1,
// as only one level's streak is kept.
void LevelTreasureFailPopup::CountFail() {
    if (G::lastFailedLevel_Treasure != G::NowPlayTreasureLevel) {
        G::lastFailedLevel_Treasure = G::NowPlayTreasureLevel;
        G::lastFailedCount_Treasure = 1;
        // This attempt is counted: a second show of this popup object adds nothing.
        counted = true;
    } else if (!counted) {
        G::lastFailedCount_Treasure += 1;
        counted = true;
    }
}

void LevelTreasureFailPopup::TweenComp() {
    isTween = false;
    // Waits for the end of the show animation; the row was already set up to this level in
    // ShowPopup.
    balls.ShowIcons(G::NowPlayTreasureLevel);
}

// ---- closing ----

void LevelTreasureFailPopup::Close() {
    if (isTween) return;
    BeginClose(&LevelTreasureFailPopup::TweenCompClose);
}

void LevelTreasureFailPopup::RetryButton() {
    if (isTween) return;
    AudioManager::PlayEffect(SoundCommon::BUTTON_CLICK, false);
    // A treasure level starts again only from its ball on the treasure map.
    Close();
}

// Differs from Close only in its callback, and that callback decides whether the level is left.
void LevelTreasureFailPopup::Close1() {
    if (isTween) return;
    BeginClose(&LevelTreasureFailPopup::TweenCompClose1);
}

// The blocker is dropped without looking at the popup queue, because the loading popup takes over
// from here.
void LevelTreasureFailPopup::TweenCompClose() {
    FinishClose();
    GameUtils::ShowPopupBlocker(false);
    if (InGameLoadingPopup* loading = InGameLoadingPopup::Instance()) loading->ShowPopup(false, true, false);
}

// The scene goes on, so the blocker has to stay while other popups are still queued.
void LevelTreasureFailPopup::TweenCompClose1() {
    FinishClose();
    HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
}
