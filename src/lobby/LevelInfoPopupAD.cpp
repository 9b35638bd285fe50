// The pre-level popup's advertised booster slot and its one-clear hat.
#include <algorithm>
#include <string>

#include "analytics/pipeline/AppEventManager.h"
#include "core/GameConstant.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/Version_PL.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/ui/ImageManager.h"
#include "economy/AdManager.h"
#include "economy/AdRewardPopup.h"
#include "engine/Debug.h"
#include "engine/StringFormat.h"
#include "engine/Tween.h"
#include "lobby/LevelInfoPopup.h"
#include "lobby/UILevelInfoAD.h"
#include "lobby/UILevelInfoBooster.h"
#include "server/NetworkManager.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;
using ADType = GameConstant::ADType;
using ADAct = GameConstant::ADActionType;

constexpr std::string_view kAdScene = "Level Start Popup";
const engine::Color kChosen{0.f, 1.f, 0.709f, 1.f};
// This is how long isShowAd turns away further taps after an ad is started. It is a plain timer
// and does not follow the length of the ad.
constexpr double kShowAdGuardSeconds = 2.0;

// Returns 0 when no booster is recorded for the level, so callers read 0 as "nothing won yet". It
// looks up with find because operator[] would insert an entry for each level that is merely asked
// about.
int FailedBoosterID(int level) {
    const auto found = G::dicFailedBoosterID.find(level);
    return found == G::dicFailedBoosterID.end() ? 0 : found->second;
}

void Statistics(ADAct action) {
    if (NetworkManager* network = NetworkManager::Instance())
        network->Statistics_WatchingAD(ADType::R_BOOSTER, action, G::NowPlayLevel);
}

void Track(std::string_view name) { LevelInfoPopup::TrackAdVideo(name, kAdScene); }

void Place(UILevelInfoBooster* slot, engine::Vector2 at, engine::Vector2 size) {
    if (!slot) return;
    if (engine::GameObject* pivot = slot->Pivot()) {
        engine::RectData& rect = pivot->transform().rectData();
        rect.anchoredPosition = at;
        rect.sizeDelta = size;
    }
}

void Show(const engine::Ref<engine::GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}

// The flag is only ever raised here. An object without an Animator is left alone.
void SetAnimatorFlag(const engine::Ref<engine::GameObject>& object, const std::string& flag) {
    if (!object) return;
    if (engine::Animator* animator = object->GetComponent<engine::Animator>()) animator->SetBool(flag, true);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// what both pre-level popups' ad boosters share

void LevelInfoPopup::TrackAdVideo(std::string_view name, std::string_view scene) {
    if (AppEventManager* events = AppEventManager::Instance()) {
        platform::TextParameters parameters;
        parameters.Set("hv_scene", std::string(scene));
        events->LogAdTrackerEvent(name, parameters, true, true);
    }
}

// The flags are only switched on, so a booster chosen earlier stays chosen, and an id outside 1 to
// 3 changes nothing.
void LevelInfoPopup::SetAdBoosterFlag(int id) {
    if (id == 3) G::useTNT = true;
    if (id == 2) G::useRocket = true;
    if (id == 1) G::useBoomerang = true;
}

// The scene's pictures, or stand-in names while the scene gave none.
std::string LevelInfoPopup::AdRewardBoxSprite() {
    const ImageManager* images = ImageManager::Instance();
    return images && !images->rewardBox.empty() ? images->rewardBox : std::string("ad_reward_box");
}

std::string LevelInfoPopup::AdRewardSprite(int id) {
    const ImageManager* images = ImageManager::Instance();
    // The sign is tested before the cast, because a negative id would turn into a huge unsigned
    // index. With two pictures loaded, id 1 gives the second one and id 2 falls through to
    // "ad_reward_2".
    if (images && id >= 0 && static_cast<std::size_t>(id) < images->adRewardImage.size())
        return images->adRewardImage[static_cast<std::size_t>(id)];
    return "ad_reward_" + std::to_string(id);
}

// ---------------------------------------------------------------------------------------------
// the advertised slot

bool LevelInfoPopup::IsAdBoosterOffered(int level) {
    // Only gathers the failure record and the player's remaining allowance; the rule itself is in
    // AdBoosterAllowed. Without game data there is no allowance to read, so nothing is offered.
    const UserGameDataContainer* data = GameDataManager::GameData();
    if (!data) return false;
    return AdBoosterAllowed({.unlockLevel = G::ad_failBoost_unlockLevel,
                             .lastFailedLevel = G::lastFailedLevel,
                             .lastFailedCount = G::lastFailedCount,
                             .allowance = data->ad_booster_available_cnt},
                            level);
}

bool LevelInfoPopup::AdBoosterAllowed(const AdBoosterRoad& road, int level) {
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    const AdManager* ads = AdManager::Instance();
    if (!user || !ads) return false;
    // All conditions must hold together. One payment ends the offer, and the failures must belong
    // to this very level. With continueFailRewardCount at 3, a third failure on the level
    // qualifies and a second does not. ad_failBoost_unlimit waives the allowance but none of the
    // other conditions.
    return user->pay_count <= 0 && !ads->IsAdBlocked() && user->game_level >= road.unlockLevel &&
           road.lastFailedLevel == level && road.lastFailedCount >= G::continueFailRewardCount &&
           (G::ad_failBoost_unlimit || road.allowance >= 1) && ads->IsAdLoaded();
}

void LevelInfoPopup::ChooseSlotLayout() {
    const int id = FailedBoosterID(G::NowPlayLevel);
    const Version_PL* version = Version_PL::Instance();
    const bool dev = version && version->isDevVersion;
    if (dev) {
        const AdManager* ads = AdManager::Instance();
        const UserGameDataContainer* data = GameDataManager::GameData();
        const LocalDataManager* local = LocalDataManager::Instance();
        engine::Debug::Log(engine::Format(
            "FailedCount : {0}, AdBlocked : {1}, NowPlayLevel : {2}, LastFailedLevel : {3}, RemainADCount : {4}, "
            "boosterID : {5}, SinceAgo : {6}",
            G::lastFailedCount, ads && ads->IsAdBlocked() ? "True" : "False", G::NowPlayLevel, G::lastFailedLevel,
            data ? data->ad_booster_available_cnt : 0, id, local ? local->GetRegSinceAgo() : 0));
    }
    // A recorded booster keeps the ad layout even when the offer no longer stands. That is the
    // usual case after a reward, since RewardVideoResult may have set the failure count to zero,
    // and the popup must still show what was won.
    if (id != 0 || IsAdBoosterOffered(nowLevel))
        SetADButtonFrame();
    else
        SetNoADButtonFrame();
    // A one-shot switch for dev builds. It runs after the normal choice so that it can override
    // the plain layout, and it is cleared at once so that the next opening follows the rules
    // again.
    if (dev && G::isShowItemRV) {
        G::isShowItemRV = false;
        SetADButtonFrame();
    }
}

void LevelInfoPopup::SetADButtonFrame() {
    // The slot has two faces. Without a booster it invites the player to watch an ad; with one it
    // shows that booster as already chosen and hides the ad button. The other three boosters are
    // then shrunk and moved to make room.
    isADFrame = true;
    UILevelInfo* view = uiLevelInfo.get();
    UILevelInfoAD* slot = view ? view->uiAD.get() : nullptr;
    if (slot) slot->SetActive(true);
    const int id = FailedBoosterID(G::NowPlayLevel);
    // Id 4 is handled like 0, so a level with 4 recorded still shows the button for watching an ad
    // and sets no booster flag.
    if (id == 0 || id == 4) {
        Statistics(ADAct::IMPRESSION);
        if (slot) {
            slot->SetActiveADButton(true);
            slot->SetActiveButton(true);
            // The listeners hold a Ref and ask it for the popup at the moment of the tap, instead
            // of relying on a raw pointer captured now.
            const engine::Ref<LevelInfoPopup> self(this);
            for (engine::Button* button : {slot->ButtonAD(), slot->ButtonADBottom()}) {
                if (!button) continue;
                // This method can run more than once on the same buttons, for instance through the
                // dev switch in ChooseSlotLayout. Without the removal, one tap would call the
                // handler once for each run.
                button->onClick.RemoveAllListeners();
                button->onClick.AddListener([self] {
                    if (LevelInfoPopup* live = self.get()) live->OnShowAdButtonClick();
                });
            }
            if (engine::Transform* bounce = slot->ADBtnTransform()) {
                // The earlier bounce is ended before the scale is reset, or two tweens would drive
                // the same transform. The button then waits 0.5 s almost invisible and grows for
                // 0.3 s, reaching full size after 0.8 s.
                adButtonBounce_.Kill();
                bounce->localScale = {0.001f, 0.001f, 0.001f};
                adButtonBounce_ =
                    engine::tween::DOScale(*bounce, 1.f, 0.3f).SetDelay(0.5f).SetEase(engine::Ease::OutBounce);
            }
            if (engine::GameObject* fx = slot->FxSelected()) fx->SetActive(false);
            slot->SetBGColor(engine::Color::white());
            if (engine::GameObject* check = slot->Checked()) check->SetActive(false);
            slot->SetBoosterIcon(AdRewardBoxSprite());
        }
    } else {
        if (slot) {
            slot->SetActiveADButton(false);
            slot->SetActiveButton(false);
            if (engine::GameObject* fx = slot->FxSelected()) fx->SetActive(true);
            slot->SetBGColor(kChosen);
            if (engine::GameObject* check = slot->Checked()) check->SetActive(true);
            slot->SetBoosterIcon(AdRewardSprite(id));
        }
        // Stands outside the slot check on purpose of effect: the booster is put to use for the
        // level even when there is no slot to draw it in.
        SetAdBoosterFlag(id);
    }
    if (!view) return;
    // Four slots share the row, so each is drawn at nine tenths: a default width of 200 becomes
    // 180. The other boosters sit about 133 apart here, against about 167 in the plain layout. The
    // ad slot is only resized, never moved.
    const engine::Vector2 size{0.9f * defaultButtonSize_x, 0.9f * defaultButtonSize_y};
    if (slot)
        if (engine::GameObject* pivot = slot->Pivot()) pivot->transform().rectData().sizeDelta = size;
    Place(view->uiBoosterMove3.get(), {-74.f, -72.f}, size);
    Place(view->uiBoosterTurtle.get(), {58.f, -72.f}, size);
    Place(view->uiBoosterUFO.get(), {192.f, -72.f}, size);
}

void LevelInfoPopup::SetNoADButtonFrame() {
    // Set before the view is checked, so the flag matches the chosen layout even when there is
    // nothing to draw.
    isADFrame = false;
    UILevelInfo* view = uiLevelInfo.get();
    if (!view) return;
    if (UILevelInfoAD* slot = view->uiAD.get()) slot->SetActive(false);
    const engine::Vector2 size{defaultButtonSize_x, defaultButtonSize_y};
    Place(view->uiBoosterMove3.get(), {-170.f, -72.f}, size);
    Place(view->uiBoosterTurtle.get(), {-2.9f, -72.f}, size);
    Place(view->uiBoosterUFO.get(), {163.f, -72.f}, size);
}

// The common gate for both ad buttons. A null result means the caller must stop; otherwise the
// result handler is subscribed and the caller still has to start the ad through PlayAdWithGuard. A
// blocked ad sends the player to the exhausted notice, while one that has not loaded yet simply
// makes the tap do nothing.
AdManager* LevelInfoPopup::BeginAdWatch(void (LevelInfoPopup::*onResult)(bool)) {
    if (isTween || isShowAd) return nullptr;
    AdManager* ads = AdManager::Instance();
    if (!ads) return nullptr;
    if (ads->IsAdBlocked()) {
        OnAdBlocked();
        return nullptr;
    }
    if (!ads->IsAdLoaded()) return nullptr;
    Track("hv_ad_rv_initiated");
    // Both ad buttons share this one subscription. Dropping the old one first means a result
    // reaches only the handler of the latest watch, so one ad cannot pay out twice.
    adResult_.Dispose();
    adResult_ = ads->Subscribe<bool>(&AdManager::OnAdResult, this,
                                     [this, onResult](bool success) { (this->*onResult)(success); });
    return ads;
}

void LevelInfoPopup::PlayAdWithGuard(AdManager& ads) {
    isShowAd = true;
    ads.ShowAd();
    // A timer left from an earlier ad is stopped first, so that it cannot clear isShowAd too early
    // for this one.
    showAdGuard_.Stop();
    showAdGuard_ = StartCoroutine(ShowAdGuard());
}

void LevelInfoPopup::OnShowAdButtonClick() {
    AdManager* ads = BeginAdWatch(&LevelInfoPopup::RewardVideoResult);
    if (!ads) return;
    // Counted only after BeginAdWatch has accepted, so refused taps do not appear as started ads.
    Statistics(ADAct::START);
    PlayAdWithGuard(*ads);
}

// Clears the flag on time alone, whatever the ad reports. It keeps a quick second tap from
// starting another ad and says nothing about whether the ad is still playing.
engine::Routine LevelInfoPopup::ShowAdGuard() {
    co_await engine::WaitForSeconds(kShowAdGuardSeconds);
    isShowAd = false;
}

// Queues this popup to come back behind `popupID`, and steps aside.
void LevelInfoPopup::StepAsideFor(int popupID) {
    // The order matters: the popup added last is shown first, so this one has to go in before the
    // notice it waits behind.
    D::Add(D::POPUP_LEVELINFO);
    D::Add(popupID);
    if (IsLobbyScene())
        CloseAfterAD();
    else
        Close2();
}

// On success the booster is granted locally first and reported to the server afterwards. The
// player moves on to the reward popup without waiting for the answer.
void LevelInfoPopup::RewardVideoResult(bool success) {
    adResult_.Dispose();
    if (!success) {
        Statistics(ADAct::FAILED);
        return;
    }
    Track("hv_ad_rv_completed");
    int rid = G::adRewardTableForContinueFail.GetRandomBooster();
    // With a limit in force, the count starts again from zero, so the next offer has to be earned
    // by new failures. The booster won now does not depend on it.
    if (!G::ad_failBoost_unlimit) G::lastFailedCount = 0;
    if (rid == -1) rid = 1; // an empty table grants the boomerang
    if (AdRewardPopup* reward = AdRewardPopup::Instance()) reward->reward = rid;
    // This record is what makes ChooseSlotLayout show the won booster when the popup comes back
    // for the same level.
    G::dicFailedBoosterID[G::NowPlayLevel] = rid;
    SetAdBoosterFlag(rid);
    if (NetworkManager* network = NetworkManager::Instance()) {
        const engine::Ref<LevelInfoPopup> self(this);
        // No success callback is passed because the popup steps aside right below anyway. A failed
        // report brings up the connection notice but takes nothing back: the record and the
        // booster flag stay.
        network->WatchingAdForBooster(rid, nullptr, [self] {
            if (LevelInfoPopup* live = self.get()) live->OnReportToServerFail();
        });
    }
    StepAsideFor(D::POPUP_AD_REWARD);
}

void LevelInfoPopup::OnAdBlocked() { StepAsideFor(D::POPUP_AD_EXHAUSTED); }

void LevelInfoPopup::OnReportToServerSuccess() { StepAsideFor(D::POPUP_AD_REWARD); }

// The popup has usually stepped aside for the reward already; it comes back behind the notice.
void LevelInfoPopup::OnReportToServerFail() { StepAsideFor(D::POPUP_CONNECTION); }

void LevelInfoPopup::AdLoadFailed(const std::string& /*message*/) {
    const AdManager* ads = AdManager::Instance();
    // A failed load matters only when ads are blocked; any other failure is passed over and the
    // popup stays open.
    if (ads && ads->IsAdBlocked()) OnAdBlocked();
}

void LevelInfoPopup::RegisterAdEvent() {
    AdManager* ads = AdManager::Instance();
    // Offline there is no subscription and isAdEventListened is not set, so UnregisterAdEvent then
    // has nothing to drop.
    if (!ads || NetworkManager::IsOffLine()) return;
    adLoadFailed_.Dispose();
    adLoadFailed_ = ads->Subscribe<std::string>(&AdManager::OnAdFailedToLoad, this,
                                                [this](const std::string& message) { AdLoadFailed(message); });
    isAdEventListened = true;
}

void LevelInfoPopup::UnregisterAdEvent() {
    if (isAdEventListened) adLoadFailed_.Dispose(); // the flag stays set
}

void LevelInfoPopup::OnShowAd3MoveButtonClick() {
    AdManager* ads = BeginAdWatch(&LevelInfoPopup::Reward3MoveVideoResult);
    if (!ads) return;
    if (NetworkManager* network = NetworkManager::Instance())
        network->Statistics_WatchingAD(ADType::R_MOVE_ADD_3_START, ADAct::START, G::NowPlayLevel);
    PlayAdWithGuard(*ads);
}

// Unlike the booster reward, this one leads straight into the level. isAd3MoveStart therefore has
// to be set before OnPlayClick, and there is no reward popup or server report in between.
void LevelInfoPopup::Reward3MoveVideoResult(bool success) {
    adResult_.Dispose();
    if (!success) {
        Statistics(ADAct::FAILED);
        return;
    }
    Track("hv_ad_rv_completed");
    if (!G::ad_failBoost_unlimit) G::lastFailedCount = 0;
    G::isAd3MoveStart = true;
    OnPlayClick();
}

// ---------------------------------------------------------------------------------------------
// the one-clear hat

std::string LevelInfoPopup::HatFlag(int step, bool rising) {
    // Steps above 3 share the third animation. Step 5 while rising gives "LevelInfoHat3", and step
    // 2 at rest gives "LevelInfoHat2_Idle".
    return "LevelInfoHat" + std::to_string(std::min(step, 3)) + (rising ? "" : "_Idle");
}

bool LevelInfoPopup::StartOneClearHat() {
    const OneClearBoosterInfo& streak = G::oneClearInfo;
    // In the lobby the current streak counts; in a level it is the step remembered from the
    // failure. A champion league level passes without any of the streak conditions.
    const bool stepped = IsLobbyScene() ? streak.step.Value() > 0 : streak.boosterFailedStep != 0;
    const bool applies = (streak.IsVaildLevel() && streak.IsAvailable() && stepped) || G::isChampLeagueLevel;
    if (!applies) return false;
    if (UILevelInfo* view = uiLevelInfo.get()) view->SetOneClearBooster();
    return true;
}

void LevelInfoPopup::InitOneClearBoosterAtInGame() {
    // Runs at most once per popup and only outside the lobby. Later calls would find the failed
    // step already used up and would hide the hat again.
    if (IsLobbyScene() || initInGameFinished) return;
    initInGameFinished = true;
    UILevelInfo* view = uiLevelInfo.get();
    if (view) view->SetActivePivotHat(false);
    OneClearBoosterInfo& streak = G::oneClearInfo;
    if (streak.boosterFailedStep == 0 || !view) return;
    view->StopPlayButtonAnim();
    view->SetActivePivotHat(true);
    // Must be read before SetActiveHatFX, which clears showHatFX.
    const bool rising = streak.showHatFX;
    view->SetActiveHatFX(streak.boosterFailedStep);
    if (rising) view->PlayHatSoundAfter(SoundCommon::ONE_CLEAR_HAT_OFF, hatOffSoundDelay);
    // SetActiveHatFX clears the step only on its in-game branch, so it is cleared here as well to
    // keep the fall from being shown twice.
    streak.boosterFailedStep = 0;
}

void UILevelInfo::SetOneClearBooster() {
    if (isChallengeMode) return;
    const OneClearBoosterInfo& streak = G::oneClearInfo;
    const bool available = streak.IsAvailable();
    SetActivePivotHat(available);
    if (!available) return;
    // A streak held at its maximum counts one step higher: step 2 with isStayMax gives 3. HatFlag
    // caps whatever goes beyond that.
    const int step = streak.step.Value() + (streak.isStayMax ? 1 : 0);
    StopPlayButtonAnim();
    if (streak.showHatFX) {
        SetActiveHatFX(step);
        PlayHatSoundAfter(SoundCommon::ONE_CLEAR_HAT_ON, hatSoundDelay);
        return;
    }
    SetActiveHatFX(step);
    if (streak.boosterFailedStep != 0) PlayHatSoundAfter(SoundCommon::ONE_CLEAR_HAT_OFF, hatSoundDelay);
}

void UILevelInfo::SetActiveHatFX(int step) {
    Show(goHatFX, true);
    Show(goHatFX2, true);
    OneClearBoosterInfo& streak = G::oneClearInfo;
    std::string flag;
    // After a failure in a level, the remembered step picks the animation and the argument is
    // ignored: a failed step of 2 gives "LevelFailHat2". The step is used up here, as showHatFX is
    // below, so a caller that needs either value must read it first.
    if (G::CURRENT_SCENE == G::INGAME_SCENE && streak.boosterFailedStep != 0) {
        flag = "LevelFailHat" + std::to_string(streak.boosterFailedStep);
        streak.boosterFailedStep = 0;
    } else {
        flag = LevelInfoPopup::HatFlag(step, streak.showHatFX);
    }
    SetAnimatorFlag(goHatFX, flag);
    SetAnimatorFlag(goHatFX2, flag);
    streak.showHatFX = false;
}

void UILevelInfo::PlayHatSoundAfter(std::string_view sound, float seconds) {
    // The popup's own timer: it dies with the popup, never with a scene object gone.
    StartCoroutine(HatSound(sound, seconds));
}

// The view is kept across the wait, so the text behind it must outlive the delay. Pass a lasting
// constant, not a temporary string.
engine::Routine UILevelInfo::HatSound(std::string_view sound, float seconds) {
    co_await engine::WaitForSeconds(seconds);
    AudioManager::PlayEffect(sound, false);
}
