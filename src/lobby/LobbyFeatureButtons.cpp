// The lobby's feature buttons: the quest lock, gacha, closet, event sale, fan page, cross
// promotion and the gift-card challenge. Most presses only queue a popup id; the lobby's pump
// shows it once the screen is free.
#include "lobby/Lobby.h"

#include <memory>
#include <string>
#include <utility>

#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/LocalDataManager.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/ui/ShortNote.h"
#include "economy/LifeManager.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Settings.h"
#include "engine/StringFormat.h"
#include "engine/UIControls.h"
#include "events/AwsChallengeRewardPopup.h"
#include "events/EventSaleManager.h"
#include "events/UIEventSaleBtn.h"
#include "lobby/LevelInfoPopup.h"
#include "lobby/StageManager.h"
#include "progression/BunnyQuestPopup.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

// Without a user record the level is 0, which is below the unlock levels and goals tested in this
// file, so those features stay locked.
int Level() {
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    return user ? user->game_level : 0;
}

// Writes only when the state differs, so repeated calls do not switch an object on or off again.
// It compares the object's own flag, not whether its parents are visible.
void Show(const engine::Ref<engine::GameObject>& object, bool active) {
    if (engine::GameObject* live = object.get(); live && live->activeSelf() != active) live->SetActive(active);
}

void SetInteractable(const engine::Ref<engine::GameObject>& object, bool interactable) {
    if (engine::GameObject* live = object.get())
        if (auto* button = live->GetComponent<engine::Button>()) button->interactable = interactable;
}

// Asks the first level popup found; with none in the scene there is nothing moving.
bool PreLevelPopupTweening() {
    const auto shown = engine::FindObjectsOfType<LevelInfoPopup>();
    return !shown.empty() && shown.front()->IsTweening();
}

} // namespace

// ---- quests ----

bool Lobby::IsQuestActive() const {
    // This flag opens the quest whatever the level.
    if (G::isShowBunnyQuest) return true;
    // After a clear the walk to the next level raises the level reached by one.
    const int level = Level();
    // At level 6 the quest is normally locked, but right after a clear 6 > 5 opens it, although
    // the record has not moved to 7 yet.
    return level > 6 || (G::isClearLevel && level > 5);
}

void Lobby::NoteUnlockLevel(int level) {
    const LocaleManager* locale = LocaleManager::Instance();
    if (!locale) return;
    ShortNote::Show(engine::Format(locale->GetStr("Lobby_Note_Unlocks_At_Level"), level));
}

// The button itself stays visible in both states. Locked, it cannot be pressed and shows the badge
// instead of its text.
void Lobby::SetQuestButton(bool isActive) {
    Show(questButton, true);
    SetInteractable(questButton, isActive);
    Show(questUnlockLVObject, !isActive);
    Show(questTextObject, isActive);
    // The badge needs no text when unlocked. questButtonAni is also left as it is: only the locked
    // look switches it off.
    if (isActive) return;
    // The badge names the option's level while the unlock itself follows the fixed levels above.
    if (LocaleManager* locale = LocaleManager::Instance()) {
        locale->UpdateFont(questUnlockText.get());
        if (engine::Text* label = questUnlockText.get())
            label->text = engine::Format(locale->GetStr("Popup_Title_Level_Info"), G::quest_min_level);
    }
    Show(questButtonAni, false);
}

// ---- gacha and closet ----

void Lobby::ClickGachButton() {
    // The tutorial's own press takes this path and leaves isFirstSessionShowGachaPopup alone; only
    // an ordinary press clears it.
    if (D::POPUP_STATE() == D::POPUP_GACHA_TUTORIAL) {
        // Over its tutorial the gacha popup goes to the front of the queue: it shows next frame.
        D::POPUP_STATE(0);
        D::AddFirst(D::POPUP_GACHA);
        return;
    }
    G::isFirstSessionShowGachaPopup = false;
    D::Add(D::POPUP_GACHA);
}

void Lobby::ClickCostumeButton() { D::Add(D::POPUP_COSTUME); }

// ---- event sale ----

void Lobby::OnEventSaleRemainTimeChange(int secondsLeft) {
    UIEventSaleBtn* button = uiSaleBtn.get();
    if (!button) return;
    // At 0 the countdown stops for good: the button goes at once rather than showing 00:00:00.
    if (secondsLeft <= 0) {
        button->SetActive(false);
        return;
    }
    button->SetRemainTime(GameUtils::SecToDHMS(secondsLeft));
}

void Lobby::OnClickEventSaleButton() {
    const EventSaleManager* sale = EventSaleManager::Instance();
    // The sale can end while its button is still on screen, so it is tested again at the press.
    if (!sale || !sale->IsEventOn()) return;
    // Records that the popup was asked for from the lobby's icon, before it is queued.
    G::specialPkgWhere = G::eSpecialPkgWhere::LOBBY_ICON;
    D::Add(D::POPUP_EVENT_SALE);
}

// ---- fan page ----

std::string Lobby::FanPageUrl() {
    // Only a secure web address is ever handed to the browser.
    std::string url = engine::Settings::Get(kFanPageUrlSetting);
    // No address at all is a normal case and passes silently; only an address with another
    // beginning is logged.
    if (url.empty()) return {};
    if (url.rfind("https://", 0) != 0) {
        engine::Debug::LogWarning("[Lobby] the fan page's address is not https: the fan-page button stays hidden");
        return {};
    }
    return url;
}

// The press is counted and remembered and the button hidden before the address is looked at, so
// those steps do not depend on there being a page to open.
void Lobby::OnClickFanPageButton() {
    if (FacebookManager* social = FacebookManager::Instance()) social->FanPageAppEvent("1. Like Button Click");
    if (LocalDataManager* local = LocalDataManager::Instance()) local->SetFanPageClickInfo();
    Show(fanPageButton, false);
    const std::string url = FanPageUrl();
    if (url.empty()) return;
    engine::Application::OpenURL(url);
}

// ---- cross promotion ----

void Lobby::ClickCrossPromotion() {
    const StageManager* stages = StageManager::Existing();
    // A press during any of these movements, or under another popup, is dropped and not kept for
    // later.
    if (stages && stages->isPicMove) return;
    if (PreLevelPopupTweening() || BunnyQuestPopup::IsBusy()) return;
    if (D::IsDisplayed()) return;
    D::Add(D::POPUP_CROSSPROMOTION);
}

// ---- gift-card challenge ----

void Lobby::AwsChallengeOnStart() {
    Show(challengeButton, false);
    // On a repeated start the earlier subscriptions must go first; otherwise they would also fire
    // and set up the button and its countdown a second time.
    for (engine::Subscription& subscription : challengeSubscriptions_) subscription.Dispose();
    challengeSubscriptions_.clear();
    // Both records must have come from the server once, in whichever order.
    auto seen = std::make_shared<int>(0);
    engine::Ref<Lobby> self(this);
    // Both subscriptions get a copy of this handler, and the counter is shared between the copies.
    // A plain captured number would be counted separately in each and would never reach 2.
    const auto onFirstTrue = [self, seen](const bool&) {
        if (++*seen < 2) return;
        Lobby* live = self.get();
        if (!live) return;
        if (LifeManager* lives = LifeManager::Instance()) lives->initAWSChallenge = true;
        live->SetupShowChallengePopup();
        live->SetupChallengeButton();
    };
    const auto isTrue = [](const bool& ready) { return ready; };
    // The filter has to come before First. The other way round, an early false would use up the
    // single value and the later true would never be seen.
    challengeSubscriptions_.push_back(
        G::awsChallengeInfo.initalized.AsObservable().Where(isTrue).First().Subscribe(onFirstTrue).AddTo(this));
    challengeSubscriptions_.push_back(
        G::awsChallengeReamin.initalized.AsObservable().Where(isTrue).First().Subscribe(onFirstTrue).AddTo(this));
}

void Lobby::SetupShowChallengePopup() {
    // A challenge whose time has run out is not announced. The flag is only read here; this method
    // does not raise it.
    if (!G::isAlreadyShowAwsChallengeInfo && G::awsChallengeInfo.remain_time.Value() > 0)
        D::Add(D::POPUP_AWS_CHALLENGE_INFO);
}

void Lobby::SetupChallengeButton() {
    Show(challengeButton, true);
    engine::GameObject* button = challengeButton.get();
    if (!button) return;
    engine::Ref<Lobby> self(this);
    auto ended = std::make_shared<bool>(false);
    // The countdown lives as long as the button does.
    G::awsChallengeInfo.remain_time.AsObservable()
        .Subscribe([self, ended](const std::int32_t& seconds) {
            Lobby* live = self.get();
            if (!live || *ended) return;
            // Zero is still written on the label; only a negative value ends the challenge. The
            // shared flag then makes later values pass without effect, so the ending runs once.
            if (seconds >= 0) {
                if (engine::Text* label = live->txtChallengeReaminTime.get())
                    label->text = GameUtils::SecToDHMS(seconds);
                return;
            }
            *ended = true;
            // Takes back the mark AwsChallengeOnStart set once both records had arrived.
            if (LifeManager* lives = LifeManager::Instance()) lives->initAWSChallenge = false;
            Show(live->challengeButton, false);
        })
        .AddTo(button);
}

void Lobby::OnAWSChallengeClick() {
    if (!G::awsChallengeInfo.initalized.Value()) return; // no challenge state from the server
    // A second press while the popup is still waiting in the queue does not add it again.
    if (!D::IsContain(D::POPUP_AWS_CHALLENGE_PROGRESS)) D::Add(D::POPUP_AWS_CHALLENGE_PROGRESS);
}

bool Lobby::IsAWSChallengeON() const { return G::awsChallengeInfo.remain_time.Value() > 0; }

// Waits for the challenge record, then looks once for a reward that is due. It claims at most one
// each time, in the order level50, level150, treasure5; a further one needs another call.
void Lobby::CheckAWSChallenge() {
    engine::Ref<Lobby> self(this);
    G::awsChallengeInfo.initalized.AsObservable()
        .Where([](const bool& ready) { return ready; })
        .First()
        .Subscribe([self](const bool&) {
            Lobby* live = self.get();
            if (!live || !live->IsAWSChallengeON()) return;
            const AWSChallengeInfo& info = G::awsChallengeInfo;
            // The bare pointer is used only while this callback runs, just after the test above.
            // The popup flag is raised before the request is made.
            const auto claim = [live](MOMENT_TYPE goal) {
                G::NeedToRewardPopup = true;
                live->GetChallengeRewardURL(goal);
            };
            // Right after a clear the walk raises the level reached by one.
            const int levels = Level() + (G::isClearLevel ? 1 : 0);
            if (info.is_new_member == 1) {
                // The record is_reward_level30 belongs to level50, and is_reward_level100 to
                // level150. The comparison is strict because levels is the next level to play:
                // with a goal of 50, reaching 50 is not enough, but 50 plus a fresh clear gives 51
                // and claims.
                if (info.is_reward_level30.Value() != 1 && levels > G::aws_levelClearGoal_50) {
                    claim(MOMENT_TYPE::level50);
                    return;
                }
                if (info.is_reward_level100.Value() != 1 && levels > G::aws_levelClearGoal_150) {
                    claim(MOMENT_TYPE::level150);
                    return;
                }
            }
            const NetworkManager* network = NetworkManager::Instance();
            const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
            // Treasure levels are counted the same way, with one added after a fresh clear. This
            // goal is open to players who are not new members as well.
            const int treasure = (user ? user->game_level_tbox : 0) + (G::isClearLevelTbox ? 1 : 0);
            if (info.is_reward_treasurehunt.Value() != 1 && treasure > G::aws_treasureClearGoal_5)
                claim(MOMENT_TYPE::treasure5);
        })
        .AddTo(this);
}

void Lobby::GetChallengeRewardURL(MOMENT_TYPE moment) {
    const AWSChallengeInfo& info = G::awsChallengeInfo;
    int rewarded = 0;
    switch (moment) {
    case MOMENT_TYPE::level50: rewarded = info.is_reward_level30.Value(); break;
    case MOMENT_TYPE::level150: rewarded = info.is_reward_level100.Value(); break;
    case MOMENT_TYPE::treasure5: rewarded = info.is_reward_treasurehunt.Value(); break;
    }
    // Callers other than CheckAWSChallenge may ask without looking at the records, so a reward
    // already given is stopped here too.
    if (rewarded == 1) return;
    engine::Debug::Log(engine::Format("[Lobby] gift-card reward {0}", static_cast<int>(moment)));
    NetworkManager* network = NetworkManager::Instance();
    if (!network) return;
    network->ReqAmazonRewardInfo(moment)
        .Subscribe([](const bool& success) {
            if (success) {
                D::Add(D::POPUP_AWS_CHALLENGE_REWARD);
                return;
            }
            // A failed request clears the popup's data, so nothing from an earlier answer is left
            // to be shown.
            AwsChallengeRewardPopup::Info.reset();
        })
        .AddTo(this);
}

void Lobby::SetDailyButton(bool /*isActive*/) {
    // The daily button has no look of its own any more.
}
