#pragma once
// What core asks of the subsystems above it. Core never includes them: the game hands each
// answer down once it is assembled (src/app/GameWiring.cpp), and a hook not handed down reads
// as the default noted beside it (a tool or a plain test then runs without that subsystem).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class OptionValues;
struct GameRank_Json;
struct UserGameDataContainer;

struct GameHooks {
    // The platform reports the network as reachable, as the server side sees it (reachable).
    static inline std::function<bool()> networkReachable;
    // The player is logged in to the social network (logged out).
    static inline std::function<bool()> socialLoggedIn;

    // The analytics of each game-data load, in its order (nothing is sent): the daily player
    // state and the quests in progress once the game options are applied, the session start,
    // and each first-coin grant.
    static inline std::function<void(const UserGameDataContainer&)> reportLoaded;
    static inline std::function<void()> reportSessionStart;
    static inline std::function<void(int coins, std::string_view source)> reportCoinEarned;
    // The review funnel's analytics steps (nothing is sent).
    static inline std::function<void(std::string_view step)> reportReviewStep;
    // The player's server user id has been stored while the engine runs: the analytics take it
    // into their user properties (nothing is sent).
    static inline std::function<void()> userIdChanged;

    // The lives manager's timed buffs (no buff runs): extends one by `seconds`, starting it from
    // 0 when it is off; a grant of 0 s grants nothing.
    enum class Buff { OneMove, UnlimitedLives, Turtle, UFO, Rocket };
    static inline std::function<void(Buff buff, int seconds)> extendBuff;
    // The lives the analytics report: the hearts held, or -1 while lives are unlimited (0).
    static inline std::function<int()> lifeCountForAnalytics;
    // The player has paid before, as the server side counts it (no).
    static inline std::function<bool()> paidBefore;
    // An event sale runs (none).
    static inline std::function<bool()> eventSaleOn;

    // Asks the server for the language tables' versions; false when the request could not be
    // sent (not sent).
    using FetchLanguageVersions =
        std::function<bool(std::function<void(std::string)> onText, std::function<void()> onFail)>;
    static inline FetchLanguageVersions fetchLanguageVersions;

    // The subsystems' part of each game-data load, each at its step of the load (nothing is
    // done). The record is the one just applied (none after an offline start without one).
    enum class GameDataStep {
        ListsRead,      // the event sale's and the targeting offers' lists, before the tutorial flags
        NoticesRead,    // the hard levels, after the event models
        OptionsApplied, // the lives' ad feed time and the analytics' payment property
        AdsRead,        // the start-booster offer, after the continue reward table
        OfflineApplied, // the offline start is in place: the download counts as done
    };
    static inline std::function<void(GameDataStep step, UserGameDataContainer* record)> gameDataStep;
    // The subsystems' server options, each at its place among the others (nothing is read).
    enum class ServerOptionStep { SaleImages, ShareAndStartBooster, LevelSkipOffer, StudioCrossPromotion };
    static inline std::function<void(ServerOptionStep step, const OptionValues& options)> serverOptionStep;
    // The league feature is on, as the server side says (on).
    static inline std::function<bool()> leagueIncluded;
    // The server side's request settings that the server options tune (none: nothing is tuned).
    struct RequestSettings {
        int& retry;
        double& connectionTimeout;
        double& timeout;
    };
    static inline std::function<std::optional<RequestSettings>()> requestSettings;

    // The lives manager's one-second clock, which the event models count down on (no clock):
    // adds `onTick` (the whole seconds gathered) for as long as `owner` lives and returns its
    // handle, or none when the clock is not there; the handle takes it off again.
    using SecondTick = std::function<void(int seconds)>;
    static inline std::function<std::optional<std::uint64_t>(std::weak_ptr<const void> owner, SecondTick onTick)>
        addSecondTick;
    static inline std::function<void(std::uint64_t handle)> removeSecondTick;
    // The one-clear streak has run out: asks the server for the next one (nothing is asked).
    static inline std::function<void()> requestNewOneClearData;
    // Asks the server for the friends' best scores on a level; `onReply` takes the list (none
    // when the server gave none). False when the request could not be sent (not sent).
    using FetchLevelRanking =
        std::function<bool(int level, std::function<void(const std::vector<GameRank_Json>* ranking)> onReply)>;
    static inline FetchLevelRanking fetchLevelRanking;

    static std::optional<std::uint64_t> AddSecondTick(std::weak_ptr<const void> owner, SecondTick onTick) {
        if (!addSecondTick) return std::nullopt;
        return addSecondTick(std::move(owner), std::move(onTick));
    }
    static void RemoveSecondTick(std::uint64_t handle) {
        if (removeSecondTick) removeSecondTick(handle);
    }
    static bool LeagueIncluded() { return !leagueIncluded || leagueIncluded(); }
    static bool NetworkReachable() { return !networkReachable || networkReachable(); }
    static bool SocialLoggedIn() { return socialLoggedIn && socialLoggedIn(); }
};
