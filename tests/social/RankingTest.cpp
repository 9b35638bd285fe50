// Rankings: the per-level friends cache ("game_level_rank"), the world lists
// ("get_world_rank") and the ranking popup (12) with its tabs and rows.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/LevelRankingInfo.h"
#include "core/popup/PopupManager.h"
#include "core/popup/PopupSceneRegistry.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/HttpClient.h"
#include "engine/Scene.h"
#include "engine/UIControls.h"
#include "social/RankingPopup.h"
#include "social/SocialFixture.h"
#include "social/ViewRankingTab.h"

namespace social_tests {
namespace {

using D = POPUP_DEFINE;
using G = GameGlobalData;
using Main = RankingPopup::MainState;
using Sub = RankingPopup::SubState;

// Tests the rankings in three parts: the per-level cache, the world ranking request, and the popup
// that fills its tabs from the friends' records and the world lists. The fixtures build on each
// other: RankingTest sets up the player "me" and the score thresholds of ten levels, and
// RankingPopupTest adds a login, the friends and a small lobby to open the popup in. Replies are
// set on the test server before the call that asks for them; the tests then pump frames until a
// callback, a row or the popup's state shows that the reply was handled.
UserInfo_Jons Friend(std::string hv, std::string fb, std::string name, int level, int crystal, int gold) {
    UserInfo_Jons f;
    f.hv_uid = std::move(hv);
    f.fb_uid = std::move(fb);
    f.name = std::move(name);
    f.game_level = level;
    f.crystal_star_point = crystal;
    f.gold_star_point = gold;
    return f;
}

// Scores travel as text, which lets a case send "junk". The rank is 0 in every entry, so the order
// a test sees can only come from the scores.
engine::Json RankingEntry(std::string hv, std::string score) {
    return {{"rank", 0}, {"hv_uid", hv}, {"fb_uid", "fb" + hv}, {"best_score", score}, {"star_point", 1}};
}

class RankingTest : public SocialTest {
protected:
    void SetUp() override {
        SocialTest::SetUp();
        GameDataManager* data = GameDataManager::Instance();
        // The data manager is a shared instance, so its container is replaced before the player's
        // record is filled in; nothing of an earlier test may remain.
        data->gameDataContainer = UserGameDataContainer{};
        data->myHVUID = "me";
        UserInfo_Jons& user = *network->userInfo();
        user.hv_uid = "me";
        user.fb_uid = "fbme";
        user.name = "Me";
        user.game_level = 40;
        user.crystal_star_point = 7;
        user.gold_star_point = 55;
        // The locally stored id has to agree with the two set above. A later test sets it to
        // "off", and the requests then carry no hv_uid.
        LocalDataManager::Instance()->SetHVUID("me");
        GameLevelDataContainer records;
        // Level n has its record at index n - 1, and the ten records match the ten levels the
        // caches are built for.
        for (int gid = 1; gid <= 10; ++gid) {
            GameInfo_Json info;
            info.star_point_1 = 1000;
            info.star_point_2 = 2000;
            // Odd on purpose of the arithmetic: the mean of 2000 and 3001 is 2500.5, so the
            // expected 2500 shows that the half is dropped.
            info.star_point_3 = 3001;
            records.gameRankList.push_back(info);
        }
        data->gameLevelInfo = std::move(records);
    }

    // The ids of a served list, in order.
    static std::vector<std::string> Names(const std::vector<GameRank_Json>& list) {
        std::vector<std::string> names;
        // An entry without an hv_uid is named by its fb_uid, so no entry drops out and the result
        // is as long as the list.
        for (const GameRank_Json& e : list) names.push_back(e.hv_uid.empty() ? e.fb_uid : e.hv_uid);
        return names;
    }
    // The params of the last command of that name the double received (null when none).
    engine::Json LastParams(const std::string& cmd) const {
        // Each match overwrites the one before, so the last command wins. With no match the value
        // stays null, which is why the world rank tests check is_object() before they read a
        // member.
        engine::Json params;
        for (const auto& envelope : server.Envelopes())
            for (const auto& command : envelope)
                if (command.cmd == cmd) params = command.params;
        return params;
    }
    // Counts commands, not requests, as one envelope can hold several. Tests call
    // server.ClearRecord() first when only later commands should count.
    int SentCount(const std::string& cmd) const {
        int n = 0;
        for (const std::string& name : Commands()) n += name == cmd;
        return n;
    }

    // The storage that a LevelRankingInfo works on, with level n at index n - 1. It is a member of
    // the fixture so that it outlives the caches, which are locals of the tests. An empty ranking
    // means that the level has not been stored yet.
    std::vector<GameRankList> levels;
};

// ---- the level cache ----

TEST_F(RankingTest, ALevelIsPaddedWithStockRankersOnlyAtTwoEntriesOrFewerAndSortedByScore) {
    // Up to two entries get the five stock rankers added, three get none. With friends a (1200)
    // and b (2600) the scores merge to 3001, 2600, 2500, 2000, 1500, 1200, 1000, so b stands
    // second and a last but one. A reply with no list counts as one with no friends.
    struct Case {
        const char* name;
        engine::Json ranking;
        std::vector<std::string> served;
    };
    const std::vector<Case> cases = {
        {"no friends", engine::Json::array(), {"Vaddo", "Ziva", "Zevo", "Zudava", "Tobrun"}},
        {"two friends", engine::Json::array({RankingEntry("a", "1200"), RankingEntry("b", "2600")}),
         {"Vaddo", "b", "Ziva", "Zevo", "Zudava", "a", "Tobrun"}},
        {"three friends", engine::Json::array({RankingEntry("a", "5"), RankingEntry("b", "junk"), RankingEntry("c", "90")}), {"c", "a", "b"}},
        {"no list in the reply", nullptr, {"Vaddo", "Ziva", "Zevo", "Zudava", "Tobrun"}},
    };
    LevelRankingInfo cache(levels, 10);
    int level = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses a level of its own, because a level once served is kept and would not be
        // requested again.
        ++level;
        server.SetLevelRanking(level, c.ranking);
        // The optional tells "not called yet" from "called with an empty list", which a plain
        // vector could not.
        std::optional<std::vector<GameRank_Json>> served;
        cache.SetFriendList(level, [&](std::vector<GameRank_Json>& list) { served = list; });
        ASSERT_TRUE(PumpUntil([&] { return served.has_value(); }));
        EXPECT_EQ(Names(*served), c.served);
        EXPECT_EQ(served->size(), levels[static_cast<std::size_t>(level - 1)].ranking.size());
    }
    // Stock scores: the thresholds and the two means; text that is no number ranks at 0.
    const std::vector<GameRank_Json>& stock = levels[0].ranking;
    // Level 1 had no friends, so it holds the stock rankers alone: 3001, 2000 and 1000 are the
    // thresholds, (3001 + 2000) / 2 gives 2500 and (2000 + 1000) / 2 gives 1500.
    std::vector<int> scores;
    for (const GameRank_Json& e : stock) scores.push_back(e.nBestScore);
    EXPECT_EQ(scores, (std::vector<int>{3001, 2500, 2000, 1500, 1000}));
    EXPECT_EQ(stock[1].best_score, "2500");
    // Level 3 is the case with the score "junk": it falls behind 90 and 5 but keeps its place in
    // the list.
    EXPECT_EQ(levels[2].ranking.back().nBestScore, 0);

    // Served again from the cache: no request.
    server.ClearRecord();
    bool again = false;
    // For a stored level the callback runs inside the call, so the result is read with no frame
    // pumped. Seven is the two friends and the five stock rankers.
    cache.SetFriendList(2, [&](std::vector<GameRank_Json>& list) { again = list.size() == 7; });
    EXPECT_TRUE(again);
    EXPECT_EQ(SentCount("game_level_rank"), 0);
}

TEST_F(RankingTest, TwoCrossingServesHandEachReplyOnlyToTheCallerOfItsLevel) {
    // Either reply may come first; the later caller gets its own level in both orders.
    for (const bool firstIsSlow : {false, true}) {
        SCOPED_TRACE(firstIsSlow ? "the first level's reply comes last" : "the first level's reply comes first");
        // A new cache on the same vector has to start with empty rankings. If level 5 were still
        // filled from the first round, its callback would run at once and firstCalls would be 1.
        LevelRankingInfo cache(levels, 10);
        // Three entries for each level keep the stock rankers out, so the names show plainly whose
        // reply ended up where.
        server.SetLevelRanking(5, engine::Json::array({RankingEntry("five", "10"), RankingEntry("five2", "9"), RankingEntry("five3", "8")}),
                               firstIsSlow ? 300ms : 0ms);
        server.SetLevelRanking(6, engine::Json::array({RankingEntry("six", "10"), RankingEntry("six2", "9"), RankingEntry("six3", "8")}),
                               firstIsSlow ? 0ms : 300ms);
        int firstCalls = 0;
        std::optional<std::vector<std::string>> second;
        cache.SetFriendList(5, [&](std::vector<GameRank_Json>&) { ++firstCalls; });
        // The cache holds one waiting callback, so this call takes the place of the one for level
        // 5. The reply for level 5 is still stored under its own level; only nobody is told.
        cache.SetFriendList(6, [&](std::vector<GameRank_Json>& list) { second = Names(list); });
        ASSERT_TRUE(PumpUntil([&] { return second.has_value() && !levels[4].ranking.empty(); }));
        // Both replies are in by now. The extra frames would bring out a late call of the replaced
        // callback.
        PumpFrames(5);
        EXPECT_EQ(*second, (std::vector<std::string>{"six", "six2", "six3"}));
        EXPECT_EQ(firstCalls, 0) << "the first callback was replaced";
        EXPECT_EQ(Names(levels[4].ranking), (std::vector<std::string>{"five", "five2", "five3"}));
        EXPECT_FALSE(cache.HasPendingCallback());
    }
}

TEST_F(RankingTest, OfflineServesTheStockRankersAndAFailedRequestAsksAgainNextTime) {
    LevelRankingInfo cache(levels, 10);
    reachability->SetOnline(false);
    int served = 0;
    // Offline the callback runs inside the call, with the five stock rankers alone.
    cache.SetFriendList(3, [&](std::vector<GameRank_Json>& list) { served = static_cast<int>(list.size()); });
    EXPECT_EQ(served, 5);
    reachability->SetOnline(true);
    served = 0;
    cache.SetFriendList(3, [&](std::vector<GameRank_Json>& list) { served = static_cast<int>(list.size()); });
    // Back online the level is still answered from the store, so a ranking cached offline is not
    // replaced by asking the server.
    EXPECT_EQ(served, 5) << "what was cached offline stays";
    PumpFrames(10);
    EXPECT_EQ(SentCount("game_level_rank"), 0);

    server.FailTransport("game_level_rank");
    bool called = false;
    cache.SetFriendList(4, [&](std::vector<GameRank_Json>&) { called = true; });
    // A failed request does not run the callback, so the log line is the only sign that it is
    // over. The limit is longer than elsewhere to leave the failure time to show.
    ASSERT_TRUE(PumpUntil([&] { return CountLog("send_game_level_rank error") > 0; }, 15000ms));
    EXPECT_FALSE(called);
    // The failure stores nothing. That is what makes the next call for level 4 send a new request;
    // stock rankers stored here would have blocked it.
    EXPECT_TRUE(levels[3].ranking.empty());
    server.FailTransport("game_level_rank", false);
    cache.SetFriendList(4, [&](std::vector<GameRank_Json>&) { called = true; });
    ASSERT_TRUE(PumpUntil([&] { return called; }));
    // No ranking was set for level 4, so six is the one entry of the test server's own answer plus
    // the five stock rankers.
    EXPECT_EQ(levels[3].ranking.size(), 6u);
}

// ---- get_world_rank ----

TEST_F(RankingTest, WorldRankRepliesGiveTheTopListTheChampionTextAndThePlayersRank) {
    // The table fixes how rank_my is read: a number up to 1000 stays, 1001 becomes 999, the text
    // "12" also becomes 999, and a missing rank gives -1. Champion points are passed on for the
    // level key and come back empty for gold. A missing top list is a failure, while an empty one
    // is a success with "{}".
    struct Case {
        const char* name;
        std::string key;
        engine::Json item;
        bool succeeds;
        std::string top;
        std::string champion;
        int myRank;
    };
    // The member's name packs hv_uid, fb_uid and name, split by bars, and its value is the score
    // as text. The list is passed on as text, so the callback gets it unparsed.
    const engine::Json top = {{"a|fa|Ann", "9"}};
    const std::vector<Case> cases = {
        {"rank 1000 stays", "world_rank_crystal_trophy", {{"rank_top_100", top}, {"rank_my", 1000}}, true,
         R"({"a|fa|Ann":"9"})", "", 1000},
        {"above 1000", "world_rank_crystal_trophy", {{"rank_top_100", top}, {"rank_my", 1001}}, true,
         R"({"a|fa|Ann":"9"})", "", 999},
        {"a string rank", "world_rank_gold_trophy", {{"rank_top_100", top}, {"rank_my", "12"}}, true,
         R"({"a|fa|Ann":"9"})", "", 999},
        {"no rank, champion points ignored for gold", "world_rank_gold_trophy",
         {{"rank_top_100", top}, {"rank_champ_point", {{"a", 3}}}}, true, R"({"a|fa|Ann":"9"})", "", -1},
        {"champion points for the level key", "world_rank_game_level",
         {{"rank_top_100", engine::Json::object()}, {"rank_champ_point", {{"a", 3}}}, {"rank_my", 2}}, true, "{}",
         R"({"a":3})", 2},
        {"no top list", "world_rank_game_level", {{"rank_my", 2}}, false, "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.SetWorldRank(c.key, c.item);
        // Cleared for each case, so that the parameters read below belong to this case's request
        // and not to an earlier one with the same key.
        server.ClearRecord();
        // Both callbacks write here, which gives three states: empty while the request runs, then
        // true or false.
        std::optional<bool> ok;
        std::string gotTop, gotChampion;
        int gotRank = 0;
        network->GetWorldRanking(
            c.key,
            [&](const std::string& t, const std::string& champ, int rank) {
                ok = true;
                gotTop = t;
                gotChampion = champ;
                gotRank = rank;
            },
            [&] { ok = false; });
        ASSERT_TRUE(PumpUntil([&] { return ok.has_value(); }));
        EXPECT_EQ(*ok, c.succeeds);
        if (!c.succeeds) continue;
        EXPECT_EQ(gotTop, c.top);
        EXPECT_EQ(gotChampion, c.champion);
        EXPECT_EQ(gotRank, c.myRank);
        const engine::Json params = LastParams("get_world_rank");
        ASSERT_TRUE(params.is_object());
        EXPECT_EQ(params.value("rank_key", std::string()), c.key);
        EXPECT_EQ(params.value("hv_uid", std::string()), "me");
    }
}

TEST_F(RankingTest, WorldRankWithoutAnAccountCarriesNoCommonParameters) {
    LocalDataManager::Instance()->SetHVUID("off");
    bool done = false;
    // Both callbacks end the wait, because the test looks at what was sent and not at how it was
    // answered.
    network->GetWorldRankByLevel([&](const std::string&, const std::string&, int) { done = true; }, [&] { done = true; });
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    const engine::Json params = LastParams("get_world_rank");
    ASSERT_TRUE(params.is_object());
    EXPECT_FALSE(params.contains("hv_uid"));
    EXPECT_EQ(params.value("rank_key", std::string()), "world_rank_game_level");
}

// ---- the popup ----

class RankingPopupTest : public RankingTest {
protected:
    // The friend list is made for the ranking rules: it holds the player's own record, two friends
    // tied at level 20, and one without an fb_uid whose level 50 would lead the list if it were
    // counted. Login and the friends permission are both set, as the popup has a separate panel
    // for each.
    void SetUp() override {
        RankingTest::SetUp();
        FacebookManager& social = StartManager();
        social.isFBLogin = true;
        social.Permission_User_Friends = true;
        *network->friendsList() = {Friend("me", "fbme", "Me", 40, 7, 55), Friend("f30", "fb30", "Thirty", 30, 9, 1),
                                   Friend("f20a", "fb20a", "TwentyA", 20, 3, 2),
                                   Friend("f20b", "fb20b", "TwentyB", 20, 2, 3), Friend("f10", "fb10", "Ten", 10, 1, 4),
                                   Friend("nofb", "", "NoSocialId", 50, 0, 0)};
        // A lobby with just what the popup needs: a parent to be created under and the blocker,
        // which starts switched off. They are registered while the scene is being built, so
        // Showpopup finds them afterwards.
        h.LoadScene("Lobby", [this](engine::Scene&) {
            G::CURRENT_SCENE = G::LOBBY_SCENE;
            engine::GameObject* canvas = engine::GameObject::CreateUI("LobbyCanvas");
            blocker = engine::GameObject::CreateUI("PopupBlocker", canvas);
            blocker->SetActive(false);
            engine::GameObject* root = engine::GameObject::CreateUI("PopupTrans", canvas);
            PopupSceneRegistry::Register(G::LOBBY_SCENE, root, blocker);
        });
    }
    RankingPopup& Open() {
        PopupManager::Instance()->Showpopup(D::POPUP_RANKING);
        RankingPopup* popup = RankingPopup::Instance();
        EXPECT_NE(popup, nullptr);
        // Gives the popup a second of running time to finish opening before a test reads its rows
        // and tabs.
        h.RunSeconds(1.0);
        return *popup;
    }
    static std::vector<std::string> Ids(const std::vector<RankingPopup::RankInfo>& list) {
        std::vector<std::string> ids;
        for (const auto& row : list) ids.push_back(row.hv_uid);
        return ids;
    }
    static std::vector<int> Ranks(const std::vector<RankingPopup::RankInfo>& list) {
        std::vector<int> ranks;
        for (const auto& row : list) ranks.push_back(row.rank);
        return ranks;
    }
    // The row objects of a tab, in list order.
    static std::vector<ItemsAllRanking*> Rows(ViewRankingTab& tab) {
        std::vector<ItemsAllRanking*> rows;
        for (const auto& object : tab.listObj)
            if (object) rows.push_back(object->GetComponent<ItemsAllRanking>());
        return rows;
    }
    engine::GameObject* blocker = nullptr;
};

TEST_F(RankingPopupTest, FriendsAreRankedOneTwoTwoFourAndFriendsWithoutASocialIdAreLeftOut) {
    // Set before Open(), since the popup picks its first main tab while opening: friends here,
    // world when the flag is true.
    G::worldRankingActivated = false;
    RankingPopup& popup = Open();
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_RANKING);
    EXPECT_EQ(popup.currentMainState, Main::FRIENDS);
    EXPECT_EQ(popup.currentSubState, Sub::LEVEL);
    EXPECT_FALSE(popup.uiRanking->goWorldFriendsTab->activeSelf()) << "no main tab bar without world ranking";

    const auto& level = popup.listFriendsLevel;
    // Six records less the one without an fb_uid. That one has the highest level, so the player
    // could not stand first below if it had slipped in.
    ASSERT_EQ(level.size(), 5u);
    EXPECT_EQ(Ids(level).front(), "me");
    // Equal values share a rank and the next row takes its position in the list: levels 40, 30,
    // 20, 20, 10 give 1, 2, 3, 3, 5.
    EXPECT_EQ(Ranks(level), (std::vector<int>{1, 2, 3, 3, 5}));
    // The same order without the player: 30, 20, 20, 10 rank 1, 2, 2, 4.
    std::vector<RankingPopup::RankInfo> friends(level.begin() + 1, level.end());
    // The copied rows still carry 2, 3, 3, 5 from the full list. UpdateRank sets them anew from
    // the order and the values, without sorting.
    RankingPopup::UpdateRank(friends);
    EXPECT_EQ(Ranks(friends), (std::vector<int>{1, 2, 2, 4}));

    ViewRankingTab& tab = *popup.uiRanking->viewLevelTab;
    EXPECT_TRUE(tab.gameObject()->activeSelf());
    EXPECT_FALSE(popup.uiRanking->viewCrystalTab->gameObject()->activeSelf());
    const std::vector<ItemsAllRanking*> rows = Rows(tab);
    ASSERT_EQ(rows.size(), 5u);
    // The fourth row is the second of the tied friends, so the text shows the shared rank and not
    // the row number.
    EXPECT_EQ(rows[3]->TextRankNo->text, "3");
    EXPECT_EQ(rows[1]->txtLevel_friends->text, "30");
    EXPECT_TRUE(rows[1]->frameFriends->activeSelf());
    EXPECT_FALSE(rows[0]->buttonSend->activeSelf()) << "no send button on the player's row";
    EXPECT_TRUE(rows[1]->buttonSend->activeSelf());
}

TEST_F(RankingPopupTest, WithoutWorldRankingTheOpeningStillWaitsForTheWorldListsAndAFailureCloses) {
    G::worldRankingActivated = false;
    server.FailTransport("get_world_rank");
    RankingPopup& popup = Open();
    // Closing alone is not enough to wait for: requests still on their way could change the
    // popup's state during the checks below.
    ASSERT_TRUE(PumpUntil([&] { return !popup.IsOpen() && engine::Engine::Current().http().Pending() == 0; }));
    EXPECT_GE(SentCount("get_world_rank"), 1) << "asked for by the wait, not by the creation";
    EXPECT_FALSE(popup.IsWaitingForWorldRanking());
    // The whole list is compared, so this also shows that the ranking popup did not queue itself
    // to open again.
    EXPECT_EQ(D::listPopup, std::vector<int>{D::POPUP_CONNECTION});
    EXPECT_FALSE(network->isNetWorking) << "the wait display went with the wait";
}

TEST_F(RankingPopupTest, WithWorldRankingAFailedListClosesThePopupAndQueuesTheConnectionPopup) {
    G::worldRankingActivated = true;
    // Only the gold list is spoilt, and the other two keep the server's good answers, so one
    // failed list is enough to close the popup.
    server.SetWorldRank("world_rank_gold_trophy", nullptr);
    RankingPopup& popup = Open();
    ASSERT_TRUE(PumpUntil([&] { return !popup.IsOpen() && engine::Engine::Current().http().Pending() == 0; }));
    EXPECT_EQ(D::listPopup, std::vector<int>{D::POPUP_CONNECTION});
    // The other two lists travel side by side with the failed one; a reply that comes after the
    // failure is still a good list and is kept, so only the failed one is known to be cleared.
    EXPECT_FALSE(popup.worldGoldRankingLoaded);
}

TEST_F(RankingPopupTest, WorldListsSkipMalformedKeysKeepPositionsAndAppendThePlayer) {
    G::worldRankingActivated = true;
    // Ranks come from the positions of the members, so the order in which they are added counts.
    // It has to be kept by the Json type: sorted by name, "bad|twoparts" would come before
    // "b|fb|Bob" and shift the ranks.
    engine::Json top = engine::Json::object();
    top["a|fa|Ann"] = "500";
    top["b|fb|Bob"] = "400";
    top["c|fc|Cy"] = "300";
    top["bad|twoparts"] = "250";
    // Three parts make this a valid row, so Dee stays in the list; only the fb_uid, which holds
    // path characters, is emptied.
    top["d|../../x|Dee"] = "200";
    server.SetWorldRank("world_rank_crystal_trophy", {{"rank_top_100", top}, {"rank_my", 1001}});
    engine::Json withMe = engine::Json::object();
    withMe["x|fx|Xa"] = "90";
    // Here the player is already among the served rows, unlike in the other two lists, where the
    // row has to be appended.
    withMe["me|fbme|Me"] = "55";
    server.SetWorldRank("world_rank_gold_trophy", {{"rank_top_100", withMe}, {"rank_my", 2}});
    // Served with the lower level first and without rank_my. The list must come out as 70, 60 and
    // the player's own 40, and the player's rank as -1.
    server.SetWorldRank("world_rank_game_level", {{"rank_top_100", {{"a|fa|Ann", "60"}, {"b|fb|Bob", "70"}}}});

    RankingPopup& popup = Open();
    ASSERT_TRUE(PumpUntil([&] { return popup.IsWorldRankingLoaded() && !popup.IsWaitingForWorldRanking(); }));
    EXPECT_TRUE(popup.IsOpen());
    EXPECT_EQ(popup.currentMainState, Main::WORLD);

    // Crystal arrived while its tab waited: ranked again after the player's row was appended.
    EXPECT_EQ(Ids(popup.listWorldCrystal), (std::vector<std::string>{"a", "b", "c", "d", "me"}));
    // The appended row takes its value from the player's own record, the 7 crystal points of the
    // set-up, as the reply has no score for the player.
    EXPECT_EQ(popup.listWorldCrystal[4].value, 7);
    EXPECT_EQ(popup.listWorldCrystal[3].fb_uid, "") << "an unsafe social id never becomes a portrait key";
    EXPECT_EQ(popup.myWorldRankCrystal, 999);
    EXPECT_EQ(popup.myWorldRankGold, 2);
    EXPECT_EQ(popup.myWorldRankLevel, -1);
    EXPECT_EQ(Ids(popup.listWorldLevel), (std::vector<std::string>{"b", "a", "me"})) << "highest level first";

    // The reader itself: the skipped member's position counts, the player comes last with rank 0.
    std::vector<RankingPopup::RankInfo> list;
    ASSERT_TRUE(popup.ParsingWorldData(top, list, Sub::CRYSTAL));
    EXPECT_EQ(Ranks(list), (std::vector<int>{1, 2, 3, 5, 0}));
    EXPECT_EQ(list.back().hv_uid, "me");
    // The value is the number 5 and not the text "5". One such value fails the whole list, and the
    // rows from the call before are cleared with it, so no half-read list is left.
    EXPECT_FALSE(popup.ParsingWorldData(engine::Json{{"a|b|c", 5}}, list, Sub::GOLD)) << "a value that is no string";
    EXPECT_TRUE(list.empty());

    // World rows: the world layout, no send button.
    ViewRankingTab& tab = *popup.uiRanking->viewCrystalTab;
    ASSERT_FALSE(tab.listObj.empty());
    ItemsAllRanking* first = Rows(tab).front();
    EXPECT_TRUE(first->frameWorld->activeSelf());
    EXPECT_FALSE(first->buttonSend->activeSelf());
    EXPECT_FALSE(first->CheckObj->activeSelf());
    EXPECT_EQ(first->txtTrophy_world->text, "500");
    // Calls the handler directly, past the hidden button: a world row must refuse to send by
    // itself.
    first->OnPressSendLifeButton();
    EXPECT_FALSE(first->sendPending);
}

TEST_F(RankingPopupTest, ALifeSentFromAFriendRowMarksTheFriendInAllThreeTabs) {
    G::worldRankingActivated = false;
    RankingPopup& popup = Open();
    ViewRankingTab& level = *popup.uiRanking->viewLevelTab;
    // Index 1 is the first friend, as the player leads the level list and has no send button.
    ItemsAllRanking* row = Rows(level)[1];
    ASSERT_EQ(row->hv_uid, "f30");
    // A failed send leaves the row as it was, its button usable again.
    server.FailTransport("social_life");
    row->OnPressSendLifeButton();
    EXPECT_TRUE(row->sendPending) << "the button is off while the send is on its way";
    // While the send runs the button is still visible but does not react. It is hidden only once a
    // life has been sent.
    EXPECT_FALSE(row->buttonSend->GetComponent<engine::Button>()->interactable);
    // A second press during the send, which must not disturb the first one or leave the row stuck
    // in the pending state.
    row->OnPressSendLifeButton();
    ASSERT_TRUE(PumpUntil([&] { return !row->sendPending; }, 15000ms));
    EXPECT_TRUE(row->buttonSend->activeSelf());
    EXPECT_TRUE(row->buttonSend->GetComponent<engine::Button>()->interactable);
    EXPECT_EQ(popup.listFriendsLevel[1].life_remain_time, 0);
    server.FailTransport("social_life", false);
    // Drops the failed attempt from the record, so the count below covers the successful send
    // alone.
    server.ClearRecord();

    row->OnPressSendLifeButton();
    ASSERT_TRUE(PumpUntil([&] { return row->CheckObj->activeSelf(); }));
    EXPECT_EQ(SentCount("social_life"), 1) << "one send per press while pending";
    EXPECT_EQ(LastParams("social_life").value("to", std::string()), "f30");

    // One reply has to reach all three lists, since each tab holds its own copy of the friend's
    // row. The other friends must stay at 0.
    for (const auto* list : {&popup.listFriendsCrystal, &popup.listFriendsGold, &popup.listFriendsLevel})
        for (const auto& r : *list) EXPECT_EQ(r.life_remain_time, r.hv_uid == "f30" ? 12000 : 0) << r.hv_uid;
    for (ViewRankingTab* tab : {popup.uiRanking->viewCrystalTab.get(), popup.uiRanking->viewGoldTab.get(), &level})
        for (ItemsAllRanking* r : Rows(*tab))
            if (r->hv_uid == "f30") {
                EXPECT_TRUE(r->CheckObj->activeSelf());
                EXPECT_FALSE(r->buttonSend->activeSelf());
            }
    // The mark is also kept in the friend's record, outside the popup's own lists.
    EXPECT_EQ(network->GetUserInfoByFBUid("fb30")->life_remain_time, 12000);

    // Reopened: the mark stays, a refill of a tab keeps it.
    popup.OnClose();
    h.RunSeconds(1.0);
    // The reference from the first Open() is used again below, so the test relies on the popup
    // object outliving its close.
    Open();
    popup.ChangeState(Main::FRIENDS, Sub::CRYSTAL, true);
    for (ItemsAllRanking* r : Rows(*popup.uiRanking->viewCrystalTab))
        if (r->hv_uid == "f30") {
            EXPECT_TRUE(r->CheckObj->activeSelf());
        }
}

TEST_F(RankingPopupTest, TwoOverlappingLifeSendsEachMarkTheirOwnRow) {
    G::worldRankingActivated = false;
    RankingPopup& popup = Open();
    const std::vector<ItemsAllRanking*> rows = Rows(*popup.uiRanking->viewLevelTab);
    ASSERT_GE(rows.size(), 4u);
    ItemsAllRanking* first = rows[1];
    ItemsAllRanking* second = rows[2];
    ASSERT_EQ(first->hv_uid, "f30");
    ASSERT_EQ(second->hv_uid, "f20a");
    // Both sends start before any frame is pumped, so neither reply can have come when the second
    // begins. Each send has to remember its own friend.
    first->OnPressSendLifeButton();
    second->OnPressSendLifeButton();
    ASSERT_TRUE(PumpUntil([&] { return !first->sendPending && !second->sendPending; }));
    EXPECT_TRUE(first->CheckObj->activeSelf());
    EXPECT_TRUE(second->CheckObj->activeSelf());
    // f20b has the same level and rank as f20a, so a reply matched by anything but the friend's id
    // could have marked this row.
    EXPECT_FALSE(rows[3]->CheckObj->activeSelf()) << rows[3]->hv_uid;
    EXPECT_EQ(network->GetUserInfoByFBUid("fb30")->life_remain_time, 12000);
    EXPECT_EQ(network->GetUserInfoByFBUid("fb20a")->life_remain_time, 12000);
    EXPECT_EQ(network->GetUserInfoByFBUid("fb20b")->life_remain_time, 0);
    std::vector<std::string> sent = server.LivesSent();
    // Sorted because the test makes no claim about which of the two lives reaches the server
    // first.
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (std::vector<std::string>{"f20a", "f30"}));
}

TEST_F(RankingPopupTest, AFriendsRowInAnotherTabOrRecycledWaitsForTheLifeOnItsWay) {
    G::worldRankingActivated = false;
    RankingPopup& popup = Open();
    ItemsAllRanking* level = Rows(*popup.uiRanking->viewLevelTab)[1];
    ASSERT_EQ(level->hv_uid, "f30");
    ItemsAllRanking* crystal = nullptr;
    // The crystal tab has its rows filled although the level tab is the one on show, so the same
    // friend has a second row object to press.
    for (ItemsAllRanking* r : Rows(*popup.uiRanking->viewCrystalTab))
        if (r->hv_uid == "f30") crystal = r;
    ASSERT_NE(crystal, nullptr);
    level->OnPressSendLifeButton();
    // Another row but the same friend: the block has to go by the friend, as this row's own button
    // has not been pressed.
    crystal->OnPressSendLifeButton();
    // The level row shows the same friend again, as a recycled row would, before the reply.
    level->SetItem(Main::FRIENDS, Sub::LEVEL, 2, "fb30", "Friend 30", 30, 0, "f30", 0);
    EXPECT_TRUE(level->sendPending);
    level->OnPressSendLifeButton();
    ASSERT_TRUE(PumpUntil([&] { return crystal->CheckObj->activeSelf(); }));
    // Leaves time for a second life sent by mistake to reach the server, so that the count below
    // would include it.
    h.RunSeconds(0.5);
    EXPECT_EQ(SentCount("social_life"), 1) << "one life per friend while it is on its way";
}

TEST_F(RankingPopupTest, AGuestSeesTheLoginPanelAndTheSubTabsChangeNothing) {
    G::worldRankingActivated = false;
    // Turned off after the set-up has logged in and before Open(), because the popup decides
    // between the guest panel and the lists when it opens.
    FacebookManager::Instance()->isFBLogin = false;
    RankingPopup& popup = Open();
    EXPECT_TRUE(popup.uiRanking->goGuest->activeSelf());
    EXPECT_FALSE(popup.uiRanking->goPermission->activeSelf());
    EXPECT_EQ(popup.currentSubState, Sub::NONE);
    // Switching the toggle has the same effect as a tap on the sub tab. For a guest the state
    // stays at NONE and the tab behind it stays hidden.
    popup.uiRanking->toggleGold->setIsOn(true);
    EXPECT_EQ(popup.currentSubState, Sub::NONE);
    EXPECT_FALSE(popup.uiRanking->viewGoldTab->gameObject()->activeSelf());

    // Offline, the login button closes the popup and queues it behind the connection popup.
    reachability->SetOnline(false);
    popup.OnFBLoginButton();
    h.RunSeconds(1.0);
    EXPECT_FALSE(popup.IsOpen());
    EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_RANKING, D::POPUP_CONNECTION}));
}

TEST_F(RankingPopupTest, ShareResultsFourAndFiveCloseThePopup) {
    G::worldRankingActivated = false;
    // Every result gets a popup opened for it, so one that closes the popup cannot affect the next
    // round.
    for (const int result : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(result);
        RankingPopup& popup = Open();
        popup.OnAfterSharingAction(result);
        h.RunSeconds(1.0);
        EXPECT_EQ(popup.IsOpen(), result < 4);
        if (popup.IsOpen()) {
            // Results 1 to 3 leave the popup open, so it is closed by hand and given time to
            // finish before the next round opens it again.
            popup.OnClose();
            h.RunSeconds(1.0);
        }
    }
}

} // namespace
} // namespace social_tests
