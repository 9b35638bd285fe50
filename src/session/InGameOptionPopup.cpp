/*
 * Runs the in-level menu: sound switches, keep going, restart and quit. Opening fills in the label
 * and switches from GameGlobalData before the popup becomes visible, and isTween shuts out button
 * presses while it animates. Restart and quit first work out what the player would lose, such as a
 * streak, a trophy or quest progress, and queue a warning popup when something is at stake. With
 * nothing at stake the abandoned run is reported, and then the level info popup is queued or the
 * loading popup takes over. Time may stand still while the menu is open, so the ways out set the
 * time scale back to 1.
 */
#include "session/InGameOptionPopup.h"

#include <cmath>

#include "analytics/events/AppEventParameters.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/Version_PL.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/StringFormat.h"
#include "engine/Time.h"
#include "events/TreasureContinuePopup.h"
#include "server/NetworkManager.h"
#include "session/InGameLoadingPopup.h"
#include "session/PartyTimeContinuePopup.h"
#include "session/QuestContinuePopup.h"
#include "session/IngameStateManager.h"
#include "social/FacebookManager.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

void Click() { AudioManager::PlayEffect(SoundCommon::BUTTON_CLICK, false); }

// Gives 0 when there is no user record, which keeps the checks for level 16 below from passing.
int LevelReached() {
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    return user ? user->game_level : 0;
}

// ---- what a restart or a quit would lose ----

bool StreakRunning() {
    // Stricter than StreakStepHeld by the IsVaildLevel test. Once this has said no, a held step
    // can only mean that the level test failed.
    const auto& streak = G::oneClearInfo;
    return streak.IsAvailable() && streak.IsVaildLevel() && streak.step.Value() >= 1;
}
// Leaves out the level test on purpose of the restart rules, which also count a step held outside
// a valid level.
bool StreakStepHeld() {
    const auto& streak = G::oneClearInfo;
    return streak.IsAvailable() && streak.step.Value() >= 1;
}
// No running session counts as no trophy.
bool HasTrophy() {
    const IngameStateManager* session = IngameStateManager::Instance();
    return session && session->GetCurrentTrophy() > 0;
}
// A list not yet loaded and an empty list are treated alike: no quests.
bool QuestsPresent() {
    const NetworkManager* network = NetworkManager::Instance();
    const std::vector<QuestInfo_Json>* quests = network ? network->questInfoList() : nullptr;
    return quests && !quests->empty();
}
bool QuestProgress() {
    IngameStateManager* session = IngameStateManager::Instance();
    if (!session) return false;
    // Runs before the counts are read, so this is more than a plain query. Callers reach it
    // through short-circuit conditions, and it is skipped when an earlier test has already
    // decided.
    session->CheckQuest();
    for (int slot = 0; slot < IngameStateManager::kQuestSlots; ++slot)
        if (session->GetCurrentQuestCount(slot) > 0) return true;
    return false;
}

// The loss warnings in the restart or quit mode. They are queued: the pump opens them once
// the menu has closed.
ContinueType ModeOf(bool restart) { return restart ? ContinueType::RESTART : ContinueType::QUIT; }
// The mode is set before the popup is queued, so it is in place by the time the pump opens the
// warning. If the warning has no instance yet, the queue entry is still made.
void QueueQuestWarning(bool restart) {
    if (QuestContinuePopup* warning = QuestContinuePopup::Instance()) warning->SetQuestContinueType(ModeOf(restart));
    D::Add(D::POPUP_QUESTCONINUE);
}
// Same order as for the quest warning: first the mode, then the queue entry.
void QueueStreakWarning(bool restart) {
    if (PartyTimeContinuePopup* warning = PartyTimeContinuePopup::Instance())
        warning->SetQuestContinueType(ModeOf(restart));
    D::Add(D::POPUP_PARTYTIME_CONTINUE);
}

} // namespace

// Builds both variants of the menu, for plain and for treasure levels, in one template; InitPopup
// decides at each opening which objects are visible.
void InGameOptionPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<InGameOptionPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {620.f, 760.f});
    engine::GameObject& body = *frame.MainBG;
    popup->levelText = PopupLayout::AddText(body, "Text_Level", "Level", {0.f, 310.f}, {520.f, 70.f}, 44);

    // The two switches: the picture shown is what a press does.
    engine::GameObject* sound = PopupLayout::Place(body, "Sound", {-130.f, 170.f}, {200.f, 200.f});
    // The names run opposite to what one expects: SoundOffObject is visible while music is on, and
    // its press runs SoundOnButton, which turns the music off. The effect pair below is wired the
    // same way, so swap objects and handlers together or not at all.
    popup->SoundOffObject =
        PopupLayout::AddButton(*sound, "SoundOffButton", "btn_option_music_on", {}, {160.f, 160.f}, *popup,
                               &InGameOptionPopup::SoundOnButton)
            ->gameObject();
    popup->SoundOnObject =
        PopupLayout::AddButton(*sound, "SoundOnButton", "btn_option_music_off", {}, {160.f, 160.f}, *popup,
                               &InGameOptionPopup::SoundOffButton)
            ->gameObject();
    engine::GameObject* effect = PopupLayout::Place(body, "Effect", {130.f, 170.f}, {200.f, 200.f});
    popup->EffectOffObject =
        PopupLayout::AddButton(*effect, "EffectOffButton", "btn_option_effect_on", {}, {160.f, 160.f}, *popup,
                               &InGameOptionPopup::EffectOnButton)
            ->gameObject();
    popup->EffectOnObject =
        PopupLayout::AddButton(*effect, "EffectOnButton", "btn_option_effect_off", {}, {160.f, 160.f}, *popup,
                               &InGameOptionPopup::EffectOffButton)
            ->gameObject();

    engine::Button* keep = PopupLayout::AddButton(body, "KeepGoingButton", "btn_option_keep", {0.f, -20.f}, {380.f, 96.f},
                                                  *popup, &InGameOptionPopup::KeepGoing);
    PopupLayout::AddLocaleText(*keep->gameObject(), "Label", "Popup_Button_Option_Keep_Going", {}, {360.f, 80.f}, 34);

    // Sits at the same place as the treasure row below. InitPopup shows exactly one of the two, so
    // they do not overlap on screen.
    popup->RestartObject = PopupLayout::Place(body, "Restart", {0.f, -140.f}, {400.f, 110.f});
    engine::Button* restart = PopupLayout::AddButton(*popup->RestartObject, "RestartButton", "btn_option_restart", {},
                                                     {380.f, 96.f}, *popup, &InGameOptionPopup::ReStart);
    PopupLayout::AddLocaleText(*restart->gameObject(), "Label", "Popup_Button_Option_Restart", {}, {360.f, 80.f}, 34);

    popup->TreasureObject = PopupLayout::Place(body, "Treasure", {0.f, -140.f}, {560.f, 110.f});
    for (int k = 0; k < kTreasureLevels; ++k) {
        // Slots are 110 apart starting at -220: k = 0 is at -220, k = 2 at 0 and k = 4 at 220, so
        // a row of five is centred.
        const engine::Vector2 at{-220.f + 110.f * static_cast<float>(k), 0.f};
        engine::GameObject* slot = PopupLayout::Place(*popup->TreasureObject, "Ball_" + std::to_string(k + 1), at,
                                                      {90.f, 90.f});
        // Makes one picture of the current slot. It is no raycast target, so it takes no touches.
        // All three pictures are made for every slot, and SetCheckUI later picks which of them to
        // show.
        auto ball = [&](const char* name, const char* sprite, engine::Vector2 pos, engine::Vector2 size) {
            engine::GameObject* o = PopupLayout::Place(*slot, name, pos, size);
            auto* image = o->AddComponent<engine::Image>();
            image->sprite = sprite;
            image->raycastTarget = false;
            return engine::Ref<engine::GameObject>(o);
        };
        popup->ClearBallObject[k] = ball("Clear", "option_treasure_ball_on", {}, {80.f, 80.f});
        popup->NoneClearBallObject[k] = ball("NoneClear", "option_treasure_ball_off", {}, {80.f, 80.f});
        popup->ClearCheckObject[k] = ball("Check", "icon_check", {22.f, -22.f}, {44.f, 44.f});
    }

    engine::Button* quit = PopupLayout::AddButton(body, "QuitButton", "btn_option_quit", {0.f, -270.f}, {380.f, 96.f},
                                                  *popup, &InGameOptionPopup::GameQuit);
    PopupLayout::AddLocaleText(*quit->gameObject(), "Label", "Popup_Button_Option_Quit", {}, {360.f, 80.f}, 34);
    // Handed to the tween as its close button, like the OK button of a simple popup; the press
    // itself runs Close, which leaves the popup queue alone, unlike KeepGoing.
    frame.tween->CloseButton = PopupLayout::AddButton(body, "CloseButton", "btn_close", {270.f, 340.f},
                                                      {80.f, 80.f}, *popup, &InGameOptionPopup::Close)
                                   ->gameObject();
}

// ---- opening ----

void InGameOptionPopup::ShowPopup() { Open(false); }

// This way of opening also stops time once the popup is up, and it sends no analytics event.
void InGameOptionPopup::ShowPopupImmediate() { Open(true); }

// Shared by both ways of opening. isTween goes on at once and is cleared by the completion
// callback, so a second request in between is ignored.
void InGameOptionPopup::Open(bool immediate) {
    if (isTween) return;
    isTween = true;
    ShowBlocker(PopupBlocker::Scene);
    if (!immediate)
        if (FacebookManager* facebook = FacebookManager::Instance())
            facebook->SendAppEventOptionPopup(G::isHint ? "KEEP-ON" : "KEEP-OFF");
    // Done before Switch is turned on, so the popup never appears with the values of its last
    // opening.
    InitPopup();
    D::POPUP_STATE(D::POPUP_INGAMEOPTION);
    SetActive(Switch, true);
    // Keeps a checked reference because the animation may outlive the popup. Without a tween it is
    // called directly below, as isTween would otherwise stay on and block every button.
    auto done = [self = engine::Ref<InGameOptionPopup>(this), immediate] {
        if (InGameOptionPopup* live = self.get()) immediate ? live->TweenCompImmediate() : live->TweenComp();
    };
    if (PopupTween* tween = popupTween.get()) {
        immediate ? tween->ShowPopupimmediate(done) : tween->ShowPopup(done);
    } else {
        done();
    }
}

void InGameOptionPopup::TweenComp() { isTween = false; }

// Time stops after the opening has finished, not before. Close, ReStart and GameQuit each set the
// scale back to 1.
void InGameOptionPopup::TweenCompImmediate() {
    isTween = false;
    engine::Time::SetTimeScale(0.f);
}

void InGameOptionPopup::InitPopup() {
    const LocaleManager* locale = LocaleManager::Instance();
    if (engine::Text* label = levelText.get()) {
        if (locale) locale->UpdateFont(label);
        // A language table without the key gives the key back: the label keeps its number.
        std::string format = locale ? locale->GetStr(strID_Level) : std::string();
        // Also covers a missing locale manager, where the format is empty. Level 12 then reads
        // "Level 12".
        if (format.find("{0}") == std::string::npos) format = "Level {0}";
        const int level = G::isTreauseLevel ? G::NowPlayTreasureLevel : G::NowPlayLevel;
        label->text = engine::Format(format, level);
    }
    // A treasure level has no restart button; its place is taken by the row of balls.
    SetActive(RestartObject, !G::isTreauseLevel);
    SetActive(TreasureObject, G::isTreauseLevel);
    if (G::isTreauseLevel) SetCheckUI(G::NowPlayTreasureLevel);
    // Each pair shows one object according to its flag: with isBGM true, SoundOffObject is on and
    // SoundOnObject is off.
    SetActive(SoundOnObject, !G::isBGM);
    SetActive(SoundOffObject, G::isBGM);
    SetActive(EffectOnObject, !G::isEffect);
    SetActive(EffectOffObject, G::isEffect);
}

// Shows the treasure run's progress. Everything goes off first because the second loop only turns
// things on.
void InGameOptionPopup::SetCheckUI(int level) {
    for (int k = 0; k < kTreasureLevels; ++k) {
        SetActive(ClearBallObject[k], false);
        SetActive(NoneClearBallObject[k], false);
        SetActive(ClearCheckObject[k], false);
    }
    for (int ball = 1; ball <= kTreasureLevels; ++ball) {
        const std::size_t k = static_cast<std::size_t>(ball - 1);
        // At level 3, balls 1 and 2 get the lit picture and the check, ball 3 gets the lit picture
        // alone, and the later ones get the unlit picture.
        if (ball <= level - 1) {
            SetActive(ClearCheckObject[k], true);
            SetActive(ClearBallObject[k], true);
        } else if (ball == level) {
            SetActive(ClearBallObject[k], true);
        } else {
            SetActive(NoneClearBallObject[k], true);
        }
    }
}

// ---- closing ----

void InGameOptionPopup::Close() {
    if (isTween || !IsOpen()) return;
    // Set back before the closing animation begins, since anything running on scaled time would
    // stand still at 0.
    engine::Time::SetTimeScale(1.f);
    BeginClose(&InGameOptionPopup::TweenCompClose);
}

// Runs when the closing animation is over. Touches on the board are released last, and the blocker
// stays up if a restart or quit has queued a warning.
void InGameOptionPopup::TweenCompClose() {
    FinishClose();
    HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
    if (IngameStateManager* session = IngameStateManager::Instance()) session->TouchLock(false);
}

// Empties the popup queue before closing, so no waiting popup follows and play goes on directly.
void InGameOptionPopup::KeepGoing() {
    if (isTween) return;
    Click();
    D::Clear();
    Close();
}

// ---- switches ----

void InGameOptionPopup::SoundOffButton() {
    if (isTween) return;
    Click();
    SetActive(SoundOffObject, true);
    SetActive(SoundOnObject, false);
    G::isBGM = true;
    // The stored value is the reverse of the flag: 0 is saved for on and 1 for off. The effect
    // setting follows the same rule.
    if (LocalDataManager* local = LocalDataManager::Instance()) local->SetBgmData(0);
    AudioManager::PlayBGM(SoundCommon::INGAME_BGM, true);
}

// Turns the music off: it shows the other switch, saves 1 and stops the audio.
void InGameOptionPopup::SoundOnButton() {
    if (isTween) return;
    Click();
    SetActive(SoundOnObject, true);
    SetActive(SoundOffObject, false);
    G::isBGM = false;
    if (LocalDataManager* local = LocalDataManager::Instance()) local->SetBgmData(1);
    AudioManager::StopAll();
}

// Turns effects on. The click is played before the flag changes, while in EffectOnButton it is
// likewise played first, before effects go off.
void InGameOptionPopup::EffectOffButton() {
    if (isTween) return;
    Click();
    SetActive(EffectOffObject, true);
    SetActive(EffectOnObject, false);
    G::isEffect = true;
    if (LocalDataManager* local = LocalDataManager::Instance()) local->SetEffectData(0);
}

void InGameOptionPopup::EffectOnButton() {
    if (isTween) return;
    Click();
    SetActive(EffectOnObject, true);
    SetActive(EffectOffObject, false);
    G::isEffect = false;
    if (LocalDataManager* local = LocalDataManager::Instance()) local->SetEffectData(1);
}

// ---- restart and quit ----

void InGameOptionPopup::ReStart() {
    // Nothing restarts here directly. The menu closes, and a popup is queued behind it: the
    // treasure start, a loss warning or the level info. The checks go from the most specific case
    // to the plain restart, and the first that fits ends the method.
    if (isTween) return;
    G::QuitIdx = 2;
    engine::Time::SetTimeScale(1.f);
    Click();
    SendButtonClickAppEvent("CLICKED_BUTTON_TRYAGAIN");
    // Closing starts before anything is queued, and from here on the method merely decides what
    // comes next.
    Close();
    G::crystalAccess = G::CrystalAccess::RETRY_OPTION;

    if (G::isTreauseLevel) {
        // No level result: the treasure run goes on from its start popup, which the play
        // scene's pump shows.
        D::Add(D::POPUP_TREASURELEVELINFO);
        return;
    }
    // A crown-league level gets the quest warning whatever the player has at stake; the streak is
    // checked after it.
    if (G::isChampLeagueLevel) return QueueQuestWarning(true);
    if (StreakRunning()) return QueueStreakWarning(true);

    const int reached = LevelReached();
    if (QuestsPresent()) {
        // A trophy or held step settles the matter by level alone: at 20 the warning comes, at 12
        // the restart is plain, even with quest progress.
        if (HasTrophy() || StreakStepHeld()) {
            if (reached >= 16) {
                engine::Debug::Log("errrorr");
                return QueueQuestWarning(true);
            }
            return PlainRestart();
        }
        if (QuestProgress() || StreakStepHeld()) return QueueQuestWarning(true);
        // Asked for its analytics step only: neither a trophy nor a held step is at stake here.
        if (reached >= 16)
            if (QuestContinuePopup* warning = QuestContinuePopup::Instance()) warning->IsNeedToShow();
        return PlainRestart();
    }
    // Without quests, the warning needs both level 16 and something to lose.
    if (reached >= 16 && (HasTrophy() || StreakStepHeld())) return QueueQuestWarning(true);
    PlainRestart();
}

void InGameOptionPopup::GameQuit() {
    // The flag and counter updates come first because every branch below needs them. Unlike
    // ReStart, the menu is closed inside each branch and not up front, since the plain quit leaves
    // it open.
    if (isTween) return;
    SendButtonClickAppEvent("CLICKED_BUTTON_QUIT");
    engine::Time::SetTimeScale(1.f);
    G::QuitIdx = 1;
    Click();

    if (G::isTreauseLevel) {
        // Quitting the level that was last failed wipes its failure count; -1 stands for no level.
        // Treasure levels keep their own pair, so neither kind touches the other's count.
        if (G::lastFailedLevel_Treasure == G::NowPlayTreasureLevel) {
            G::lastFailedCount_Treasure = 0;
            G::lastFailedLevel_Treasure = -1;
        }
    } else if (G::lastFailedLevel == G::NowPlayLevel) {
        G::lastFailedCount = 0;
        G::lastFailedLevel = -1;
    }

    if (G::isTreauseLevel) {
        Close();
        // The quit confirmation of a treasure level.
        if (TreasureContinuePopup* confirm = TreasureContinuePopup::Instance()) confirm->index_ = 0;
        D::Add(D::POPUP_TREASURECONTINUE);
        return;
    }
    if (G::isChampLeagueLevel) {
        Close();
        return QueueQuestWarning(false);
    }
    engine::Debug::Log("quit champ");
    if (StreakRunning()) {
        Close();
        return QueueStreakWarning(false);
    }
    const int reached = LevelReached();
    // With quests and a trophy the level alone decides: 12 gives no warning, 16 does. With quests
    // but no trophy any quest progress is enough. Without quests it takes a trophy and level 16. A
    // held streak step does not count here, although it does in ReStart.
    const bool warn = QuestsPresent() ? (HasTrophy() ? reached >= 16 : QuestProgress()) : (reached >= 16 && HasTrophy());
    if (warn) {
        Close();
        return QueueQuestWarning(false);
    }
    // The menu is left as it is: the loading popup covers it and the scene goes.
    D::POPUP_STATE(0);
    PlainQuit(false);
}

void InGameOptionPopup::SendAbandonResult() {
    // A treasure level's abandoned run is reported by the treasure popups, never as a plain
    // level (its NowPlayLevel is 0 there).
    if (G::isTreauseLevel) return;
    // Without a session or a network manager there is nothing to report or nobody to report to,
    // and the caller simply goes on.
    const IngameStateManager* session = IngameStateManager::Instance();
    NetworkManager* network = NetworkManager::Instance();
    if (!session || !network) return;
    const IngameStateManager& s = *session;
    network->GameResult(false, s.score, G::NowPlayLevel, s.moveCount, s.addMoveCnt, s.item1Cnt, s.item2Cnt,
                        s.item3Cnt, s.item4Cnt, s.item5Cnt, 3);
}

// Reports the abandoned run, then queues the level info popup, from which the new try has to be
// started.
void InGameOptionPopup::PlainRestart() {
    SendAbandonResult();
    D::Add(D::POPUP_LEVELINFO);
}

// The result is sent first because the loading popup leads out of the scene that holds the score
// and move counts.
void InGameOptionPopup::PlainQuit(bool isChampLeague) {
    SendAbandonResult();
    if (InGameLoadingPopup* loading = InGameLoadingPopup::Instance()) {
        // The first false means no restart, which sends the loading popup down its lobby path.
        loading->ShowPopup(false, false, isChampLeague);
    } else {
        engine::Debug::LogWarning("[InGameOption] no loading popup to leave the level with");
    }
}

void InGameOptionPopup::SendButtonClickAppEvent(const std::string& name) {
    FacebookManager* facebook = FacebookManager::Instance();
    if (!facebook) return;
    using AppEventParam::AppEventParameters;
    using AppEventParam::ParamType;
    const NetworkManager* network = NetworkManager::Instance();
    platform::EventParameters parameters;
    // The highest level reached, in contrast to LEVEL_RANGE_50 below, which is worked out from the
    // level being played.
    parameters.Set("PLAYER_LEVEL_HIGHEST_PLAYABLE", LevelReached());
    AppEventParameters::SetParam(parameters, ParamType::LEVEL_NUMBER);
    // Groups levels by fifty, rounding up: level 50 gives 1 and level 51 gives 2. The cast to
    // double matters, as whole-number division would drop the fraction before ceil sees it.
    parameters.Set("LEVEL_RANGE_50", std::ceil(static_cast<double>(G::NowPlayLevel) / 50.0));
    // The stored amount is divided by 100, so 499 is sent as 4.99; without a network manager 0 is
    // sent.
    parameters.Set("PLAYER_TOTAL_SPENT_IN_DOLLAR", network ? static_cast<double>(network->pay_price) / 100.0 : 0.0);
    parameters.Set("IS_CRYSTAL", std::string(G::isChallenge ? "YES" : "NO"));
    // Stays empty for any other device text or without version data, and the parameter is then
    // left out instead of being sent blank.
    std::string platformName;
    if (const Version_PL* version = Version_PL::Instance()) {
        const std::string& device = version->Device_Text();
        if (device == "iOS") platformName = "iOS";
        else if (device == "android") platformName = "Android";
        else if (device == "aws") platformName = "Amazon";
    }
    if (!platformName.empty()) parameters.Set("DEVICE_PLATFORM", platformName);
    AppEventParameters::SetParam(parameters, ParamType::SESSION_TIME_IN_SECONDS);
    AppEventParameters::SetParam(parameters, ParamType::SESSION_COUNT_PLAY);
    facebook->SendAppEvent(name, std::nullopt, parameters);
}
