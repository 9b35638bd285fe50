/*
 * Runs a timed win streak in which server data sets the step and the seconds left, a one-second
 * tick counts them down, and level results move the step in between. UpdateValues starts the
 * countdown once and sets `initalized`, so later calls only refresh the numbers.
 * UpdateOnGameResult changes the step locally at once, and UpdateOnGameEnd replaces it where the
 * server disagrees. When time runs out OnTick undoes the start and requests new data, so the next
 * server values can start the countdown again.
 */
#include "core/OneClearBoosterInfo.h"

#include <optional>
#include <string_view>
#include <utility>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/GameHooks.h"
#include "core/NumberText.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/StringFormat.h"

namespace {
// The player's level reached; none before any game data.
std::optional<int> LevelReached() {
    const UserGameDataContainer* data = GameDataManager::GameData();
    if (!data) return std::nullopt;
    return data->userInfo.game_level;
}
} // namespace

void OneClearBoosterInfo::UpdateRewards(const std::vector<OneClearStepReward_Json>& rows) {
    // Cleared first, so a repeated call replaces the old table instead of adding to it.
    rewardInfo.clear();
    for (const OneClearStepReward_Json& row : rows) {
        OneClearBoosterRewardInfo& reward = rewardInfo.emplace_back();
        reward.step = row.step;
        const std::vector<std::string_view> ids = NumberText::Split(row.reward_ids, ',');
        const std::vector<std::string_view> counts = NumberText::Split(row.reward_values, ',');
        // Ids and counts pair up by position: ids "7,8" with counts "1" store 7 with 1 and skip
        // position 2. Counts beyond the last id are ignored. Empty id text still splits into one
        // empty piece, so that row logs one warning and stays in the table with no rewards.
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const std::optional<int> id = NumberText::ParseInt(ids[i]);
            std::optional<int> count;
            if (i < counts.size()) count = NumberText::ParseInt(counts[i]);
            if (!id || !count) {
                engine::Debug::LogWarning(engine::Format(
                    "[ONE CLEAR] step {0}: reward {1} has no readable id and count; skipped", row.step, i + 1));
                continue;
            }
            reward.listID.push_back(*id);
            reward.listCount.push_back(*count);
        }
    }
}

void OneClearBoosterInfo::UpdateValues(const OneClearInfo_Json& info) {
    if (info.oneClearReainTime == 0) return;
    remainTime = info.oneClearReainTime;
    step = info.oneClearStep;
    // The server sends no previous step, so it is taken as one below the current one, with 0 as
    // the floor: step 2 gives 1, step 0 gives 0.
    prevStep = step.Value() == 0 ? 0 : step.Value() - 1;
    if (!initalized.Value()) {
        SubscribeTick();
        initalized = true;
    }
}

bool OneClearBoosterInfo::IsEventOn() const { return remainTime.Value() > 0; }

bool OneClearBoosterInfo::IsLocked() const {
    const std::optional<int> level = LevelReached();
    if (!level) return true;
    // Widened before the addition so that the largest int plus one cannot overflow. With
    // startLevel at 41, a player at level 40 is locked, but a waiting clear makes it 41 and
    // unlocks.
    const long long reached = static_cast<long long>(*level) + (GameGlobalData::isClearLevel ? 1 : 0);
    return reached < startLevel.Value();
}

bool OneClearBoosterInfo::IsVaildLevel() const {
    if (GameGlobalData::isChampLeagueLevel) return true;
    const std::optional<int> level = LevelReached();
    return level && GameGlobalData::NowPlayLevel == *level;
}

void OneClearBoosterInfo::UpdateOnGameResult(bool isSuccess, int /*level*/) {
    if (!IsAvailable() || !IsVaildLevel()) return;
    if (isSuccess) {
        showHatFX = true;
        // Must be read before the step is raised below: a clear at step 1 leaves prevStep 1 and
        // step 2. At step 3 both end up as 3, and isStayMax marks that the streak was held, not
        // raised.
        prevStep = step.Value();
        if (step.Value() == 3) {
            showHatFX = false;
            stepUp.Toggle(false);
            isStayMax = true;
        } else {
            stepUp.Toggle(true);
            isStayMax = false;
            step = step.Value() + 1;
        }
        engine::Debug::Log(engine::Format("[ONE CLEAR] step:{0} prev:{1} StepUP:{2} MaxStay:{3}", step.Value(),
                                          prevStep, stepUp.isStepUp, isStayMax));
        return;
    }
    showHatFX = false;
    prevStep = 0;
    stepUp.Toggle(false);
    isStayMax = false;
    step = 0;
}

void OneClearBoosterInfo::UpdateOnGameEnd(const JsonOneClearResult* result) {
    if (!result || !IsEventOn() || !IsVaildLevel()) return;
    const JsonOneClearResult::Result& server = result->ev_oneclear_result;
    if (initalized.Value()) {
        if (server.step != step.Value()) {
            engine::Debug::LogError(engine::Format("[OneClear] Server[{0}] and client[{1}] value is diffenent ",
                                                   server.step, step.Value()));
            // Only the step is corrected here. prevStep and the step-up flags keep what the local
            // result gave them, and the time left stays with the running countdown.
            step = server.step;
        }
        return;
    }
    if (server.oneClearReainTime >= 1) {
        step = server.step;
        remainTime = server.oneClearReainTime;
        SubscribeTick();
        initalized = true;
    }
}

void OneClearBoosterInfo::OnTick(int seconds) {
    remainTime = remainTime.Value() - seconds;
    // Zero does not end the event yet: with one second left, a tick of 1 gives 0 and IsEventOn
    // turns false, but the finish below waits for the next tick, at -1.
    if (remainTime.Value() >= 0) return;
    // Listeners run before the reset, so they can still read the step the event ended on.
    OnEventFinish.Invoke();
    step = 0;
    UnsubscribeTick();
    // The subscription and this flag are cleared before the request goes out. If the flag were
    // still set when the answer reached UpdateValues, the new time would be stored without a tick
    // to count it down.
    initalized = false;
    if (GameHooks::requestNewOneClearData) GameHooks::requestNewOneClearData();
}

void OneClearBoosterInfo::SubscribeTick() {
    if (tickOwner_) return; // one subscription for the model's life
    if (!engine::Engine::HasCurrent()) return;
    // The clock gets only a weak reference, so the model alone decides how long the token lives;
    // the callback captures a raw `this` and relies on that.
    auto owner = std::make_shared<int>(0);
    const std::optional<std::uint64_t> handle =
        GameHooks::AddSecondTick(std::weak_ptr<const void>(owner), [this](int sec) { OnTick(sec); });
    if (!handle) {
        engine::Debug::LogWarning("[ONE CLEAR] no app clock to count the event down on");
        return;
    }
    // Stored only after the clock accepted the handler. A failed attempt leaves tickOwner_ empty,
    // so a later SubscribeTick can try again.
    tickOwner_ = std::move(owner);
    tickHandler_ = *handle;
}

void OneClearBoosterInfo::UnsubscribeTick() {
    if (!tickOwner_) return;
    tickOwner_.reset(); // the handler never runs again, whichever clock holds it
    GameHooks::RemoveSecondTick(tickHandler_);
    tickHandler_ = 0;
}
