/*
 * Shows a cleared treasure level and decides where the player goes next. ShowPopup settles the
 * fail streak and fills the views, and TweenComp adds the ball's icon and sound once the show
 * animation is over. Closing splits by level: most levels go straight to TweenCompClose, while
 * levels 5 and 10 first open the reward popup and come back through Close1. Both ways end in
 * CheckSuccessShare, which leaves the level. The level and the fail streak live in GameGlobalData,
 * where LevelTreasureFailPopup uses them too.
 */
#include "events/LevelTreasureClearPopup.h"

#include "analytics/pipeline/AppEventManager.h"
#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "engine/StringFormat.h"
#include "events/TreasureRewardPopup.h"
#include "server/NetworkManager.h"
#include "session/LevelClearPopup.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

UserInfo_Jons* Player() {
    const NetworkManager* network = NetworkManager::Instance();
    return network ? network->userInfo() : nullptr;
}

// Without a NetworkManager nothing counts as in flight, so the close is not held up.
bool ResultInFlight() {
    const NetworkManager* network = NetworkManager::Instance();
    return network && network->isSuceesTreasureResult;
}

} // namespace

void LevelTreasureClearPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<LevelTreasureClearPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {620.f, 760.f});
    engine::GameObject& body = *frame.MainBG;
    popup->levelText = PopupLayout::AddText(body, "LevelText", "", {0.f, 300.f}, {480.f, 70.f}, 48);
    PopupLayout::AddLocaleText(body, "ClearText", "Popup_Description_Treasure_Level_Clear", {0.f, 220.f},
                               {520.f, 60.f}, 34);
    // The box at the end of the road: at rest, and opened once the fifth ball is cleared.
    popup->clear5ObjectIdle =
        PopupLayout::AddImage(body, "Clear5Idle", "treasure_box_gold", {0.f, 60.f}, {200.f, 170.f})->gameObject();
    // Drawn at the same spot as the resting box, so exactly one of the two should be active at a
    // time.
    popup->clear5ObjectEffect =
        PopupLayout::AddImage(body, "Clear5Effect", "treasure_box_gold_open", {0.f, 60.f}, {240.f, 200.f})
            ->gameObject();
    popup->balls = TreasureBallRow::Build(body, {0.f, -110.f});
    popup->socreText = PopupLayout::AddText(body, "ScoreText", "", {0.f, -190.f}, {400.f, 50.f}, 30);
    engine::Button* ok =
        PopupLayout::AddOKButton(body, {0.f, -290.f}, {300.f, 100.f}, *popup, &LevelTreasureClearPopup::Close);
    frame.tween->Button1 = ok->gameObject();
    frame.tween->CloseButton = PopupLayout::AddButton(body, "CloseButton", "btn_close", {280.f, 350.f}, {80.f, 80.f},
                                                      *popup, &LevelTreasureClearPopup::Close)
                                   ->gameObject();
}

// ---- opening ----

void LevelTreasureClearPopup::ShowPopup() {
    if (isTween) return;
    // A clear ends the fail streak of this level only; a streak noted for another level is kept.
    // The -1 matches no level, so the next fail starts again at 1.
    if (G::lastFailedLevel_Treasure == G::NowPlayTreasureLevel) {
        G::lastFailedCount_Treasure = 0;
        G::lastFailedLevel_Treasure = -1;
    }
    InitPopup();
    BeginShow(D::POPUP_TREASURELEVELCLEAR, PopupBlocker::Scene, &LevelTreasureClearPopup::TweenComp);
}

void LevelTreasureClearPopup::InitPopup() {
    // Outside a treasure level the views are left as they were.
    if (!G::isTreauseLevel) return;
    SetActive(clear5ObjectEffect, false);
    SetActive(clear5ObjectIdle, true);
    if (engine::Text* title = levelText.get()) {
        const LocaleManager* locale = LocaleManager::Instance();
        if (locale) locale->UpdateFont(title);
        title->text = engine::Format(locale ? locale->GetStr(strID_Level) : strID_Level, G::NowPlayTreasureLevel);
    }
    balls.SetCleared(G::NowPlayTreasureLevel);
    // The 5 is replaced at once, so showing the popup again doesn't start the box effect a second
    // time. With any other value the resting box stays.
    if (UserInfo_Jons* user = Player(); user && user->game_level_tbox == 5) {
        // The fifth ball: all five are cleared from now on; the box opens a moment later.
        user->game_level_tbox = 6;
        StartCoroutine(ShowClear5Effect());
    }
}

// The delay runs from InitPopup and not from the end of the show animation, so changing that
// animation's length shifts the two against each other.
engine::Routine LevelTreasureClearPopup::ShowClear5Effect() {
    co_await engine::WaitForSeconds(kClear5EffectDelay);
    SetActive(clear5ObjectIdle, false);
    SetActive(clear5ObjectEffect, true);
}

// The row itself was filled in InitPopup; the icon of the cleared ball waits until here so that it
// appears together with its sound.
void LevelTreasureClearPopup::TweenComp() {
    isTween = false;
    balls.ShowIcon(G::NowPlayTreasureLevel);
    AudioManager::PlayEffect(SoundCommon::TR_CLEARCHECK, false);
}

// ---- closing ----

void LevelTreasureClearPopup::Close() {
    // Held until the clear's result has been answered (or has failed).
    if (isTween || ResultInFlight() || !IsOpen()) return;
    const int level = G::NowPlayTreasureLevel;
    if (level != 5 && level != 10) {
        BeginClose(&LevelTreasureClearPopup::TweenCompClose);
        return;
    }
    // A box level: the box reward popup opens over this one and ends with Close1.
    if (AppEventManager* events = AppEventManager::Instance()) {
        // The event goes out even without user info, with zeros for level, coins and lives.
        const UserInfo_Jons* user = Player();
        platform::EventParameters parameters;
        parameters.Set("PLAYER_LEVEL", user ? user->game_level : 0);
        parameters.Set("CURRENT_COINS", user ? user->coin : 0);
        parameters.Set("CURRENT_LIVES", user ? user->life : 0);
        events->LogFirebaseEvent(level == 5 ? "Treasure_Reward_Silver" : "Treasure_Reward_Gold", parameters, false);
    }
    // This popup stays open underneath and is not closed here, which is why Close1 still finds it
    // open afterwards.
    if (TreasureRewardPopup* box = TreasureRewardPopup::Instance()) box->ShowPopup();
}

// Has the same guards as Close but no test for a box level. Calling Close here instead would open
// the reward popup again on levels 5 and 10.
void LevelTreasureClearPopup::Close1() {
    if (isTween || ResultInFlight() || !IsOpen()) return;
    BeginClose(&LevelTreasureClearPopup::TweenCompClose);
}

// The share check comes last because it leads out of the scene; the popup and its blocker have to
// be finished by then.
void LevelTreasureClearPopup::TweenCompClose() {
    FinishClose();
    HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
    CheckSuccessShare();
}

void LevelTreasureClearPopup::CheckSuccessShare() {
    // The share prompt's choice is the clear popup's, on the treasure counters; both end in the
    // loading popup toward the treasure map.
    LevelClearPopup::CheckSuccessShare(false, true, false);
}
