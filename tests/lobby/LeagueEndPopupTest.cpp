// The end of a league in the lobby on the manual clock: the reward popup 31 (the medal count-up,
// the reward layouts, the item granted at opening, the claim's coin pieces and count-in, a
// second press, offline) and the result popup 32 (the sentence, sound, effect, the device's
// result counts, the result events and the finished-league record), then OK to the rejoin 33.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "analytics/events/AppEventInfo.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/Singleton.h"
#include "core/audio/SoundCommon.h"
#include "core/audio/SoundToolkit.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "engine/Debug.h"
#include "engine/KeyValueStore.h"
#include "engine/Pool.h"
#include "events/LeagueResultPopup.h"
#include "events/LeagueRewardPopup.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "progression/LeagueFinished.h"
#include "server/NetworkManager.h"
#include "support/EngineHarness.h"
#include "support/ScriptedNetworkReachability.h"
#include "support/ScriptedSocialNetwork.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;
using Strings = std::vector<std::string>;

// Runs both popups in the complete lobby scene, so they open from the lobby's own queue. The tests
// write the league's outcome straight into the popup instances and replace only the network state
// and the social network.
class LeagueEndPopupTest : public ::testing::Test {
protected:
    // The order matters: the account and the item catalogue are in place before the lobby is built
    // on them, and the popup state and logged events are cleared only after the lobby has had half
    // a second to start.
    void SetUp() override {
        Reset();
        G::GameMaxLevel = 60;
        UserGameDataContainer data;
        data.userInfo.game_level = 30;
        data.userInfo.hv_uid = "u-1";
        data.userInfo.coin = 100;
        data.userInfo.league_type = -1;
        data.userInfo.league_honor_point = 1234;
        // Item 3 has a row with a count of 0, which is different from having no row: a reward of
        // item 3 can be added to it, one of item 15 cannot.
        data.userInfo.myItemList = {MyItem_Json{6, 2}, MyItem_Json{3, 0}};
        GameDataManager::Instance()->gameDataContainer = std::move(data);
        // The catalogue's item_type decides how the result events name a reward: item 6 with type
        // 1 is reported as a start item, item 3 with type 2 as an in-game item. Item 15 is left
        // out on purpose and is reported as "ETC".
        if (auto* catalogue = NetworkManager::Instance()->itemList()) {
            ItemList_Json ufo;
            ufo.iid = 6;
            ufo.item_type = 1;
            ItemList_Json shovel;
            shovel.iid = 3;
            shovel.item_type = 2;
            *catalogue = {ufo, shovel};
        }
        social->Init([] {}, [](bool) {});
        h.LoadScene(Lobby::kSceneName, &LobbyScene::Build);
        ASSERT_NE(Lobby::Existing(), nullptr);
        h.RunSeconds(0.5);
        // Drops what the lobby's start-up put in the popup queue, so the next popup to open is the
        // one a test adds.
        D::ResetForTest();
        social->events.clear();
        engine::Debug::ClearCapturedLines();
    }
    void TearDown() override { Reset(); }
    static void Reset() {
        ResetSingletonsForTest();
        G::ResetForTest();
        D::ResetForTest();
    }

    static UserInfo_Jons& User() { return *NetworkManager::Instance()->userInfo(); }
    static LeagueRewardPopup* Reward() { return LeagueRewardPopup::Instance(); }
    static LeagueResultPopup* Result() { return LeagueResultPopup::Instance(); }
    static bool Shown(const engine::Ref<engine::GameObject>& object) { return object && object->activeInHierarchy(); }
    static bool Shown(const engine::Ref<engine::Text>& text) { return text && text->gameObject()->activeInHierarchy(); }
    static std::string TextOf(const engine::Ref<engine::Text>& text) { return text ? text->text : "<none>"; }
    // Walks up to the root and puts each parent's name in front, giving a path such as
    // "Root/Panel/OKButton". The full path picks out one button where a bare name could match
    // several. A null object gives an empty path.
    static std::string PathOf(const engine::GameObject* object) {
        std::string path;
        for (; object; object = object->parent()) path = object->name() + (path.empty() ? "" : "/" + path);
        return path;
    }
    // A missing button makes the press fail instead of being dereferenced, so a test can assert on
    // the result.
    bool Press(const engine::Ref<engine::GameObject>& button) { return button && h.PressButton(PathOf(button.get())); }
    bool Press(engine::GameObject* button) { return button && h.PressButton(PathOf(button)); }

    // Steps frames until `done`, at most `seconds` of game time.
    bool Until(const std::function<bool()>& done, double seconds = 10.0) {
        // Counts 60 frames to the second, so the default of 10 seconds is at most 600 frames. The
        // condition is tested before each step, so one that already holds costs no frame, and once
        // more after the last step.
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0); ++frame) {
            if (done()) return true;
            h.StepFrame();
        }
        return done();
    }
    // The popup on screen, its open animation over.
    template <class P>
    static bool Up(P* popup, int id) {
        // The state id alone is not enough, as it can be set while the open animation still runs;
        // isTween must have ended too.
        return popup && D::POPUP_STATE() == id && !popup->isTween && popup->IsOpen();
    }

    // Call it before the popup opens: the layout is chosen and the item granted at opening, from
    // these fields. An itemNum of 0 means no item, whatever the type.
    void FillReward(int rank, int coins, int itemType, int itemNum, int honor) {
        LeagueRewardPopup* reward = Reward();
        ASSERT_NE(reward, nullptr);
        reward->userRanking = rank;
        reward->coinReward = coins;
        reward->extraRewardType = itemType;
        reward->extraRewardNum = itemNum;
        reward->lastHonorPoint = honor;
    }
    // 31 from the lobby's queue, until its Claim button is there.
    bool OpenReward() {
        // Only queues the popup; the lobby opens it on a later frame. The green button replaces
        // the grey one after the medal count-up, so waiting for it also waits out the count.
        D::Add(D::POPUP_LEAGUEREWARD);
        return Until([] { return Up(Reward(), D::POPUP_LEAGUEREWARD) && Shown(Reward()->greenButton); });
    }
    // Sets the tiers and the result, which vary by test, along with fixed details that the event
    // checks rely on: level 21 at the start, 6 days, 95 coins and two of item 6.
    void FillResult(int before, int after, int upOrDown) {
        LeagueResultPopup* result = Result();
        ASSERT_NE(result, nullptr);
        result->curreuntTier = before;
        result->nextTier = after;
        result->upOrDown = upOrDown;
        result->at_level = 21;
        result->league_day_spent = 6;
        result->earnedCoinCount = 95;
        result->earnedItemID = 6;
        result->earnedItemCount = 2;
    }
    // Returns copies in the order they were logged, so they stay valid when a test clears the log;
    // no match gives an empty list.
    std::vector<testing_support::ScriptedSocialNetwork::LoggedEvent> Events(std::string_view name) const {
        std::vector<testing_support::ScriptedSocialNetwork::LoggedEvent> found;
        for (const auto& event : social->events)
            if (event.name == name) found.push_back(event);
        return found;
    }
    // The marker text keeps a parameter that was not sent apart from one sent with an empty value.
    static std::string Param(const testing_support::ScriptedSocialNetwork::LoggedEvent& event, std::string_view key) {
        const platform::EventValue* value = event.parameters.Find(key);
        return value ? platform::EventValueText(*value) : std::string("<absent>");
    }
    // Gives -1 when the player has no row for the item, which differs from a row whose count is 0.
    static int Items(int iid) {
        for (const MyItem_Json& row : User().myItemList)
            if (row.iid == iid) return row.item_cnt;
        return -1;
    }

    // These members exist before SetUp runs and are destroyed after TearDown, so the singletons
    // are reset while the harness and both replacements are still there.
    testing_support::EngineHarness h;
    testing_support::ScopedNetworkReachability reachability;
    testing_support::ScopedSocialNetwork social;
};

// The count-up shows one step a frame: N steps by the size of the medals, each the integer part
// of L / N × i, with thousands separators.
TEST_F(LeagueEndPopupTest, TheMedalCountUpTakesItsStepsAndEndsOnTheMedals) {
    struct Case {
        int honor;
        std::size_t steps;
        Strings first;
        std::string last;
    };
    // Worked through: 5 medals in 20 steps add 0.25 a step, so the text stays at 0 for three steps
    // and reaches 1 on the fourth. 57 in 30 steps add 1.9, giving 1, 3, 5, 7, 9. 1234 in 40 steps
    // add 30.85, giving 30, 61, 92. The last step lands on the full amount.
    const Case cases[] = {
        {5, 20, {"0", "0", "0", "1", "1", "1", "1", "2", "2", "2", "2", "3"}, "5"},
        {57, 30, {"1", "3", "5", "7", "9"}, "57"},
        {1234, 40, {"30", "61", "92"}, "1,234"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.honor);
        FillReward(4, 20, 0, 0, c.honor);
        D::Add(D::POPUP_LEAGUEREWARD);
        // Waits for the popup state only, not for the green button, since by then the count-up
        // would be over and its steps missed.
        ASSERT_TRUE(Until([] { return D::POPUP_STATE() == D::POPUP_LEAGUEREWARD; }));
        Strings shown;   // one step a frame
        for (int frame = 0; frame < 120 && shown.size() < c.steps; ++frame) {
            h.StepFrame();
            const std::string text = TextOf(Reward()->honorPointText);
            // Frames before the first step have no text yet and are not counted. Repeated values
            // are kept, because 5 medals show the same number for several steps in a row.
            if (!text.empty()) shown.push_back(text);
            EXPECT_TRUE(Shown(Reward()->greyButton));
            EXPECT_FALSE(Shown(Reward()->greenButton));
        }
        // Has to stop the test on a mismatch: the comparison with c.first below cuts a slice from
        // the front of shown and needs at least that many entries.
        ASSERT_EQ(shown.size(), c.steps);
        h.StepFrames(2);
        EXPECT_EQ(TextOf(Reward()->honorPointText), c.last);   // no step more
        ASSERT_TRUE(Until([] { return Shown(Reward()->greenButton); }, 2.0));
        EXPECT_EQ(Strings(shown.begin(), shown.begin() + static_cast<long>(c.first.size())), c.first);
        EXPECT_EQ(shown.back(), c.last);
        EXPECT_EQ(TextOf(Reward()->honorPointText), c.last);
        EXPECT_TRUE(Shown(Reward()->greenButton));
        EXPECT_FALSE(Shown(Reward()->greyButton));
        EXPECT_TRUE(Shown(Reward()->rankTransform));   // popped in: there is a reward
        // The frame grows as it pops in, so a scale of exactly 1 shows that the animation has
        // finished.
        EXPECT_FLOAT_EQ(Reward()->rankTransform->transform().localScale.x, 1.f);
        Reward()->Close();
        ASSERT_TRUE(Until([] { return D::POPUP_STATE() == 0; }));
    }
}

// Coins and an item side by side, either alone, or neither (the no-reward rank text and no
// rank frame); the item joins the owned count when the popup opens, unless the player owns
// no row of it.
TEST_F(LeagueEndPopupTest, TheRewardLayoutsAndTheItemGrantedAtOpening) {
    struct Case {
        const char* name;
        int coins, itemType, itemNum;
        bool single, pair, rankWithReward;
        std::string firstAmount;
        int ufoAfter, shovelAfter;
    };
    // The counts start at 2 for item 6 and 0 for item 3. Three of item 6 make 5, one of item 3
    // makes 1. An amount of 0 counts as no reward at all, so with no coins either the popup uses
    // the no-reward rank text. Item 15 is still shown with its amount of 2, but no count changes.
    const Case cases[] = {
        {"coins and an item", 95, 6, 3, false, true, true, "95", 5, 0},
        {"coins only", 40, 0, 0, true, false, true, "40", 2, 0},
        {"an item only", 0, 3, 1, true, false, true, "1", 2, 1},
        {"an item without an amount", 0, 6, 0, false, false, false, "", 2, 0},
        {"an item the player owns no row of", 0, 15, 2, true, false, true, "2", 2, 0},
        {"neither", 0, 0, 0, false, false, false, "", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restored for each case, because every opening with an item adds to these counts for
        // good.
        User().myItemList = {MyItem_Json{6, 2}, MyItem_Json{3, 0}};
        FillReward(7, c.coins, c.itemType, c.itemNum, 300);
        ASSERT_TRUE(OpenReward());
        LeagueRewardPopup& popup = *Reward();
        EXPECT_EQ(Shown(popup.Reward1Obj), c.single);
        EXPECT_EQ(Shown(popup.Reward2Obj), c.pair);
        EXPECT_EQ(Shown(popup.txtRank), c.rankWithReward);
        EXPECT_EQ(Shown(popup.txtRankNoReward), !c.rankWithReward);
        EXPECT_EQ(Shown(popup.rankTransform), c.rankWithReward);
        // The sentence is the same in both layouts; only the text object that carries it differs.
        const engine::Ref<engine::Text>& rank = c.rankWithReward ? popup.txtRank : popup.txtRankNoReward;
        EXPECT_EQ(TextOf(rank), "You finished in place 7!");
        if (c.single) {
            EXPECT_EQ(TextOf(popup.uiSingleReward.text), c.firstAmount);
        }
        if (c.pair) {
            // In the pair the coins take the first place and the item the second; a single reward
            // uses its own slot for either kind.
            EXPECT_EQ(TextOf(popup.uiDoubleReward_0.text), c.firstAmount);
            EXPECT_EQ(popup.uiDoubleReward_0.image->sprite, "EarnItem_1");   // coins
            EXPECT_EQ(popup.uiDoubleReward_1.image->sprite, "EarnItem_4");   // the UFO
            EXPECT_EQ(TextOf(popup.uiDoubleReward_1.text), "3");
        }
        // Claim has not been pressed in this test, so a changed count can come only from the
        // opening.
        EXPECT_EQ(Items(6), c.ufoAfter);
        EXPECT_EQ(Items(3), c.shovelAfter);
        popup.Close();
        ASSERT_TRUE(Until([] { return D::POPUP_STATE() == 0; }));
    }
}

// Claim: one coin piece per 10 coins, the counter rising by at most 10 a piece as they land,
// the coin event once, 32 next. A second press in the same frame changes nothing.
TEST_F(LeagueEndPopupTest, ClaimCountsTheCoinsInPieceByPieceAndQueuesTheResult) {
    struct Case {
        const char* name;
        int coins, itemType, itemNum;
        std::vector<int> steps;
        bool coinEvent;
    };
    // 95 coins make ten pieces: nine bring 10 each and the last brings the remaining 5. 30 coins
    // make three full pieces. Without coins the balance never moves and no coin event is sent,
    // though the result still follows.
    const Case cases[] = {
        {"95 coins", 95, 0, 0, {10, 10, 10, 10, 10, 10, 10, 10, 10, 5}, true},
        {"no coins, an item", 0, 6, 1, {}, false},
        {"30 coins", 30, 0, 0, {10, 10, 10}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        User().coin = 100;
        social->events.clear();
        FillReward(2, c.coins, c.itemType, c.itemNum, 12);
        ASSERT_TRUE(OpenReward());
        ASSERT_TRUE(Press(Reward()->greenButton));
        // The return value is left unchecked, since the press may be turned away or ignored. What
        // counts is below: the balance rises by the reward once, and one coin event is logged.
        Press(Reward()->greenButton);   // the second press, in the same frame
        EXPECT_TRUE(Reward()->isClaim);
        // The result is queued at the press itself, before the coins have landed; it opens only
        // after the reward popup is done.
        EXPECT_TRUE(D::IsContain(D::POPUP_LEAGUERESULT));
        std::vector<int> steps;
        int coins = User().coin;
        // The condition runs once a frame, so it doubles as a recorder: each change of the balance
        // since the previous frame becomes one entry. Two pieces landing in the same frame would
        // show up as one step of 20 and fail the comparison.
        ASSERT_TRUE(Until(
            [&] {
                if (User().coin != coins) steps.push_back(User().coin - coins);
                coins = User().coin;
                return D::POPUP_STATE() == D::POPUP_LEAGUERESULT;
            },
            6.0));
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(User().coin, 100 + c.coins);
        // The claim flag must be down again by now, as the same popup instance serves the next
        // case and would otherwise take its press for a second one.
        EXPECT_FALSE(Reward()->isClaim);
        EXPECT_EQ(Events("COIN_EARNED_M_1").size(), c.coinEvent ? 1u : 0u);
        if (c.coinEvent) {
            EXPECT_EQ(Param(Events("COIN_EARNED_M_1").front(), "EARNED_BY"), "Legue Reward");
        }
        // Waits out the open animation before closing, so the next case starts with no popup on
        // screen.
        ASSERT_TRUE(Until([] { return Up(Result(), D::POPUP_LEAGUERESULT); }));
        Result()->Close();
        ASSERT_TRUE(Until([] { return D::POPUP_STATE() == 0; }));
    }
    // The count is the coins divided by 10, rounded up: 95 gives 10 and so does 100. Zero coins
    // still give one piece, which adds nothing to the balance.
    EXPECT_EQ(LeagueRewardPopup::CoinPieces(0), 1);
    EXPECT_EQ(LeagueRewardPopup::CoinPieces(95), 10);
    EXPECT_EQ(LeagueRewardPopup::CoinPieces(100), 10);
}

// Offline, Claim hides the league button, closes and queues the connection popup: no coins and
// no result; the item granted at opening stays granted.
TEST_F(LeagueEndPopupTest, ClaimOfflineQueuesTheConnectionPopupAndAddsNoCoins) {
    // Both the flag and the button are switched on first, so finding them off afterwards proves
    // that the claim did it.
    NetworkManager::Instance()->showLeagueIcon = true;
    Lobby::Existing()->leagueButton->SetActive(true);
    FillReward(2, 95, 6, 1, 12);
    ASSERT_TRUE(OpenReward());
    // The connection drops only after the popup has opened, so the item has already been granted:
    // 2 + 1 gives the 3 checked below.
    reachability->SetOnline(false);
    Reward()->ClaimButton();
    EXPECT_TRUE(D::IsContain(D::POPUP_CONNECTION));
    EXPECT_FALSE(D::IsContain(D::POPUP_LEAGUERESULT));
    EXPECT_FALSE(NetworkManager::Instance()->showLeagueIcon);
    EXPECT_FALSE(Shown(Lobby::Existing()->leagueButton));
    // Long enough for coin pieces to have landed if any had been sent; the balance must still be
    // 100 afterwards.
    h.RunSeconds(3.0);
    EXPECT_EQ(User().coin, 100);
    EXPECT_EQ(Items(6), 3);
    EXPECT_FALSE(Reward()->IsOpen());
    EXPECT_TRUE(Events("COIN_EARNED_M_1").empty());
}

// The result: sound, sentence with the next tier's name, the effect of the finished tier, the
// device's count of that result between the two tiers, the finished league recorded.
TEST_F(LeagueEndPopupTest, TheResultShowsItsSentenceSoundAndEffectAndCountsTheResult) {
    struct Case {
        const char* name;
        int before, after, upOrDown;
        std::string_view sound;
        std::string sentence;
        std::string effect, event, countKey;
    };
    // The effect is named after the tier just finished and the sentence, on a move, after the next
    // one: from 4 to 3 plays the Sapphire effect and speaks of Gold. The count key holds both
    // tiers, as in LEAGUE_DOWN_4_3. A result of 5 is none of 1, 0 and -1, so it has no sentence,
    // sound, effect or event.
    const Case cases[] = {
        {"up from Bronze", 1, 2, 1, SoundCommon::LEAGUE_PROMOTION, "Promoted! Your next league is Silver.",
         "FX_RankUpBronze", "LEAGUE_RESULT_UP_M", "LEAGUE_UP_1_2"},
        {"stay in Gold", 3, 3, 0, SoundCommon::LEAGUE_STAY, "You stay in the Gold league.", "FX_RankSameGold",
         "LEAGUE_RESULT_STAY_M", "LEAGUE_STAY_3_3"},
        {"down from Sapphire", 4, 3, -1, SoundCommon::LEAGUE_DEMOTION, "Your next league is Gold. You can climb back!",
         "FX_RankDownSapphire", "LEAGUE_RESULT_DOWN_M", "LEAGUE_DOWN_4_3"},
        {"an unknown result", 2, 2, 5, "", "", "", "", ""},
    };
    // The result popup has no rank of its own; it takes the one held by the reward popup, which is
    // why the record below expects "3".
    Reward()->userRanking = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A sound of the case before could still be playing and would spoil the counts below.
        SoundToolkit::StopAll();
        social->events.clear();
        FillResult(c.before, c.after, c.upOrDown);
        // Read beforehand rather than taken as 0, since the count is kept in the device's
        // preferences; only the increase by one is checked.
        const int countBefore = c.countKey.empty() ? 0 : engine::Prefs::GetInt(c.countKey, 0);
        D::Add(D::POPUP_LEAGUERESULT);
        ASSERT_TRUE(Until([] { return Up(Result(), D::POPUP_LEAGUERESULT); }));
        LeagueResultPopup& popup = *Result();
        EXPECT_EQ(TextOf(popup.informText), c.sentence);
        if (!c.sound.empty()) {
            EXPECT_EQ(SoundToolkit::PlayingCount(c.sound), 1);
        }
        // For the unknown result c.sound is empty and matches none of the three, so all of them
        // must be silent.
        for (std::string_view sound : {SoundCommon::LEAGUE_PROMOTION, SoundCommon::LEAGUE_STAY,
                                       SoundCommon::LEAGUE_DEMOTION})
            if (sound != c.sound) {
                EXPECT_EQ(SoundToolkit::PlayingCount(sound), 0) << sound;
            }
        if (c.effect.empty()) {
            EXPECT_FALSE(popup.spawn);
            EXPECT_TRUE(social->events.empty());
        } else {
            ASSERT_TRUE(popup.spawn);
            EXPECT_EQ(popup.spawn->name(), c.effect);
            EXPECT_EQ(popup.spawn->parent(), popup.popupTransform.get());
            EXPECT_EQ(popup.spawn->transform().rectData().anchoredPosition.y, 40.f);
            EXPECT_EQ(engine::Prefs::GetInt(c.countKey, 0), countBefore + 1);
            ASSERT_EQ(Events(c.event).size(), 1u);
        }
        // The finished league, kept for its report.
        const LeagueFinished& finished = AppEventInfo::leagueFinished();
        // Recorded for each case, even the unknown result, and with the finished tier rather than
        // the next: going up from Bronze to Silver records "1".
        EXPECT_EQ(finished.FinishedLeague(), std::to_string(c.before));
        EXPECT_EQ(finished.LeagueRank(), "3");
        EXPECT_EQ(finished.Medal(), "1000");
        // Kept before Close, which clears popup.spawn; the pool is then asked whether it got this
        // very object back.
        engine::GameObject* effect = popup.spawn.get();
        popup.Close();
        ASSERT_TRUE(Until([] { return D::POPUP_STATE() == 0; }));
        EXPECT_FALSE(popup.spawn);
        if (effect) {
            EXPECT_FALSE(engine::PoolManager::Pools(LeagueResultPopup::kEffectPool).IsSpawned(effect));
        }
    }
}

// The result events share one table; the level progression sits after the tier for a promotion
// and after the reward for the others, and the count grows with each showing.
TEST_F(LeagueEndPopupTest, TheResultEventsCarryTheirParametersInOrder) {
    // Chosen so that the event values can be worked out: 195 coins less the 95 earned give the
    // balance of 100 before the event, and level 30 less the 21 at the league's start gives a
    // progression of 9.
    User().coin = 195;
    User().game_level = 30;
    Reward()->userRanking = 3;
    // Takes the names in the order they were added, so a parameter that moves fails the test just
    // as a missing one does.
    const auto keys = [](const testing_support::ScriptedSocialNetwork::LoggedEvent& event) {
        Strings names;
        for (const auto& entry : event.parameters) names.push_back(entry.first);
        return names;
    };
    // The names that open both the promotion and the stay event; each check appends its own tail
    // to them.
    const Strings head = {"PLAYER_UID", "DID_PLAYER_EVER_PAY", "PLAYER_LOGGED_IN_AS",
                          "PLAYER_COIN_BALANCE_BEFORE_EVENT", "PLAYER_LEVEL_HIGHEST_PLAYABLE", "TIME_STAMP_DAY",
                          "TIME_STAMP_TIME_IN_A_DAY"};
    const auto with = [&](Strings tail) {
        Strings all = head;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    // Shown twice with the same tiers to see the count go from 1 to 2. That needs a count that
    // starts at zero, so no earlier promotion between these tiers may be remembered.
    for (int showing = 1; showing <= 2; ++showing) {
        FillResult(1, 2, 1);
        D::Add(D::POPUP_LEAGUERESULT);
        ASSERT_TRUE(Until([] { return Up(Result(), D::POPUP_LEAGUERESULT); }));
        Result()->Close();
        ASSERT_TRUE(Until([] { return D::POPUP_STATE() == 0; }));
    }
    const auto ups = Events("LEAGUE_RESULT_UP_M");
    ASSERT_EQ(ups.size(), 2u);
    EXPECT_EQ(keys(ups[0]), with({"PLAYER_UP_LEAGUE", "LEAGUE_LEVEL_PROGRESSION", "PLAYER_LEAGUE_UP_COUNT",
                                  "PLAYER_TOTAL_MEDAL_POINT", "PLAYER_RANKING_IN_LEAGUE", "REWARD_TYPE",
                                  "REWARD_TYPE_SPECIFIC", "REWARD_COIN_SPECIFIC", "REWARD_ITEM_SPECIFIC",
                                  "DAYS_SPENT_GETTING_REWARD"}));
    EXPECT_EQ(Param(ups[0], "PLAYER_COIN_BALANCE_BEFORE_EVENT"), "100");
    EXPECT_EQ(Param(ups[0], "PLAYER_UP_LEAGUE"), "2");
    EXPECT_EQ(Param(ups[0], "LEAGUE_LEVEL_PROGRESSION"), "9");
    EXPECT_EQ(Param(ups[0], "PLAYER_LEAGUE_UP_COUNT"), "1");
    EXPECT_EQ(Param(ups[1], "PLAYER_LEAGUE_UP_COUNT"), "2");
    EXPECT_EQ(Param(ups[0], "PLAYER_RANKING_IN_LEAGUE"), "3");
    EXPECT_EQ(Param(ups[0], "REWARD_TYPE"), "Coin and Start Item");
    EXPECT_EQ(Param(ups[0], "REWARD_TYPE_SPECIFIC"), "Coin +95 Type 6 +2");
    EXPECT_EQ(Param(ups[0], "REWARD_COIN_SPECIFIC"), "95");
    EXPECT_EQ(Param(ups[0], "REWARD_ITEM_SPECIFIC"), "Type 6 +2");
    EXPECT_EQ(Param(ups[0], "DAYS_SPENT_GETTING_REWARD"), "6");
    // The value to sum carries the account's league_honor_point as a number, next to the parameter
    // table.
    EXPECT_EQ(ups[0].valueToSum, std::optional<float>(1234.f));

    // Stay, with an in-level item, then coins only.
    struct Reward {
        int id;
        const char* type;
        const char* specific;
        const char* item;
    };
    // The item id decides the wording: 3 is in the catalogue as an in-game item, 15 is not in it
    // and becomes "ETC" though its amount is still spelled out, and 0 means no item, so only the
    // coins are named and the item reads "None".
    const Reward rewards[] = {{3, "Coin and Ingame Item", "Coin +95 Type 3 +2", "Type 3 +2"},
                              {15, "ETC", "Coin +95 Type 15 +2", "Type 15 +2"},
                              {0, "Coin Only", "Coin +95", "None"}};
    for (const Reward& r : rewards) {
        SCOPED_TRACE(r.id);
        social->events.clear();
        FillResult(2, 2, 0);
        // Must follow FillResult, which sets the item back to 6. The count of 2 stays even for id
        // 0, so the id alone decides that there is no item.
        Result()->earnedItemID = r.id;
        D::Add(D::POPUP_LEAGUERESULT);
        ASSERT_TRUE(Until([] { return Up(Result(), D::POPUP_LEAGUERESULT); }));
        const auto stays = Events("LEAGUE_RESULT_STAY_M");
        ASSERT_EQ(stays.size(), 1u);
        EXPECT_EQ(keys(stays[0]), with({"PLAYER_STAY_LEAGUE", "PLAYER_LEAGUE_STAY_COUNT", "PLAYER_TOTAL_MEDAL_POINT",
                                        "PLAYER_RANKING_IN_LEAGUE", "REWARD_TYPE", "REWARD_TYPE_SPECIFIC",
                                        "REWARD_COIN_SPECIFIC", "REWARD_ITEM_SPECIFIC", "LEAGUE_LEVEL_PROGRESSION",
                                        "DAYS_SPENT_GETTING_REWARD"}));
        EXPECT_EQ(Param(stays[0], "REWARD_TYPE"), r.type);
        EXPECT_EQ(Param(stays[0], "REWARD_TYPE_SPECIFIC"), r.specific);
        EXPECT_EQ(Param(stays[0], "REWARD_ITEM_SPECIFIC"), r.item);
        Result()->Close();
        ASSERT_TRUE(Until([] { return D::POPUP_STATE() == 0; }));
    }
}

// OK queues the rejoin inform and closes; offline it hides the league button and queues the
// connection popup instead. The back key leaves both end-of-league popups alone.
TEST_F(LeagueEndPopupTest, OkQueuesTheRejoinOrTheConnectionPopupAndTheBackKeyDoesNothing) {
    for (const bool online : {true, false}) {
        SCOPED_TRACE(online ? "online" : "offline");
        // Both passes open the popup online; the connection changes only just before OK, so the
        // button's own check is what is tested.
        reachability->SetOnline(true);
        // Removes the rejoin popup queued by the pass before, which could otherwise open in place
        // of the result or make the check for it pass wrongly.
        D::ResetForTest();
        NetworkManager::Instance()->showLeagueIcon = true;
        Lobby::Existing()->leagueButton->SetActive(true);
        FillResult(1, 2, 1);
        D::Add(D::POPUP_LEAGUERESULT);
        ASSERT_TRUE(Until([] { return Up(Result(), D::POPUP_LEAGUERESULT); }));
        h.PressBack();
        // Half a second of frames gives a close time to show, had the back key started one.
        h.StepFrames(30);
        EXPECT_EQ(D::POPUP_STATE(), D::POPUP_LEAGUERESULT);
        reachability->SetOnline(online);
        // The button is not under popupTransform but beside it, so the search starts from their
        // common parent.
        ASSERT_TRUE(Press(Result()->popupTransform->parent()->FindChild("OKButton")));
        EXPECT_EQ(D::IsContain(D::POPUP_LEAGUEREJOIN), online);
        EXPECT_EQ(D::IsContain(D::POPUP_CONNECTION), !online);
        EXPECT_EQ(NetworkManager::Instance()->showLeagueIcon, online);
        EXPECT_EQ(Shown(Lobby::Existing()->leagueButton), online);
        // Waits for the popup itself to close rather than for state 0, because the popup just
        // queued may open right after it.
        ASSERT_TRUE(Until([] { return !Result()->IsOpen(); }));
    }
    // Undoes the offline pass, and the reset below drops its connection popup, so the reward popup
    // opens from an empty queue.
    reachability->SetOnline(true);
    D::ResetForTest();
    FillReward(2, 10, 0, 0, 12);
    ASSERT_TRUE(OpenReward());
    // Pressed with the green button already showing, so the key is ignored even when the count-up
    // is over and the popup is waiting for the claim.
    h.PressBack();
    h.StepFrames(30);
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_LEAGUEREWARD);
    EXPECT_TRUE(Reward()->IsOpen());
}

} // namespace
