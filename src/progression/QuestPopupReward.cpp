// The quest board's timed sequences after the server's answers: the reward of a claim (the
// goods fly, the lobby's counters catch up with the record, the player's league row moves) and the extra box,
// claimed as soon as a rebuild finds it complete, revealed and collected.
#include <algorithm>
#include <string>

#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "core/ui/ImageManager.h"
#include "economy/AdManager.h"
#include "economy/GoodsEarnManager.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "events/LeagueRankingPopup.h"
#include "lobby/Lobby.h"
#include "progression/QuestPopup.h"
#include "progression/QuestRules.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"

namespace {

// The claim's counters catch up this long after the reply (1.433 s, then 0.5 s more).
constexpr float kRewardFlyWait = 1.433f;
// Added to kRewardFlyWait, this puts the landing at 1.933 s after ShowRewardAni starts. Until then
// the gain stays out of the counters.
constexpr float kRewardSettleWait = 0.5f;
// Shared by the coin flight of a claim and the flight of the extra box's item in CloseExtraAni.
// The medal flight takes its times from the tuning values instead.
constexpr float kCoinAroundTime = 0.15f;
constexpr float kCoinMoveTime = 1.f;
// The extra box's reveal: the gift opens 2 s in, the collect button follows 1.5 s + 0.683 s later.
constexpr float kRevealOpenAt = 2.f;
constexpr float kRevealCollectAfter = 1.5f;
constexpr float kRevealCollectLast = 0.683f;

// Gives the loaded tuning values, or default-constructed ones while there is no LocalDataManager.
// The fallback is static, so the returned reference stays valid in both cases.
const GameVariables& Tuning() {
    static const GameVariables defaults;
    const LocalDataManager* local = LocalDataManager::Instance();
    return local ? local->var : defaults;
}

// A null object yields the zero vector, so callers can pass an unresolved view without checking it
// first.
engine::Vector3 WorldPosition(const engine::GameObject* object) {
    return object ? object->transform().position() : engine::Vector3{};
}

// Keeps a reward's medals and coins out of the lobby's counters while they fly, and gives them
// back when the flight lands or is stopped (the board closed, the scene ended): the record
// holds them all along, so the counters always end on the record.
class HeldFromCounters {
public:
    // Negative amounts count as zero, so a record that went down cannot lower the shared totals.
    // The amounts are added rather than assigned, which lets several holds overlap, each later
    // taking back its own share.
    HeldFromCounters(int medals, int coins) : medals_(std::max(0, medals)), coins_(std::max(0, coins)) {
        GoodsEarnManager::medalsInFlight += medals_;
        AdManager::pendingCoinDisplayOffset += coins_;
    }
    // A copy would give the same amounts back a second time.
    HeldFromCounters(const HeldFromCounters&) = delete;
    HeldFromCounters& operator=(const HeldFromCounters&) = delete;
    ~HeldFromCounters() { Release(); }

    // May run twice, once when the goods land and again from the destructor. Zeroing the amounts
    // makes the second call change nothing, and the clamp keeps the shared totals from going below
    // zero.
    void Release() {
        GoodsEarnManager::medalsInFlight = std::max(0, GoodsEarnManager::medalsInFlight - medals_);
        AdManager::pendingCoinDisplayOffset = std::max(0, AdManager::pendingCoinDisplayOffset - coins_);
        medals_ = 0;
        coins_ = 0;
    }

private:
    int medals_;
    int coins_;
};

} // namespace

// Cuts the tenth down to a whole number: 9 gives 1, 25 gives 2, 250 gives 25. Zero and negative
// differences also give 1, so callers test for a gain before they ask.
int QuestPopup::FlyingGoodsCount(int difference) {
    const int n = static_cast<int>(static_cast<float>(difference) * 0.1f);
    return n < 2 ? 1 : n;
}

// honorPoint and coinPoint must still hold the totals from before the claim, because the gain is
// the record minus them: 120 before and 150 now gives 30. Without a record both gains stay 0;
// nothing flies, but the routine still runs and rebuilds the board.
void QuestPopup::showClaimAnimation() {
    NetworkManager* network = NetworkManager::Instance();
    UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    deferentHonorPoint = 0;
    deferentcoinPoint = 0;
    if (user) {
        // The record keeps the server's amounts; the lobby's counters count up when the goods land.
        deferentHonorPoint = user->league_honor_point - honorPoint;
        deferentcoinPoint = user->coin - coinPoint;
    }
    if (FacebookManager* social = FacebookManager::Instance()) social->SendMedalPointEarned(deferentHonorPoint, "Quest");
    StartCoroutine(ShowRewardAni());
}

engine::Routine QuestPopup::ShowRewardAni() {
    // While this is set, ExtraClaimButton and CloseExtraAni return at once, so the box cannot be
    // claimed or collected in the middle of this sequence.
    isTween = true;
    HeldFromCounters held(deferentHonorPoint, deferentcoinPoint);
    NetworkManager* network = NetworkManager::Instance();
    UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    if (network && user) {
        // The own row keeps the old medals until they land, then moves up.
        std::vector<UserInfo>& rows = network->leagueMemberList;
        // leagueRank counts from 1 and the rows from 0. A rank of 0 or one past the list leaves
        // the rows alone. With 150 medals in the record and a gain of 30, the row shows 120 during
        // the flight.
        if (user->leagueRank >= 1 && user->leagueRank <= static_cast<int>(rows.size()))
            rows[static_cast<std::size_t>(user->leagueRank - 1)].honor_point =
                user->league_honor_point - std::max(0, deferentHonorPoint);
    }

    Lobby* lobby = Lobby::Existing();
    GoodsEarnManager* goods = GoodsEarnManager::Instance();
    const GameVariables& tuning = Tuning();
    const std::size_t slot = static_cast<std::size_t>(currentIdx);
    // A negative currentIdx turns into a huge unsigned value and fails this test too, so the goods
    // then start from the zero position.
    const engine::GameObject* from = slot < effectStartPos.size() ? effectStartPos[slot].get() : nullptr;
    // isCoinReward picks one kind of goods to fly, while the hold above covers both differences.
    if (!isCoinReward && deferentHonorPoint > 0) {
        const int n = FlyingGoodsCount(deferentHonorPoint);
        engine::GameObject* medalPos = lobby ? lobby->MedalPos.get() : nullptr;
        if (goods && medalPos)
            goods->ShowEarnEffect(medalPos, Goods::Type::MEDAL, n, tuning.EarnMedalScaleLobby, WorldPosition(from),
                                  WorldPosition(medalPos), GoodsEarnManager::GetTotalEmmisionTime(n),
                                  tuning.EarnAroundTime, tuning.EarnMoveToTime);
    }
    if (isCoinReward && deferentcoinPoint > 0) {
        if (FacebookManager* social = FacebookManager::Instance())
            social->SendAppEventCoinEarned(deferentcoinPoint, "First Quest Reward", true, false);
        const int n = FlyingGoodsCount(deferentcoinPoint);
        engine::GameObject* coinPos = lobby ? lobby->CoinPos.get() : nullptr;
        if (goods && coinPos)
            goods->ShowEarnEffect(gameObject(), Goods::Type::COIN, n, tuning.EarnCoinScaleLobby, WorldPosition(from),
                                  WorldPosition(coinPos), GoodsEarnManager::GetTotalEmmisionTime(n), kCoinAroundTime,
                                  kCoinMoveTime);
    }

    co_await engine::WaitForSeconds(kRewardFlyWait);
    co_await engine::WaitForSeconds(kRewardSettleWait);

    // Released before the rebuild below instead of when the routine ends, so the board and the
    // lobby already work with the full totals.
    held.Release();
    // The singletons and the record are looked up again because they may have changed or gone
    // during the waits.
    network = NetworkManager::Instance();
    user = network ? network->userInfo() : nullptr;
    if (Lobby* live = Lobby::Existing()) live->SetTopUIDepth(4);
    if (network && user && !network->leagueMemberList.empty()) {
        for (UserInfo& row : network->leagueMemberList) {
            // The row is found by user id, not by the rank used before the waits, since the list
            // may have been replaced or reordered meanwhile.
            if (row.hv_uid != user->hv_uid) continue;
            row.honor_point = user->league_honor_point;
            break;
        }
        LeagueRankingPopup::RiseRankCheck();
    }

    // Must be cleared before InitPopup: a rebuild that finds the extra box complete claims it, and
    // ExtraClaimButton refuses while isTween is set.
    isTween = false;
    InitPopup();
    if (isTutorial) {
        // Cleared first so that the final hint follows one claim only.
        isTutorial = false;
        SetQuestTutorial(1);
    }
}

void QuestPopup::ExtraClaimButton() {
    if (isTween) return;
    if (!PopupManager::IsInternetReachable()) {
        // The box stays claimable for the next opening.
        Close();
        POPUP_DEFINE::Add(POPUP_DEFINE::POPUP_CONNECTION);
        return;
    }
    NetworkManager* network = NetworkManager::Instance();
    if (!network) return;
    // Hidden while the request is under way; ExtraRewardRoutine shows it again once the answer
    // arrives.
    SetActive(Complete3QuestGaugeAnimation, false);
    // The answer comes later, when the board may be gone. The callback therefore holds a Ref and
    // does nothing if it no longer yields a popup.
    const engine::Ref<QuestPopup> self(this);
    network->ExtraClaimQuestForNetwork(
        [self] {
            if (QuestPopup* live = self.get()) live->showExtraAnimation();
        },
        FailureCallback());
}

void QuestPopup::showExtraAnimation() {
    const NetworkManager* network = NetworkManager::Instance();
    // With no reward in the answer the id is 0, which SetExtraRewardView treats as unknown. The
    // reveal still plays, so the player reaches the collect button and the board gets rebuilt.
    const int itemId = network && network->extraQuestreward ? network->extraQuestreward->q_box_reward_1 : 0;
    SetExtraRewardView(itemId);
    StartCoroutine(ExtraRewardRoutine());
}

void QuestPopup::SetExtraRewardView(int itemId) {
    if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventQuestInucement("1", itemId);
    const std::string* name = nullptr;
    switch (itemId) {
    case 2: name = &strID_Punch; break;
    case 3: name = &strID_Shovel; break;
    case 4: name = &strID_Dart; break;
    case 5: name = &strID_NetGun; break;
    case 6: name = &strID_UFO; break;
    case 7: name = &strID_TURTLE; break;
    case 8: name = &strID_Move; break;
    default: break;
    }
    if (!name) {
        // A reward this build has no picture for: no picture rather than another item's.
        engine::Debug::LogWarning("[QUEST] extra box reward " + std::to_string(itemId) + " has no picture");
        // The empty sprite also tells CloseExtraAni to skip the item's flight.
        if (engine::Image* image = Complete3QuestRewardImage.get()) image->sprite.clear();
        return;
    }
    if (const LocaleManager* locale = LocaleManager::Instance()) locale->SetString(Complete3QuestRewardText.get(), *name);
    if (engine::Image* image = Complete3QuestRewardImage.get())
        if (ImageManager* images = ImageManager::Instance()) image->sprite = QuestRules::ExtraRewardIcon(*images, itemId);
}

engine::Routine QuestPopup::ExtraRewardRoutine() {
    isTween = true;
    // Stays set after the routine ends, until CloseExtraAni clears it, whereas isTween covers only
    // the timed part.
    isExtaraPopup = true;
    SetActive(Complete3QuestGaugeAnimation, true);
    SetActive(Complete3QuestButtonObj, false);
    SetActive(ExtraCaimButtonObj, false);
    co_await engine::WaitForSeconds(AUDIO_DELAY_OPEN_QUEST_PRESENT);
    AudioManager::PlayEffect(SoundCommon::OPEN_QUEST_PRESENT, false);
    // Subtracting the sound's delay keeps the opening at 2 s in total: 0.72 s before the sound,
    // then 1.28 s. The delay has to stay below kRevealOpenAt for this to hold.
    co_await engine::WaitForSeconds(kRevealOpenAt - AUDIO_DELAY_OPEN_QUEST_PRESENT);
    SetActive(ExtraRewardAni_A, true);
    SetActive(Complete3QuestGaugeAnimation, false);
    SetActive(Complete3QuestClaimAnimation, true);
    co_await engine::WaitForSeconds(kRevealCollectAfter);
    co_await engine::WaitForSeconds(kRevealCollectLast);
    // Appears about 4.18 s after the start. isTween is cleared right after it, since CloseExtraAni
    // ignores the button until then.
    SetActive(ExtraCaimButtonObj, true);
    isTween = false;
}

// Sends the item flying, then rebuilds the board before the reveal's views are switched off. The
// flight needs a picture, but the rest runs without one, so an unknown reward can still be closed.
void QuestPopup::CloseExtraAni() {
    if (isTween) return;
    const GameVariables& tuning = Tuning();
    GoodsEarnManager* goods = GoodsEarnManager::Instance();
    const engine::Image* image = Complete3QuestRewardImage.get();
    if (goods && image && !image->sprite.empty())
        goods->ShowEarnEffect(gameObject(), image->sprite, tuning.QuestReward.count, tuning.QuestRewardScale,
                              WorldPosition(rewardPosFrom.get()), WorldPosition(rewardPosTo.get()),
                              tuning.QuestReward.time, kCoinAroundTime, kCoinMoveTime, nullptr);
    isExtaraPopup = false;
    InitPopup();
    SetActive(Complete3QuestClaimAnimation, false);
    SetActive(ExtraRewardAni_A, false);
    SetActive(ExtraCaimButtonObj, false);
    // Set after InitPopup, so that rebuild still sees the earlier value and a later one finds the
    // flag.
    isAfterGotReward = true;
}
