/*
 * Runs the quest board: it builds the slots from the network manager's quest list and turns taps
 * into claims, level searches, cancels and a rewarded video for a new quest. InitPopup wipes the
 * views and rebuilds them on opening, after a cancel, after an added quest and when the board is
 * refreshed. Server commands answer through callbacks that hold a checked reference to the popup
 * and share one failure path. isTween is the input lock: it must be cleared before Close or
 * Close1, which otherwise do nothing. currentIdx counts slots from 0, while cacelIdx counts from 1
 * and uses 0 for none.
 */
#include "progression/QuestPopup.h"

#include <algorithm>
#include <utility>

#include "analytics/events/InitialLaunchFunnelManager.h"
#include "analytics/pipeline/AppEventManager.h"
#include "core/GameConstant.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/Version_PL.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "core/ui/ImageManager.h"
#include "economy/AdManager.h"
#include "economy/LifeManager.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/KeyValueStore.h"
#include "engine/StringFormat.h"
#include "lobby/Lobby.h"
#include "lobby/StageManager.h"
#include "progression/QeustMoreRewardPopup.h"
#include "progression/QuestRules.h"
#include "server/NetworkManager.h"
#include "session/AnimEvtHandler.h"
#include "social/FacebookManager.h"

namespace {

using D = POPUP_DEFINE;
using G = GameGlobalData;
using ADType = GameConstant::ADType;
using ADAction = GameConstant::ADActionType;

constexpr std::string_view kTutoStartKey = "Quest_tuto_start";
constexpr std::string_view kComingSoon = "Coming Soon!";
constexpr float kSlideInX = -1000.f;
constexpr float kSlideSeconds = 0.5f;
// Equal to the slide time, so the mark appears about when the slot reaches its place.
constexpr float kNewMarkDelay = 0.5f;
constexpr float kGaugeWait = 0.8f;
constexpr float kGaugeSeconds = 1.f;
constexpr engine::Vector2 kFingerStart{213.f, 753.f};
// The finger swings between y 753 and 810, that is 57 units in 0.8 seconds each way.
constexpr float kFingerLowY = 810.f;
constexpr float kFingerSeconds = 0.8f;

NetworkManager* Net() { return NetworkManager::Instance(); }

// Callers get the network manager's own list, not a copy. A server reply replaces its contents, so
// pointers into it must not be kept across a command.
std::vector<QuestInfo_Json>* Quests() {
    NetworkManager* network = Net();
    return network ? network->questInfoList() : nullptr;
}

// Null covers a missing list, a negative index and one past the end; with two quests, only 0 and 1
// give a record. The pointer is good only until the list changes.
const QuestInfo_Json* QuestAt(int idx) {
    const std::vector<QuestInfo_Json>* quests = Quests();
    if (!quests || idx < 0 || static_cast<std::size_t>(idx) >= quests->size()) return nullptr;
    return &(*quests)[static_cast<std::size_t>(idx)];
}

UserInfo_Jons* User() {
    NetworkManager* network = Net();
    return network ? network->userInfo() : nullptr;
}

bool AdLoaded() {
    const AdManager* ads = AdManager::Instance();
    return ads && ads->IsAdLoaded();
}

// The ad-list row of a placement, when the player's level has reached it.
bool AdUnlocked(ADType type, int levelReached) {
    NetworkManager* network = Net();
    const std::vector<ADList_Json>* rows = network ? network->adList() : nullptr;
    if (!rows) return false;
    const auto row = std::find_if(rows->begin(), rows->end(),
                                  [type](const ADList_Json& r) { return r.ad_type == static_cast<int>(type); });
    // Reaching the unlock level exactly is enough: a row with unlock level 20 opens at 20. A
    // placement without a row stays locked.
    return row != rows->end() && levelReached >= row->unlock_level;
}

void Statistics(ADType type, ADAction action, int level) {
    if (NetworkManager* network = Net()) network->Statistics_WatchingAD(type, action, level);
}

void AdLog(ADType type, bool start, std::string_view qid, std::string_view qtype) {
    if (NetworkManager* network = Net()) network->SetAdLog(type, start, qid, qtype, "");
}

void TrackAd(std::string_view name, std::string_view scene) {
    AppEventManager* facade = AppEventManager::Instance();
    if (!facade) return;
    platform::TextParameters parameters;
    parameters.Set("hv_scene", std::string(scene));
    facade->LogAdTrackerEvent(name, std::move(parameters), true, true);
}

void QuestInfoEvent(const QuestInfo_Json& q, bool claimed, bool cancelled) {
    if (FacebookManager* social = FacebookManager::Instance())
        social->SendAppEventQuestInfo(q.qid, q.q_order, q.q_goal, q.process_value, q.q_goal_num, q.q_reward_1_num,
                                      q.q_reward_1, claimed, cancelled);
}

// A label that no longer exists is skipped, so callers need no check of their own. localeFont is
// for text in the player's language, which may need another font than plain numbers do.
void SetText(const engine::Ref<engine::Text>& label, std::string text, bool localeFont = false) {
    engine::Text* live = label.get();
    if (!live) return;
    live->text = std::move(text);
    if (localeFont)
        if (const LocaleManager* locale = LocaleManager::Instance()) locale->UpdateFont(live);
}

std::string LocaleText(std::string_view key) {
    const LocaleManager* locale = LocaleManager::Instance();
    // Falls back to the key itself, so a label shows something even without the language manager.
    return locale ? locale->GetStr(key) : std::string(key);
}

void SetTopUIDepth(int idx) {
    if (Lobby* lobby = Lobby::Existing()) lobby->SetTopUIDepth(idx);
}

void RefreshLobbyMark() {
    if (Lobby* lobby = Lobby::Existing()) lobby->Set3QuestsComplete();
}

void SetGauge(const engine::Ref<engine::Image>& gauge, float value) {
    if (engine::Image* live = gauge.get()) live->fillAmount = value;
}

} // namespace

// FindGoalLevel sends these kinds straight to the current level instead of searching for a
// matching one.
bool QuestPopup::IsObstacleKind(int goalKind) {
    switch (goalKind) {
    case 28: case 29: case 30: case 34: case 35: case 36: case 37: case 47: case 48: case 51: case 54: case 55:
        return true;
    default:
        return false;
    }
}

int QuestPopup::levelReached() const {
    const UserInfo_Jons* user = User();
    // Level 0 for an unknown user fails a level requirement of 1 or more, so such ad placements
    // stay locked until the user record is there.
    return user ? user->game_level : 0;
}

// ---- opening and rebuilding ----

void QuestPopup::ShowPopup() {
    if (isTween) return;
    D::POPUP_STATE(D::POPUP_QUEST);
    ShowBlocker(PopupBlocker::Lobby);
    // Lets the build that follows animate the gauges; later rebuilds, while the board is open, set
    // them directly.
    isShowGaugeAni = false;
    InitPopup();
    // The views are built before the popup begins to show, so it doesn't appear with the previous
    // contents. If showing is refused, no sound handler is added.
    if (!BeginShow(D::POPUP_QUEST, PopupBlocker::Lobby, &QuestPopup::TweenComp)) return;
    RefreshLobbyMark();
    SubscribeSounds();
}

void QuestPopup::TweenComp() { isTween = false; }

void QuestPopup::ResetViews() {
    // Close leads on to the level popup only while this flag is set, so a rebuild also drops that
    // follow-up.
    isAfterGotReward = false;
    for (int i = 0; i < kSlots; ++i) {
        // The slide must stop before the slot is put back below, or it would go on moving the slot
        // during the next build.
        slideTweens_[static_cast<std::size_t>(i)].Kill();
        // A routine from the previous build would otherwise wake up later and write an old value,
        // or an old mark, into a slot that now holds another quest.
        if (gaugeRoutines_[static_cast<std::size_t>(i)]) StopCoroutine(gaugeRoutines_[static_cast<std::size_t>(i)]);
        if (newMarkRoutines_[static_cast<std::size_t>(i)]) StopCoroutine(newMarkRoutines_[static_cast<std::size_t>(i)]);
        const auto s = static_cast<std::size_t>(i);
        if (engine::GameObject* slot = QuestObj[s].get()) {
            slot->SetActive(false);
            // HideForLevel or a new build may follow at once, so the slot goes back to its resting
            // place even if its slide was cut short.
            slot->transform().rectData().anchoredPosition = kSlotPositions[s];
        }
        SetActive(CompleteQuestObj[s], false);
        SetActive(QuestRewardAni[s], false);
        SetActive(NewObj[s], false);
        SetActive(RewardvedioObj[s], false);
        SetActive(GoButtonObj[s], false);
        SetActive(ClaimButtonObj[s], false);
        SetActive(CancelObject[s], false);
        SetActive(CancelRewardObject[s], false);
        SetActive(BonusTagObject[s], false);
        SetGauge(QuestSlider[s], 0.f);
    }
    SetActive(Complete3QuestGaugeAnimation, false);
    SetActive(Complete3QuestClaimAnimation, false);
    SetActive(TutorialObj, false);
    StopFinger();
    SetActive(CommingSoonObj, false);
    // -1 means no hint is up; GoButton uses this index to choose which tutorial event to send.
    questTutorialIdx = -1;
}

void QuestPopup::InitPopup() {
    // Each build starts from hidden views, so the code below mainly has to switch on what the new
    // state needs.
    ResetViews();
    NetworkManager* network = Net();
    const QuestBasicInfo_Json* board = network ? network->questBasicInfo() : nullptr;
    if (board)
        SetText(CommingSoonText,
                board->quest_status_message.empty() ? std::string(kComingSoon) : board->quest_status_message);
    RefreshLobbyMark();

    const std::vector<QuestInfo_Json>* quests = Quests();
    // Cleared once per rebuild, so several slots offering a cancel by ad count as one impression
    // between them.
    cancelImpressionSent_ = false;
    // A null list means no quest data arrived and is reported; an empty list is a normal state, in
    // which the player has no quest at the moment.
    if (!quests) {
        SetActive(CommingSoonObj, true);
        NetworkManager::SendNetworkLog("999999999_didnt have quest info", "0");
    } else if (!quests->empty()) {
        SetActive(CommingSoonObj, false);
        const int shown = std::min(static_cast<int>(quests->size()), kSlots);
        // Slot i shows entry i of the list. The buttons depend on this, since they pass the slot
        // number back to QuestAt.
        for (int i = 0; i < shown; ++i) BuildSlot(i, (*quests)[static_cast<std::size_t>(i)], shown);
        // Only the first free slot shows the waiting view: with two quests that is index 2, with
        // one quest it is index 1 and index 2 stays blank. With no quests, the branches below
        // decide about index 0.
        if (shown == 2) SetActive(CompleteQuestObj[2], true);
        if (shown == 1) SetActive(CompleteQuestObj[1], true);
    } else if (!board) {
        SetActive(CommingSoonObj, true);
    } else if (board->ad_available_cnt >= 1 && AdUnlocked(ADType::R_QUEST_ADD_1, levelReached()) && AdLoaded()) {
        // The video for a new quest needs three things together: at least one use left, the unlock
        // level reached and an ad loaded. If one is missing, the first slot shows the waiting view
        // instead.
        SetActive(RewardvedioObj[0], true);
        Statistics(ADType::R_QUEST_ADD_1, ADAction::IMPRESSION, levelReached());
    } else {
        SetActive(CompleteQuestObj[0], true);
    }

    if (const QuestExtraInfo_Json* extra = network ? network->questExtraInfo() : nullptr) {
        // Without the extra record this block is skipped and the steps keep their last look, since
        // ResetViews does not touch them.
        for (int i = 0; i < kSlots; ++i)
            SetActive(CompletGuageObj[static_cast<std::size_t>(i)], QuestRules::ExtraStepLit(extra, i));
        // A rebuild can itself start the claim of the extra box: no tap is needed once the record
        // says it is claimable.
        if (QuestRules::ExtraBoxClaimable(extra))
            ExtraClaimButton();
        else
            SetActive(Complete3QuestButtonObj, false);
    }

    // Comes last on purpose, because it hides slots that the code above has just switched on.
    if (!QuestRules::IsBoardOpen(levelReached())) HideForLevel();
}

void QuestPopup::BuildSlot(int slot, const QuestInfo_Json& quest, int count) {
    const auto s = static_cast<std::size_t>(slot);
    // Taken once, so the hint checks and the impression count in this build use the same level.
    const int level = levelReached();
    SetActive(QuestObj[s], true);
    SetText(QuestDescriptionText[s], QuestRules::Text(quest), true);
    SetText(GuageInfoText[s], QuestRules::ProgressText(quest), true);
    ImageManager* images = ImageManager::Instance();
    if (engine::Image* icon = QuestInfoImage[s].get())
        icon->sprite = images ? QuestRules::GoalIcon(*images, quest.q_goal) : std::string();

    // Progress rules out the new mark even for a quest not shown before; only an untouched quest
    // goes on to the IsNew check.
    if (quest.process_value != 0) {
        SetActive(NewObj[s], false);
    } else if (QuestRules::IsNew(quest)) {
        // Decided before MarkShown runs, while the quest still counts as new.
        const bool startHint = QuestRules::ShowsStartHint(quest, level);
        QuestRules::MarkShown(quest);
        if (engine::GameObject* root = QuestObj[s].get()) {
            engine::Vector2& at = root->transform().rectData().anchoredPosition;
            // Starts off to the left at the slot's own height, so the tween has to move x only.
            at = {kSlideInX, kSlotPositions[s].y};
            const engine::Ref<QuestPopup> self(this);
            // The slot slides in from the left in anchored units (x -1000 to 27).
            slideTweens_[s] = engine::tween::DOAnchorPosX(root->transform(), kSlotPositions[s].x, kSlideSeconds)
                                  .OnComplete([self, startHint] {
                                      // The popup may be gone by the time the slide ends, so the
                                      // reference is checked again here.
                                      QuestPopup* popup = self.get();
                                      if (!popup || !startHint) return;
                                      if (engine::Prefs::GetInt(kTutoStartKey) == 1) return;
                                      // Stored before the hint starts, so a later new quest finds
                                      // 1 and doesn't bring the hint back.
                                      engine::Prefs::SetInt(kTutoStartKey, 1);
                                      popup->SetQuestTutorial(2);
                                  });
        }
        // The handle is kept so ResetViews can stop the delayed mark if the board is rebuilt
        // first.
        newMarkRoutines_[s] = StartCoroutine(ShowNewMarkLater(slot));
    } else {
        SetActive(NewObj[s], false);
    }

    const bool complete = QuestRules::IsComplete(quest);
    if (complete) {
        // Claim and go buttons share one place in the slot, and these branches switch on just one
        // of them. Both lead to GoButton, and one shared label carries the text.
        SetActive(ClaimButtonObj[s], true);
        SetText(QuestButtonText[s], LocaleText(QuestRules::kClaimTextKey), true);
        if (QuestRules::ShowsClaimHint(quest, level, G::isClearLevel)) {
            SetQuestTutorial(0);
            isTutorial = true;
        }
    } else {
        SetActive(GoButtonObj[s], true);
        SetText(QuestButtonText[s], LocaleText(strID_Button_Go), true);
        NetworkManager* network = Net();
        if (QuestRules::CanCancel(quest, network ? network->questBasicInfo() : nullptr)) {
            const UserInfo_Jons* user = User();
            // A player without a record counts as having paid 0 times. The answer picks one of two
            // cancel buttons in the same place: one plays a video first, the other cancels at
            // once.
            if (QuestRules::CancelCostsAd(user ? user->pay_count : 0, AdLoaded())) {
                SetActive(CancelRewardObject[s], true);
                // Counts the offer, not the buttons: the first slot with a cancel by ad sends the
                // impression and the others stay silent until the next rebuild.
                if (!cancelImpressionSent_) {
                    cancelImpressionSent_ = true;
                    Statistics(ADType::R_QUEST_SKIP, ADAction::IMPRESSION, level);
                }
            } else {
                SetActive(CancelObject[s], true);
            }
        }
    }

    const float value = QuestRules::GaugeValue(quest);
    if (!isShowGaugeAni) {
        // The gauge was set to 0 by ResetViews and stays there until the routine starts filling
        // it, so the player sees the whole movement.
        gaugeRoutines_[s] = StartCoroutine(GaugeRoutine(slot, value));
        // Only the first build after opening animates; the last slot built ends it.
        if (slot == count - 1) isShowGaugeAni = true;
    } else {
        // On a later build the gauge jumps to its value. A full one gets its effect and sound at
        // once, instead of at the end of GaugeRoutine.
        SetGauge(QuestSlider[s], value);
        if (value >= 1.f) {
            SetActive(QuestRewardAni[s], true);
            AudioManager::PlayEffect(SoundCommon::QUEST_CLAIM_BAR, false);
        }
    }

    if (engine::Image* reward = RewardInfoImage[s].get())
        reward->sprite = images ? QuestRules::RewardIcon(*images, quest.q_reward_1) : std::string();
    // Shows the base reward only; the medal bonus has a tag and text of its own below.
    SetText(RewardInfoText[s], std::to_string(quest.q_reward_1_num));
    const LifeManager* lives = LifeManager::Instance();
    // With no life manager the buff counts as 0. Tag and text are both set on each build, so a
    // bonus that has ended doesn't linger.
    const QuestRules::MedalBonus bonus = QuestRules::MedalBonusOf(quest, lives ? lives->isMedalBuff : 0);
    SetActive(BonusTagObject[s], bonus.shown);
    SetText(RewardInfoBuffText[s], bonus.text);
}

// Undoes the slot views after a normal build and leaves the coming-soon panel. The waiting and
// video views need hiding by name because they stand beside the slot root, not under it.
void QuestPopup::HideForLevel() {
    for (std::size_t s = 0; s < kSlots; ++s) {
        // A new quest may have begun to slide in during this same build; it must stop before the
        // position is restored.
        slideTweens_[s].Kill();
        if (engine::GameObject* slot = QuestObj[s].get()) {
            slot->SetActive(false);
            slot->transform().rectData().anchoredPosition = kSlotPositions[s];
        }
        SetActive(CompleteQuestObj[s], false);
        SetActive(RewardvedioObj[s], false);
        SetActive(QuestRewardAni[s], false);
    }
    SetActive(Complete3QuestGaugeAnimation, false);
    SetActive(Complete3QuestClaimAnimation, false);
    SetActive(CommingSoonObj, true);
}

engine::Routine QuestPopup::ShowNewMarkLater(int slot) {
    co_await engine::WaitForSeconds(kNewMarkDelay);
    SetActive(NewObj[static_cast<std::size_t>(slot)], true);
}

// Timeline from the build: 0.8 s of waiting, 1 s of filling, then 1 s more. A full gauge thus gets
// its effect and sound after about 2.8 s, and a partly filled one ends without them.
engine::Routine QuestPopup::GaugeRoutine(int slot, float value) {
    const auto s = static_cast<std::size_t>(slot);
    co_await engine::WaitForSeconds(kGaugeWait);
    if (engine::Image* gauge = QuestSlider[s].get()) {
        // Starts from empty again, so the tween covers the full distance to the value.
        gauge->fillAmount = 0.f;
        gaugeTweens_[s] = engine::tween::DOFillAmount(gauge, value, kGaugeSeconds);
    }
    co_await engine::WaitForSeconds(kGaugeSeconds);
    // The tween's last frame may still be due; the gauge ends at its value either way.
    SetGauge(QuestSlider[s], value);
    co_await engine::WaitForSeconds(kGaugeSeconds);
    if (value >= 1.f) {
        SetActive(QuestRewardAni[s], true);
        AudioManager::PlayEffect(SoundCommon::QUEST_CLAIM_BAR, false);
    }
}

void QuestPopup::Update() {
    // Skips the work while the popup's visible part is off, since this runs each frame.
    if (!Switch || !Switch->activeSelf()) return;
    NetworkManager* network = Net();
    const QuestBasicInfo_Json* board = network ? network->questBasicInfo() : nullptr;
    if (!board) return;
    const std::string remain = GameUtils::MakeHourTimeString(static_cast<int>(board->newQuestRemainTime));
    // There is one remaining time for the whole board, so the slots get the same text, whether or
    // not their waiting or video view is showing.
    for (std::size_t s = 0; s < kSlots; ++s) {
        SetText(RemainTimeText[s], remain);
        SetText(RewardvedioTimeText[s], remain);
    }
}

// ---- the action button ----

bool QuestPopup::DoubleOfferOpen(const QuestInfo_Json& quest) const {
    const UserGameDataContainer* data = GameDataManager::GameData();
    // The regular offer needs a double left, the placement's unlock level and a loaded ad.
    // QeustMoreRewardPopup sets the count to 0 after a rewarded video, which closes this path.
    if (data && data->ad_honor_double_available_cnt > 0 && AdUnlocked(ADType::R_QUEST_REWARD_MULTIPLE, levelReached()) &&
        AdLoaded())
        return true;
    const Version_PL* version = Version_PL::Instance();
    // The cheat works only in a development version and skips the count and level checks, but it
    // still needs a loaded ad because the offer plays one.
    if (version && version->isDevVersion && G::bCheatQuestRewardX2) {
        if (AdLoaded()) return true;
        engine::Debug::Log("[CHEAT] QuestPopup  - Ad is not loaded");
    }
    static_cast<void>(quest);
    return false;
}

void QuestPopup::GoButton(int idx) {
    if (isTween) return;
    // Locks the board against a second tap. The claim path keeps the lock while the request runs;
    // the paths that close the board or open the offer release it first.
    isTween = true;
    if (questTutorialIdx == 1) InitialLaunchFunnelManager::SendAppEvent("20-0. Level 17 : Tutorial_Quest_End");
    if (questTutorialIdx == 2) InitialLaunchFunnelManager::SendAppEvent("10-0. Level 7 : Tutorial_Quest_Start");

    const QuestInfo_Json* quest = QuestAt(idx);
    // The quest's state decides between claiming and playing, not which button was tapped, since
    // both buttons call this method.
    if (quest && QuestRules::IsComplete(*quest)) {
        if (NetworkManager::IsOffLine()) {
            // Released first, because Close returns at once while isTween is set. The claim is not
            // sent; the connection popup is requested instead.
            isTween = false;
            Close();
            D::Add(D::POPUP_CONNECTION);
            return;
        }
        isCoinReward = quest->q_reward_1 == QuestRules::kRewardCoin;
        if (!isCoinReward) {
            // Coin rewards never reach this check, so only the other kinds can be offered doubled.
            if (DoubleOfferOpen(*quest)) {
                isTween = false;
                // Remembered for GetMedal, which receives only the doubling choice and relies on
                // this index to find the quest.
                currentIdx = idx;
                if (QeustMoreRewardPopup* offer = QeustMoreRewardPopup::Instance()) offer->ShowPopup(*quest);
                return;
            }
            // 3 is set for a reward other than coins; closing the board or a failed command sets
            // it back to 4.
            SetTopUIDepth(3);
        }
        SetActive(TutorialObj, false);
        currentIdx = idx;
        // isTween is still true here, so the board can't be closed or tapped while the claim is on
        // its way.
        SendClaim(false);
        return;
    }
    // A new-level quest without progress goes straight to the player's current level and skips the
    // search. This applies above level 15, so level 16 is the first.
    if (quest && quest->q_goal == QuestRules::kGoalNewLevel && levelReached() > 15 && quest->process_value == 0) {
        isTween = false;
        // The cap matters for a player past the last level: level 201 with a maximum of 200 opens
        // 200.
        G::NowPlayLevel = std::min(G::GameMaxLevel, levelReached());
        G::isChampLeagueLevel = false;
        D::Add(D::POPUP_LEVELINFO);
        Close1();
        return;
    }
    isTween = false;
    // The board starts to close before the search, and the quest is looked up again by the same
    // index. With no quest in the slot, the board closes and no level is opened.
    Close1();
    FindGoalLevel(idx);
}

// Entry for a claim that went through the double offer. It repeats the depth change and the hint
// removal that GoButton skipped when it returned early, and needs currentIdx from that call.
void QuestPopup::GetMedal(bool isDouble) {
    SetTopUIDepth(3);
    SetActive(TutorialObj, false);
    SendClaim(isDouble);
}

void QuestPopup::SendClaim(bool isDouble) {
    const QuestInfo_Json* quest = QuestAt(currentIdx);
    NetworkManager* network = Net();
    // Releases the lock that GoButton took; otherwise the board would stay stuck with neither a
    // request nor a popup to end it.
    if (!quest || !network) {
        engine::Debug::LogWarning(engine::Format("[QuestPopup] no quest in slot {0} to claim", currentIdx));
        isTween = false;
        return;
    }
    // Balances as they stand before the claim, read now because the reply may change the user
    // record.
    if (const UserInfo_Jons* user = network->userInfo()) {
        honorPoint = user->league_honor_point;
        coinPoint = user->coin;
    }
    const QuestInfo_Json claimed = *quest; // the reply replaces the list
    // The reply can come after the popup is gone, so the callback holds a reference it can test
    // rather than a bare pointer.
    const engine::Ref<QuestPopup> self(this);
    network->ClaimQuestForNetwork(
        claimed.qid,
        [self] {
            if (QuestPopup* popup = self.get()) popup->showClaimAnimation();
        },
        isDouble, FailureCallback());
    // Uses the copy, because the list entry may already have been replaced during the call above.
    // The event does not wait for the reply.
    QuestInfoEvent(claimed, true, false);
}

std::function<void()> QuestPopup::FailureCallback() {
    // One handler serves claims, cancels and the quest added by ad, so a failure ends the same way
    // for each of them.
    return [self = engine::Ref<QuestPopup>(this)] {
        if (QuestPopup* popup = self.get()) popup->OnQuestCommandFailed();
    };
}

void QuestPopup::OnQuestCommandFailed() {
    engine::Debug::LogWarning("[QuestPopup] a quest command failed; the board closes");
    // The failed claim may still hold the lock, and Close would refuse to run with it.
    isTween = false;
    SetTopUIDepth(4);
    Close();
    D::Add(D::POPUP_CONNECTION);
}

// ---- the level search ----

void QuestPopup::GotoNowLevel() {
    const UserInfo_Jons* user = User();
    const int level = user ? user->game_level : 0;
    // Past the last level the user's level points one too far, so the one before it is opened: 301
    // becomes 300.
    G::NowPlayLevel = GameUtils::IsUserReachedMaxLevel() ? level - 1 : level;
    G::isChampLeagueLevel = false;
    D::Add(D::POPUP_LEVELINFO);
}

bool QuestPopup::CheckGoal(int goalKind, int level) {
    NetworkManager* network = Net();
    const std::vector<GameInfo_Json>* levels = network ? network->levelInfoList() : nullptr;
    // Levels count from 1 and records from 0: level 1 reads entry 0, and with 300 records level
    // 300 is the last accepted.
    if (!levels || level < 1 || static_cast<std::size_t>(level) > levels->size()) return false;
    const GameInfo_Json& record = (*levels)[static_cast<std::size_t>(level - 1)];
    switch (goalKind) {
    case QuestRules::kGoalBallPool: return record.game_mode == 3;
    case 50: {
        const GameDataManager* data = GameDataManager::Instance();
        // Kind 50 looks for a level that already has three stars.
        return data && data->GetStarPoint(level) == 3;
    }
    case 32:
    // These two kinds match no level, so FindGoalLevel runs through its loop without opening
    // anything.
    case 33: return false;
    // For other kinds the first level tried is taken, which is the highest one the player can
    // open.
    default: return true; // the obstacle kinds and every kind any level can advance
    }
}

void QuestPopup::FindGoalLevel(int idx) {
    const QuestInfo_Json* quest = QuestAt(idx);
    if (!quest) return;
    const int kind = quest->q_goal;
    // The board's obstacles carry no numbers of these kinds to search for: the current level.
    if (kind == QuestRules::kGoalBunny || kind < 28 || IsObstacleKind(kind)) {
        GotoNowLevel();
        return;
    }
    // Searches downward, so the match nearest to the player's progress wins: from level 42 it
    // tries 42, 41, 40 and so on. If none fits, no level popup opens.
    for (int level = std::min(G::GameMaxLevel, levelReached()); level >= 1; --level) {
        if (!CheckGoal(kind, level)) continue;
        G::NowPlayLevel = level;
        // Records that the level was reached from a quest; other kinds leave the value as it was.
        if (kind == 50) G::crystalAccess = G::CrystalAccess::QUEST;
        G::isChampLeagueLevel = false;
        D::Add(D::POPUP_LEVELINFO);
        return;
    }
}

// ---- cancels and the new quest by ad ----

void QuestPopup::CancleQuestClick(int idx) {
    // The cancel buttons count from 1, so slot 0 arrives as 1 and is looked up at 0.
    const QuestInfo_Json* quest = QuestAt(idx - 1);
    NetworkManager* network = Net();
    if (!quest || !network) {
        engine::Debug::LogWarning(engine::Format("[QuestPopup] no quest in slot {0} to cancel", idx));
        return;
    }
    const engine::Ref<QuestPopup> self(this);
    network->CancelQuestForNetwork(
        quest->qid,
        [self] {
            if (QuestPopup* popup = self.get()) popup->ActionCancelQuest();
        },
        FailureCallback());
}

void QuestPopup::SubscribeAdResult() {
    AdManager* ads = AdManager::Instance();
    if (!ads) return;
    // Cancel and new-quest videos share this one subscription. Replacing the old one keeps a
    // result from being handled twice when a video is started again.
    adResultSubscription_.Dispose();
    adResultSubscription_ =
        ads->Subscribe<bool>(&AdManager::OnAdResult, this, [this](bool rewarded) { RewardVideoResult(rewarded); });
}

void QuestPopup::CancleQuestRewardAdClick(int idx) {
    AdManager* ads = AdManager::Instance();
    if (!ads || !ads->IsAdLoaded()) {
        // 0 means no cancel is waiting, so an index from an earlier attempt can't be used by a
        // later result.
        cacelIdx = 0;
        return;
    }
    // Tells RewardVideoResult that this video pays for a cancel. This, the subscription, the scene
    // label and the index must be set before ShowAd, as the result may come during it.
    isRewardAD = false;
    SubscribeAdResult();
    af_scene = "Quest Cancel";
    TrackAd("hv_ad_rv_initiated", af_scene);
    cacelIdx = idx;
    Statistics(ADType::R_QUEST_SKIP, ADAction::START, levelReached());
    if (const QuestInfo_Json* quest = QuestAt(idx - 1)) {
        if (FacebookManager* social = FacebookManager::Instance()) {
            social->SendAppEventQuestAdStarted(GameConstant::QuestADType::Quest_Cancel, quest->qid, quest->q_type,
                                               quest->q_goal);
            social->SendAppEventQuestCMReward("Quest Cancel Reward", quest->qid, quest->q_order);
        }
        AdLog(ADType::R_QUEST_SKIP, true, quest->qid, std::to_string(quest->q_type));
    }
    ads->ShowAd();
}

void QuestPopup::ShowADVideo() {
    AdManager* ads = AdManager::Instance();
    if (!ads || !ads->IsAdLoaded()) return;
    SubscribeAdResult();
    // Marks the video as one for a new quest, so the result asks the server for a quest instead of
    // cancelling one.
    isRewardAD = true;
    Statistics(ADType::R_QUEST_ADD_1, ADAction::START, levelReached());
    FacebookManager* social = FacebookManager::Instance();
    // There is no quest yet, so the event carries -1 for its id, type and goal;
    // CallBackNetworkAdView reports the real ones later.
    if (social) social->SendAppEventQuestAdStarted(GameConstant::QuestADType::Quest_Add, "-1", -1, -1);
    AdLog(ADType::R_QUEST_ADD_1, true, "", "");
    // The scene label is set before the video: a result may come while ShowAd runs.
    af_scene = "Quest Reward";
    ads->ShowAd();
    TrackAd("hv_ad_rv_initiated", "Quest Reward");
    if (social) social->SendAppEventQuestCMReward("Quest Reward", "-1", -1);
}

void QuestPopup::RewardVideoResult(bool rewarded) {
    // Dropped before anything else, so one video leads to one action and results of other popups'
    // videos don't arrive here.
    adResultSubscription_.Dispose();
    if (!rewarded) {
        // isRewardAD is read before it is cleared, to book the failure under the placement that
        // was playing. The board itself stays unchanged.
        Statistics(isRewardAD ? ADType::R_QUEST_ADD_1 : ADType::R_QUEST_SKIP, ADAction::FAILED, levelReached());
        isRewardAD = false;
        return;
    }
    TrackAd("hv_ad_rv_completed", af_scene);
    NetworkManager* network = Net();
    const std::vector<QuestInfo_Json>* quests = Quests();
    const engine::Ref<QuestPopup> self(this);
    if (!isRewardAD) {
        const int count = quests ? static_cast<int>(quests->size()) : 0;
        // The list may have changed during the video, so the slot is checked again: cacelIdx 3
        // with two quests left cancels nothing.
        if (cacelIdx < 1 || cacelIdx > count || !network) {
            engine::Debug::LogError("[PL_AD] Quest Cancel Failed!!");
            isRewardAD = false;
            return;
        }
        // Copied, as in SendClaim, so the logs and the request don't depend on the list staying in
        // place.
        const QuestInfo_Json quest = (*quests)[static_cast<std::size_t>(cacelIdx - 1)];
        if (FacebookManager* social = FacebookManager::Instance())
            social->SendAppEventQuestAdFinished(GameConstant::QuestADType::Quest_Cancel, quest.qid, quest.q_type,
                                                quest.q_goal);
        QuestInfoEvent(quest, false, true);
        AdLog(ADType::R_QUEST_SKIP, false, quest.qid, std::to_string(quest.q_type));
        network->CancelQuestForNetwork(
            quest.qid,
            [self] {
                if (QuestPopup* popup = self.get()) popup->ActionCancelQuest();
            },
            FailureCallback());
        // Used up, so a later result can't cancel the quest that has moved into this slot.
        cacelIdx = 0;
    } else if (network) {
        // Ids held before the request; CallBackNetworkAdView compares the new list with them to
        // find the quest that was added.
        prevQuestIDs.clear();
        if (quests)
            for (const QuestInfo_Json& quest : *quests) prevQuestIDs.push_back(quest.qid);
        // Copied before the request, since a reply may replace the list before the event below is
        // sent. With an empty list there is no first quest and the event is left out.
        std::optional<std::pair<std::string, int>> first;
        if (quests && !quests->empty()) first.emplace(quests->front().qid, quests->front().q_order);
        network->AdViewAndCallNetwork(
            [self] {
                if (QuestPopup* popup = self.get()) popup->CallBackNetworkAdView();
            },
            FailureCallback());
        if (first)
            if (FacebookManager* social = FacebookManager::Instance())
                social->SendAppEventQuestCMReward("Quest Reward", first->first, first->second);
    }
    isRewardAD = false;
}

void QuestPopup::CallBackNetworkAdView() {
    FacebookManager* social = FacebookManager::Instance();
    if (const std::vector<QuestInfo_Json>* quests = Quests()) {
        // Takes the first quest whose id was not there before: with A and B noted and A, B, C in
        // the list, that is C. If nothing is new, only the two quest-specific logs are skipped and
        // the board is still rebuilt.
        const auto added = std::find_if(quests->begin(), quests->end(), [this](const QuestInfo_Json& q) {
            return std::find(prevQuestIDs.begin(), prevQuestIDs.end(), q.qid) == prevQuestIDs.end();
        });
        if (added != quests->end()) {
            if (social)
                social->SendAppEventQuestAdFinished(GameConstant::QuestADType::Quest_Add, added->qid, added->q_type,
                                                    added->q_goal);
            AdLog(ADType::R_QUEST_ADD_1, false, added->qid, std::to_string(added->q_type));
        }
    }
    if (social) social->SendAppEventADRewardComplete("Quest Info Popup", "Quest", 1, "");
    InitPopup();
}

void QuestPopup::ActionCancelQuest() { InitPopup(); }

// ---- hints ----

void QuestPopup::SetQuestTutorial(int idx) {
    // Stored for GoButton, which sends the matching tutorial event when the player taps a slot.
    // ResetViews puts it back to -1.
    questTutorialIdx = idx;
    SetActive(TutorialObj, true);
    std::string_view key;
    std::string_view speaker;
    switch (idx) {
    case 2: key = "Tutorial_Description_Catch_Bunny_Mirel_Telling_2_level7"; speaker = strID_Mirel; break;
    case 0: key = "Tutorial_Description_Catch_Bunny_Bunny_Telling_2_level17"; speaker = strID_Bunny; break;
    case 1: key = "Tutorial_Description_Catch_Bunny_Bunny_Telling_3_level17"; speaker = strID_Bunny; break;
    // An index without a case leaves the key empty, so the bubble appears with the texts it had
    // before.
    default: break;
    }
    if (!key.empty()) {
        SetText(TutorialText, LocaleText(key), true);
        SetText(tutoText, LocaleText(speaker), true);
    }
    SetActive(tutoImages[1], true);
    SetActive(tutoImages[0], false);
    StartFinger();
}

void QuestPopup::StartFinger() {
    engine::GameObject* finger = FingerObject.get();
    if (!finger) return;
    // A second hint restarts the movement; without the kill, two tweens would pull the finger at
    // once.
    fingerTween_.Kill();
    finger->SetActive(true);
    finger->transform().rectData().anchoredPosition = kFingerStart;
    // -1 repeats without end, back and forth, so the tween stops only when it is killed, as in
    // StopFinger.
    fingerTween_ = engine::tween::DOAnchorPosY(finger->transform(), kFingerLowY, kFingerSeconds)
                       .SetLoops(-1, engine::LoopType::Yoyo);
}

void QuestPopup::StopFinger() {
    fingerTween_.Kill();
    SetActive(FingerObject, false);
}

// ---- closing ----

void QuestPopup::Close() {
    if (isTween) return;
    // The board also stays open while the stage manager reports a picture in motion.
    if (const StageManager* stages = StageManager::Existing(); stages && stages->isPicMove) return;
    if (!IsOpen()) return;
    SetActive(TutorialObj, false);
    // When closing can't begin, the method stops here, so the finger keeps moving and no level
    // popup is requested.
    if (!BeginClose(&QuestPopup::TweenCompClose)) return;
    StopFinger();
    // After a reward the player goes on to the current level, unless there is no further one to
    // play.
    if (isAfterGotReward && !GameUtils::IsUserReachedMaxLevel()) {
        G::NowPlayLevel = levelReached();
        G::isChampLeagueLevel = false;
        D::Add(D::POPUP_LEVELINFO);
    }
}

// Used when the board closes in favour of a level. Unlike Close, it requests no level popup
// itself, since GoButton or FindGoalLevel picks the level, and it resets the depth before the
// animation.
void QuestPopup::Close1() {
    if (isTween) return;
    if (const StageManager* stages = StageManager::Existing(); stages && stages->isPicMove) return;
    if (!IsOpen()) return;
    SetTopUIDepth(4);
    isTutorial = false;
    SetActive(TutorialObj, false);
    if (!BeginClose(&QuestPopup::TweenCompClose)) return;
    StopFinger();
}

// Both ways of closing end here, so the depth is back at 4 after Close too, which doesn't set it
// itself.
void QuestPopup::TweenCompClose() {
    UnsubscribeSounds();
    SetTopUIDepth(4);
    FinishClose();
    HideBlockerWhenQueueEmpty(PopupBlocker::Lobby);
}

// ---- the animations' sounds ----

void QuestPopup::SubscribeSounds() {
    AnimEvtHandler* relay = animEvt.get();
    // The flag keeps a repeated opening from adding a second handler, which would play each
    // animation sound twice.
    if (!relay || soundSubscribed_) return;
    soundSubscription_ = relay->OnPlaySoundEvent.Add([](const std::string& id) { AudioManager::PlayEffect(id, false); });
    soundSubscribed_ = true;
}

void QuestPopup::UnsubscribeSounds() {
    if (!soundSubscribed_) return;
    // The relay may already be gone; the flag is cleared either way, so a later opening can
    // subscribe again.
    if (AnimEvtHandler* relay = animEvt.get()) relay->OnPlaySoundEvent.Remove(soundSubscription_);
    soundSubscribed_ = false;
}

void QuestPopup::OnDestroy() {
    UnsubscribeSounds();
    // This handler captures the popup as a bare pointer, unlike the network callbacks, so it must
    // be gone before the popup is.
    adResultSubscription_.Dispose();
    fingerTween_.Kill();
    for (engine::Tween& tween : slideTweens_) tween.Kill();
    for (engine::Tween& tween : gaugeTweens_) tween.Kill();
}

// ---- the template ----

namespace {

engine::GameObject* Sprite(engine::GameObject& parent, std::string name, std::string sprite, engine::Vector2 at,
                           engine::Vector2 size) {
    engine::GameObject* object = PopupLayout::Place(parent, std::move(name), at, size);
    auto* image = object->AddComponent<engine::Image>();
    image->sprite = std::move(sprite);
    // Artwork must not take taps meant for the buttons around it.
    image->raycastTarget = false;
    return object;
}

} // namespace

void QuestPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<QuestPopup>();
    // SubscribeSounds listens to this component while the board is open.
    popup->animEvt = root.AddComponent<AnimEvtHandler>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {680.f, 1080.f});
    engine::GameObject& body = *frame.MainBG;

    PopupLayout::AddLocaleText(body, "Title", "Popup_Title_Quest", {0.f, 485.f}, {460.f, 70.f}, 40);
    engine::Button* close = PopupLayout::AddButton(body, "CloseButton", "btn_close", {295.f, 490.f}, {80.f, 80.f},
                                                   *popup, &QuestPopup::Close);
    frame.tween->CloseButton = close->gameObject();

    // The extra box: three steps and the box, which claims itself once the third is lit.
    engine::GameObject* box = Sprite(body, "ExtraBox", "quest_area_bg", {0.f, 372.f}, {620.f, 110.f});
    for (int i = 0; i < kSlots; ++i) {
        // The steps are 120 apart, at x -215, -95 and 25 for the first three, which leaves room
        // for the box at 215.
        const float x = -215.f + 120.f * static_cast<float>(i);
        Sprite(*box, "StepBack" + std::to_string(i + 1), "quest_box_step_bg", {x, 0.f}, {110.f, 34.f});
        popup->CompletGuageObj[static_cast<std::size_t>(i)] =
            Sprite(*box, "Step" + std::to_string(i + 1), "quest_box_step", {x, 0.f}, {110.f, 34.f});
    }
    engine::Button* boxButton = PopupLayout::AddButton(*box, "Complete3QuestButton", "quest_box", {215.f, 0.f},
                                                       {100.f, 100.f}, *popup, &QuestPopup::ExtraClaimButton);
    popup->Complete3QuestButtonObj = boxButton->gameObject();
    popup->Complete3QuestGaugeAnimation = Sprite(*box, "Complete3QuestGaugeAnimation", "quest_box_gauge_fx",
                                                 {215.f, 0.f}, {120.f, 120.f});
    popup->Complete3QuestClaimAnimation = Sprite(*box, "Complete3QuestClaimAnimation", "quest_box_claim_fx",
                                                 {215.f, 0.f}, {140.f, 140.f});
    // An invisible 1 by 1 marker at the box; rewardPosTo below marks the matching point in the
    // reveal.
    popup->rewardPosFrom = PopupLayout::Place(*box, "RewardPosFrom", {215.f, 0.f}, {1.f, 1.f});

    for (int i = 0; i < kSlots; ++i) {
        const auto s = static_cast<std::size_t>(i);
        const std::string n = std::to_string(i);
        engine::GameObject* slot = Sprite(body, "QuestSlot" + n, "quest_slot_bg", kSlotPositions[s], {600.f, 215.f});
        // The slot roots sit right of centre by 27; the body is wide enough for that.
        popup->QuestObj[s] = slot;
        popup->QuestInfoImage[s] = Sprite(*slot, "GoalIcon", "", {-215.f, 25.f}, {110.f, 110.f})
                                       ->GetComponent<engine::Image>();
        popup->NewObj[s] = Sprite(*slot, "NewMark", "quest_new", {-262.f, 82.f}, {70.f, 40.f});
        PopupLayout::AddText(*popup->NewObj[s].get(), "Label", "NEW", {0.f, 0.f}, {70.f, 40.f}, 22);
        popup->QuestDescriptionText[s] = PopupLayout::AddText(*slot, "Description", "", {-20.f, 55.f},
                                                              {290.f, 90.f}, 26);
        engine::GameObject* gaugeBack = Sprite(*slot, "GaugeBack", "quest_gauge_bg", {-40.f, -35.f}, {300.f, 38.f});
        engine::GameObject* fill = Sprite(*gaugeBack, "Gauge", "quest_gauge", {0.f, 0.f}, {300.f, 38.f});
        PopupLayout::Stretch(*fill);
        auto* gauge = fill->GetComponent<engine::Image>();
        // The gauge is driven through fillAmount from 0 to 1, so it has to be a filled image and
        // start empty.
        gauge->filled = true;
        gauge->fillMethod = engine::Image::FillMethod::Horizontal;
        gauge->fillAmount = 0.f;
        popup->QuestSlider[s] = gauge;
        popup->QuestRewardAni[s] = Sprite(*gaugeBack, "GaugeFull", "quest_gauge_full_fx", {0.f, 0.f}, {320.f, 54.f});
        popup->GuageInfoText[s] = PopupLayout::AddText(*gaugeBack, "Progress", "", {0.f, 0.f}, {300.f, 38.f}, 26);

        popup->RewardInfoImage[s] = Sprite(*slot, "RewardIcon", "", {195.f, 52.f}, {64.f, 64.f})
                                        ->GetComponent<engine::Image>();
        popup->effectStartPos[s] = popup->RewardInfoImage[s]->gameObject();
        popup->RewardInfoText[s] = PopupLayout::AddText(*slot, "RewardAmount", "", {195.f, 5.f}, {120.f, 36.f}, 28);
        popup->BonusTagObject[s] = Sprite(*slot, "BonusTag", "quest_bonus_tag", {250.f, 52.f}, {60.f, 34.f});
        popup->RewardInfoBuffText[s] = PopupLayout::AddText(*slot, "RewardBonus", "", {255.f, 5.f}, {90.f, 36.f}, 24);

        // The slot number is captured by value, as i changes with the loop, and the popup through
        // a reference that is checked on the tap.
        engine::Button* go = PopupLayout::AddButton(*slot, "GoButton" + n, "btn_quest_go", {195.f, -60.f},
                                                    {160.f, 70.f}, [ref = engine::Ref<QuestPopup>(popup), i] {
                                                        if (QuestPopup* live = ref.get()) live->GoButton(i);
                                                    });
        popup->GoButtonObj[s] = go->gameObject();
        // Same place, size and handler as the go button; BuildSlot shows one or the other.
        engine::Button* claim = PopupLayout::AddButton(*slot, "ClaimButton" + n, "btn_quest_claim", {195.f, -60.f},
                                                       {160.f, 70.f}, [ref = engine::Ref<QuestPopup>(popup), i] {
                                                           if (QuestPopup* live = ref.get()) live->GoButton(i);
                                                       });
        popup->ClaimButtonObj[s] = claim->gameObject();
        popup->QuestButtonText[s] = PopupLayout::AddText(*slot, "ButtonLabel", "", {195.f, -60.f}, {150.f, 60.f}, 30);

        // Both cancel buttons pass i + 1, because their handlers count from 1, while GoButton
        // above takes i itself.
        engine::Button* cancel = PopupLayout::AddButton(*slot, "CancelButton" + n, "btn_quest_cancel",
                                                        {-262.f, -75.f}, {56.f, 56.f},
                                                        [ref = engine::Ref<QuestPopup>(popup), i] {
                                                            if (QuestPopup* live = ref.get()) live->CancleQuestClick(i + 1);
                                                        });
        popup->CancelObject[s] = cancel->gameObject();
        engine::Button* cancelAd = PopupLayout::AddButton(*slot, "CancelRewardButton" + n, "btn_quest_cancel_ad",
                                                          {-262.f, -75.f}, {56.f, 56.f},
                                                          [ref = engine::Ref<QuestPopup>(popup), i] {
                                                              if (QuestPopup* live = ref.get())
                                                                  live->CancleQuestRewardAdClick(i + 1);
                                                          });
        popup->CancelRewardObject[s] = cancelAd->gameObject();

        // The empty-slot views stand where the slot does, outside it: the slot root is hidden then.
        engine::GameObject* waiting =
            Sprite(body, "CompleteQuest" + n, "quest_slot_empty", kSlotPositions[s], {600.f, 215.f});
        PopupLayout::AddLocaleText(*waiting, "Text", "Popup_Description_Quest_Wait", {0.f, 35.f}, {540.f, 60.f}, 28);
        popup->RemainTimeText[s] = PopupLayout::AddText(*waiting, "RemainTime", "", {0.f, -35.f}, {300.f, 50.f}, 32);
        popup->CompleteQuestObj[s] = waiting;
        engine::GameObject* video =
            Sprite(body, "RewardVideo" + n, "quest_slot_video", kSlotPositions[s], {600.f, 215.f});
        PopupLayout::AddLocaleText(*video, "Text", "Popup_Description_Quest_Video", {-70.f, 35.f}, {400.f, 60.f}, 28);
        popup->RewardvedioTimeText[s] = PopupLayout::AddText(*video, "RemainTime", "", {-70.f, -35.f}, {300.f, 50.f}, 30);
        // Carries no slot number: the video asks for a new quest, not for one tied to a slot.
        PopupLayout::AddButton(*video, "QuestVideoButton" + n, "btn_quest_video", {195.f, -20.f}, {160.f, 80.f},
                               *popup, &QuestPopup::ShowADVideo);
        popup->RewardvedioObj[s] = video;
    }

    engine::GameObject* soon = Sprite(body, "CommingSoon", "quest_slot_empty", {27.f, -20.f}, {600.f, 400.f});
    popup->CommingSoonText = PopupLayout::AddText(*soon, "Text", std::string(kComingSoon), {0.f, 0.f}, {540.f, 120.f}, 40);
    popup->CommingSoonObj = soon;

    // The extra box's reveal and its collect button.
    engine::GameObject* reveal = Sprite(body, "ExtraRewardAni_A", "quest_box_reveal_bg", {0.f, 0.f}, {520.f, 460.f});
    popup->Complete3QuestRewardImage = Sprite(*reveal, "RewardImage", "", {0.f, 60.f}, {160.f, 160.f})
                                           ->GetComponent<engine::Image>();
    popup->Complete3QuestRewardText = PopupLayout::AddText(*reveal, "RewardText", "", {0.f, -60.f}, {440.f, 60.f}, 34);
    popup->rewardPosTo = PopupLayout::Place(*reveal, "RewardPosTo", {0.f, 60.f}, {1.f, 1.f});
    engine::Button* collect = PopupLayout::AddButton(*reveal, "ExtraClaimButton", "btn_quest_claim", {0.f, -165.f},
                                                     {220.f, 80.f}, *popup, &QuestPopup::CloseExtraAni);
    PopupLayout::AddLocaleText(*collect->gameObject(), "Label", std::string(QuestRules::kClaimTextKey), {0.f, 0.f},
                               {200.f, 70.f});
    popup->ExtraCaimButtonObj = collect->gameObject();
    // Hidden from the start, as ResetViews does not switch the reveal off.
    reveal->SetActive(false);
    popup->ExtraRewardAni_A = reveal;

    // The hint: a speech bubble under the board and the finger over it.
    engine::GameObject* hint = Sprite(*frame.Switch, "Tutorial", "quest_tuto_bubble", {0.f, -650.f}, {660.f, 210.f});
    popup->tutoImages[0] = Sprite(*hint, "SpeakerMirel", "stm_mirel_1", {-250.f, 0.f}, {140.f, 140.f});
    popup->tutoImages[1] = Sprite(*hint, "SpeakerBunny", "quest_bunny", {-250.f, 0.f}, {140.f, 140.f});
    popup->tutoText = PopupLayout::AddText(*hint, "Speaker", "", {60.f, 70.f}, {420.f, 44.f}, 28);
    popup->TutorialText = PopupLayout::AddText(*hint, "Text", "", {60.f, -20.f}, {440.f, 120.f}, 26);
    popup->TutorialObj = hint;
    popup->FingerObject = Sprite(*frame.Switch, "Finger", "tuto_finger", kFingerStart, {90.f, 90.f});
    popup->FingerObject->SetActive(false);
    hint->SetActive(false);
}

// A board refreshed by the network manager reaches the views through the same full rebuild as an
// opening.
void QuestPopup::OnPopupAwake() { NetworkManager::OnQuestBoardRefreshed.Add(this, &QuestPopup::InitPopup); }
