// The league ranking (popup 27): the player's rise up the rows held, the fill of the recycling
// list and its rows, the pinned copy of the player's row, the tier strip, opening and closing.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/Singleton.h"
#include "core/popup/POPUP_DEFINE.h"
#include "economy/LifeManager.h"
#include "engine/Renderers.h"
#include "engine/Time.h"
#include "engine/UIControls.h"
#include "events/LeagueRankingPopup.h"
#include "events/UserItem.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "server/NetworkManager.h"
#include "support/EngineHarness.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

// The name, social id and tier stay at UserInfo's defaults, so tests that depend on them set them
// on the row afterwards.
UserInfo Member(std::string uid, int points, int rank) {
    UserInfo row;
    row.hv_uid = std::move(uid);
    row.honor_point = points;
    row.leagueRank = rank;
    return row;
}

// Singletons, game globals and popup state outlive a test, so they are reset both before and after
// each one. The harness is a member: it exists before SetUp and is destroyed only after TearDown
// has run its reset.
class LeagueRankingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        GameDataManager::Instance()->gameDataContainer = UserGameDataContainer{};
        // "me" ties the player's record to a row: a row with this hv_uid is the player's own. Tier
        // 2 is the default that the result and reward tables below are matched against.
        User().hv_uid = "me";
        User().game_level = 30;
        User().league_type = 2;
    }
    void TearDown() override { Reset(); }
    static void Reset() {
        ResetSingletonsForTest();
        G::ResetForTest();
        D::ResetForTest();
    }
    static UserInfo_Jons& User() { return *NetworkManager::Instance()->userInfo(); }
    static std::vector<UserInfo>& Rows() { return NetworkManager::Instance()->leagueMemberList; }

    testing_support::EngineHarness h;
};

// The player climbs past neighbours with equal or fewer points and stops at the first one with
// more. With 40 points under {50, 40, 40} two rows are passed and rank 4 becomes 2. Under {50, 40,
// 41} the direct neighbour has more, so nothing moves, although the 40 further up would have been
// passed.
TEST_F(LeagueRankingTest, RiseRankCheckPassesMembersWithNoMoreMedalsAndRenumbersTheRows) {
    struct Case {
        const char* name;
        std::vector<int> above;   // points of the rows above the player's, from rank 1
        int points;               // the player's
        int rankAfter;
        std::vector<std::string> orderAfter;
    };
    const std::vector<Case> cases = {
        {"ties go to the player", {50, 40, 40}, 40, 2, {"m0", "me", "m1", "m2"}},
        {"below the member above", {50, 40, 41}, 40, 4, {"m0", "m1", "m2", "me"}},
        {"past everyone", {30, 20, 10}, 30, 1, {"me", "m0", "m1", "m2"}},
    };
    for (const Case& c : cases) {
        // Three rows above give m0 to m2 at ranks 1 to 3, the player at 4 and "last" at 5. "last"
        // must keep its place below the player in every case.
        Rows().clear();
        for (std::size_t i = 0; i < c.above.size(); ++i)
            Rows().push_back(Member("m" + std::to_string(i), c.above[i], static_cast<int>(i) + 1));
        Rows().push_back(Member("me", c.points, static_cast<int>(c.above.size()) + 1));
        Rows().push_back(Member("last", 1, static_cast<int>(c.above.size()) + 2));
        // RiseRankCheck takes no arguments, so the player's record has to agree with the row just
        // built, in rank and in points, before the call.
        User().leagueRank = static_cast<int>(c.above.size()) + 1;
        User().league_honor_point = c.points;

        LeagueRankingPopup::RiseRankCheck();

        EXPECT_EQ(User().leagueRank, c.rankAfter) << c.name;
        std::vector<std::string> order;
        for (std::size_t i = 0; i < Rows().size(); ++i) {
            order.push_back(Rows()[i].hv_uid);
            // Position and rank must stay in step: the row at index i holds rank i + 1, for the
            // passed members as well as for the player.
            EXPECT_EQ(Rows()[i].leagueRank, static_cast<int>(i) + 1) << c.name << " row " << i;
        }
        std::vector<std::string> expected = c.orderAfter;
        expected.push_back("last");
        EXPECT_EQ(order, expected) << c.name;
    }
}

// The player's 99 points beat the 10 above, so a rise would happen if the record said rank 2.
// Ranks 0 and -3 are no place, 1 has nobody above, and 5 lies past the three rows; each must leave
// record and rows untouched.
TEST_F(LeagueRankingTest, RiseRankCheckLeavesTheRowsAloneAtRankOneOrZeroOrOutsideTheRows) {
    for (const int rank : {0, 1, -3, 5}) {
        Rows() = {Member("a", 10, 1), Member("me", 99, 2), Member("b", 5, 3)};
        User().leagueRank = rank;
        User().league_honor_point = 99;
        LeagueRankingPopup::RiseRankCheck();
        EXPECT_EQ(User().leagueRank, rank);
        EXPECT_EQ(Rows()[0].hv_uid, "a") << rank;
        EXPECT_EQ(Rows()[1].leagueRank, 2) << rank;
    }
    // With no rows at all, rank 3 points at nothing; the check must return without indexing the
    // list.
    Rows().clear();
    User().leagueRank = 3;
    LeagueRankingPopup::RiseRankCheck();
    EXPECT_EQ(User().leagueRank, 3);
}

// ---- the popup in the lobby ----

class LeagueRankingPopupTest : public LeagueRankingTest {
protected:
    void SetUp() override {
        // The base reset has to come first, as it resets the game globals; the level limits are
        // set after it and before the lobby is built. The player's level 30 lies between 16 and
        // 60.
        LeagueRankingTest::SetUp();
        G::GameMaxLevel = 60;
        G::leagueStartLevel = 16;
        h.LoadScene(Lobby::kSceneName, &LobbyScene::Build);
        // Popup state is cleared a second time because the lobby was loaded after the first reset,
        // and tests compare POPUP_STATE() with 0.
        D::ResetForTest();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a
        // lobby.
        ASSERT_NE(Lobby::Existing(), nullptr);
    }

    static LeagueRankingPopup& Popup() { return *LeagueRankingPopup::Instance(); }
    static NetworkManager& Net() { return *NetworkManager::Instance(); }

    // `members` rows with points falling by 10 a rank; the player's at `mine`.
    static void Fill(int members, int mine) {
        // Fill(30, 12) gives rank 1 300 points, the player 190 and rank 30 10. The record gets
        // only the rank; its points are left alone.
        Rows().clear();
        for (int r = 1; r <= members; ++r)
            Rows().push_back(Member(r == mine ? "me" : "m" + std::to_string(r), 10 * (members - r + 1), r));
        User().leagueRank = mine;
    }
    // Rows must be held, or a request under way, before this call, otherwise the popup stays
    // closed. The second of frames lets the opening finish.
    void Open() {
        Popup().ShowPopup();
        h.RunSeconds(1.0);
    }
    // A null reference counts as off. Only the object's own flag is read, so an inactive parent
    // does not show here.
    static bool On(const engine::Ref<engine::GameObject>& object) { return object && object->activeSelf(); }
    static bool IsUp() { return On(Popup().Switch); }
    static UserItem& RowView(engine::GameObject& row) { return *row.GetComponent<UserItem>(); }
    static float ContentY() {
        return Popup().ScrollViewContent->transform().rectData().anchoredPosition.y;
    }
    // Moves the content directly instead of dragging; the frame afterwards gives the popup its
    // chance to recycle rows and place the pinned one. Zero is the top of the list and y grows
    // towards the end.
    void ScrollTo(float y) {
        Popup().ScrollViewContent->transform().rectData().anchoredPosition.y = y;
        h.StepFrame();
    }
    // The row object bound to rank r, or none.
    static UserItem* RowOfRank(int r) {
        // Entries can be null, and a row object is rebound while scrolling, so look the row up
        // again after a scroll instead of keeping the pointer.
        for (const engine::Ref<engine::GameObject>& row : Popup().listObj)
            if (row && RowView(*row).userInfo.leagueRank == r) return &RowView(*row);
        return nullptr;
    }
};

// Rank 12 of 30 can be passed in both directions. At the top of the list it is still further down,
// so the copy sits at its designed place; at the end, 93.4 * 23 = 2148.2, it has been scrolled
// past and the copy sits 562 higher; in between the real row is visible and the copy hides.
TEST_F(LeagueRankingPopupTest, ThePinnedRowShowsAtTheBottomAtTheTopOrNotByWhereTheListIsScrolled) {
    Fill(30, 12);
    Open();
    ASSERT_TRUE(IsUp());
    LeagueRankingPopup& p = Popup();
    EXPECT_TRUE(p.top);
    EXPECT_TRUE(p.bottom);
    EXPECT_FLOAT_EQ(p.bottomValue, 93.4f * 23.f);
    const float designedY = p.userRankPosition_y;

    // The last case returns to the start to prove that the 562 offset is taken back and does not
    // add up.
    const struct {
        const char* where;
        float y;
        bool shown;
        float atY;   // offset from the designed place when shown
    } cases[] = {
        {"scrolled to the top", 0.f, true, 0.f},
        {"the real row in view", 700.f, false, 0.f},
        {"scrolled to the end", 93.4f * 23.f, true, 562.f},
        {"back at the top", 0.f, true, 0.f},
    };
    for (const auto& c : cases) {
        ScrollTo(c.y);
        EXPECT_EQ(On(p.UserRank), c.shown) << c.where;
        if (c.shown) {
            EXPECT_FLOAT_EQ(p.UserRank->transform().localPosition.y, designedY + c.atY) << c.where;
        }
    }
    EXPECT_EQ(p.highLightObj->userInfo.hv_uid, "me");
    EXPECT_EQ(p.highLightObj->rankText->text, "12");

    // Rank 3 of 30 lies too near the top for the bottom place: hidden at the top, pinned up later.
    p.Close();
    // The closing has to finish before the rows are replaced and the popup is opened again.
    h.RunSeconds(1.0);
    Fill(30, 3);
    // Dropped so that the second opening does not begin with row objects bound to the first list.
    p.listObj.clear();
    Open();
    EXPECT_FALSE(p.bottom);
    // Walks the whole list one row height at a time; wherever the copy shows, it must be in the
    // upper place.
    for (float y = 0.f; y <= p.bottomValue; y += 93.4f) {
        ScrollTo(y);
        if (On(p.UserRank)) {
            EXPECT_FLOAT_EQ(p.UserRank->transform().localPosition.y, designedY + 562.f) << "at " << y;
        }
    }
}

// The list keeps at most eleven row objects and rebinds them as it scrolls, so thirty members
// never need thirty objects.
TEST_F(LeagueRankingPopupTest, ElevenRowObjectsAreRecycledDownThirtyMembers) {
    Fill(30, 12);
    Open();
    ASSERT_EQ(Popup().listObj.size(), 11u);
    ASSERT_NE(RowOfRank(1), nullptr);
    // Steps of 40 are shorter than a row's 93.4, so no frame skips a whole row. The last step
    // stops at 2120, short of 2148.2, hence the extra scroll to the very end.
    for (float y = 0.f; y <= Popup().bottomValue; y += 40.f) ScrollTo(y);
    ScrollTo(Popup().bottomValue);
    h.StepFrames(3);
    // The size alone would also count null entries, so the live objects are counted.
    int live = 0;
    for (const engine::Ref<engine::GameObject>& row : Popup().listObj) live += row ? 1 : 0;
    EXPECT_EQ(live, 11);
    ASSERT_NE(RowOfRank(30), nullptr) << "the last member is bound at the end";
    EXPECT_EQ(RowOfRank(30)->userInfo.hv_uid, "m30");
    EXPECT_EQ(RowOfRank(30)->honorPointText->text, "10");
    EXPECT_EQ(RowOfRank(1), nullptr) << "the first row's object went to a later member";
}

TEST_F(LeagueRankingPopupTest, BeginnerRowsShowTheRivalsNamesAndStockPicturesAndNoArrows) {
    // In tier 0 the result ranges below would mark ranks 1 to 3 as advancing and 4 to 10 as
    // demoted, yet no row may show an arrow.
    User().league_type = 0;
    *Net().leagueResultInfo() = {{0, 1, 3, 1}, {0, 4, 10, -1}};
    // Ids "-2" and "-7" map to a rival's name and stock picture. "-12" has neither, and "abc" is
    // no number; both fall back to the empty fname and the default picture.
    Rows() = {Member("-2", 50, 1), Member("-7", 40, 2), Member("me", 30, 3), Member("-12", 20, 4),
              Member("abc", 10, 5)};
    User().leagueRank = 3;
    Open();
    const struct {
        int rank;
        const char* name;
        const char* picture;
    } cases[] = {
        {1, "Tobrun", "portrait_stock_2"}, {2, "Vaddo", "portrait_stock_7"}, {3, "You", "portrait_stock_0"},
        {4, "", nullptr},                  {5, "", nullptr},
    };
    for (const auto& c : cases) {
        UserItem* row = RowOfRank(c.rank);
        ASSERT_NE(row, nullptr) << c.rank;
        EXPECT_EQ(row->nameText->text, c.name) << c.rank;
        EXPECT_EQ(row->ImageProfile->sprite, c.picture ? c.picture : NetworkManager::DefaultPicture()) << c.rank;
        EXPECT_FALSE(On(row->Advanced)) << c.rank;
        EXPECT_FALSE(On(row->Demoted)) << c.rank;
    }
    EXPECT_TRUE(On(Popup().inProgressFrame));
    EXPECT_FALSE(On(Popup().leftTimeframe));
    EXPECT_TRUE(On(Popup().tierHighLight[0]));
}

TEST_F(LeagueRankingPopupTest, ARecycledRowShowsOnlyTheArrowAndRewardOfItsNewRank) {
    *Net().leagueResultInfo() = {{2, 1, 3, 1}, {2, 4, 25, 0}, {2, 26, 30, -1}, {1, 1, 30, -1}};
    *Net().leagueRewardInfo() = {{2, 2, 9, 500, 4, 2}, {2, 26, 99, 5, 0, 0}};
    // Result entries read tier, first rank, last rank, outcome; reward entries read tier, rank,
    // then two pairs of id and amount. The tier 1 entry covers all ranks with a demotion and must
    // be ignored for this tier 2 player.
    Fill(30, 12);
    Open();
    UserItem* row = RowOfRank(2);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(On(row->Advanced));
    EXPECT_FALSE(On(row->Demoted));
    EXPECT_TRUE(On(row->listRewardUI[0].root));
    EXPECT_EQ(row->listRewardUI[0].image->sprite, "EarnItem_1");   // coins
    EXPECT_EQ(row->listRewardUI[0].text->text, "500");
    EXPECT_EQ(row->listRewardUI[1].image->sprite, "EarnItem_8");   // dart
    EXPECT_TRUE(On(row->Silver));

    // The second argument is a zero-based index, so 25 binds rank 26. The same object comes back,
    // and everything rank 2 had switched on must be switched off again.
    ASSERT_EQ(Popup().GetReplaceObject(row->gameObject(), 25), row->gameObject());   // rank 26
    EXPECT_FALSE(On(row->Advanced));
    EXPECT_TRUE(On(row->Demoted));
    EXPECT_FALSE(On(row->Silver));
    EXPECT_EQ(row->rankText->text, "26");
    EXPECT_FALSE(On(row->listRewardUI[0].root)) << "a reward id without a picture";
    EXPECT_FALSE(On(row->listRewardUI[1].root));

    // Rank 10 falls in the 4 to 25 range with outcome 0, so the demotion arrow left from rank 26
    // has to go too.
    ASSERT_EQ(Popup().GetReplaceObject(row->gameObject(), 9), row->gameObject());   // rank 10, stays
    EXPECT_FALSE(On(row->Advanced));
    EXPECT_FALSE(On(row->Demoted));
    // Thirty members end at index 29, so index 30 yields null and no row is bound.
    EXPECT_EQ(Popup().GetReplaceObject(row->gameObject(), 30), nullptr) << "past the last member";
}

// A tier is dimmed when it lies above both the current tier and the highest one reached. Tier 1
// with 3 reached dims only Sapphire, the fourth; tier 2 with 0 reached dims Gold and Sapphire.
TEST_F(LeagueRankingPopupTest, TheTierStripLightsThePlayersTierAndDimsTheTiersNotReached) {
    const struct {
        int tier;
        int maxReached;
        float stripX;
        std::array<bool, 4> dimmed;   // Bronze, Silver, Gold, Sapphire
    } cases[] = {
        {4, 0, -140.f, {false, false, false, false}},
        {1, 3, 0.f, {false, false, false, true}},
        {2, 0, 0.f, {false, false, true, true}},
    };
    for (const auto& c : cases) {
        User().league_type = c.tier;
        Net().myMaxLeagueType = c.maxReached;
        Fill(10, 4);
        Popup().listObj.clear();
        Open();
        LeagueRankingPopup& p = Popup();
        p.CheckMyMaxLeague();   // as the league check's reply does
        EXPECT_FLOAT_EQ(p.leagueTypeContent->transform().rectData().anchoredPosition.x, c.stripX) << c.tier;
        // Five highlights, the beginner tier 0 included, of which exactly one is lit. The dimmed
        // groups start at tier 1, so group g stands for tier g + 1.
        for (int t = 0; t <= 4; ++t) EXPECT_EQ(On(p.tierHighLight[static_cast<std::size_t>(t)]), t == c.tier) << c.tier;
        const std::array<const std::array<engine::Ref<engine::Image>, 3>*, 4> pictures = {
            &p.bronzeTierImage, &p.silverTierImage, &p.goldTierImage, &p.SaphireTierImage};
        const std::array<engine::Ref<engine::GameObject>, 4> labels = {p.bronzeText, p.silverText, p.goldText,
                                                                       p.SaphireText};
        for (std::size_t g = 0; g < 4; ++g) {
            const bool dim = c.dimmed[g];
            EXPECT_FLOAT_EQ((*pictures[g])[2]->color.a, dim ? 0.255f : 1.f) << c.tier << " group " << g;
            EXPECT_FLOAT_EQ(labels[g]->GetComponent<engine::Text>()->color.a, dim ? 0.067f : 1.f) << c.tier;
            EXPECT_FLOAT_EQ(labels[g]->GetComponent<engine::Outline>()->effectColor.a, dim ? 0.255f : 1.f) << c.tier;
        }
        EXPECT_FALSE(On(p.inProgressFrame));
        EXPECT_TRUE(On(p.leftTimeframe));
        p.Close();
        h.RunSeconds(1.0);
    }
}

TEST_F(LeagueRankingPopupTest, ThePlayersRowShowsYouWhileLoggedOutAndTheRecordFollowsTheRow) {
    User().fb_uid = "4711";
    User().fname = "Mara";
    // Fill rebuilds the rows, so the changes to single rows must follow it. Index 4 is rank 5, the
    // player.
    Fill(8, 5);
    Rows()[4].fb_uid = "4711";
    Rows()[4].fname = "Mara";
    // Differs from the 40 points Fill gave this row, so the 77 expected in the record later can
    // only have come from the row.
    Rows()[4].honor_point = 77;
    Rows()[3].hv_uid = "1004";   // server ids are decimal
    LifeManager::Instance()->isMedalBuff = 1;
    Open();
    EXPECT_TRUE(On(Popup().MedalBuffObject));
    UserItem* mine = RowOfRank(5);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->nameText->text, "You");
    EXPECT_EQ(mine->nameText->color, (engine::Color{0.25f, 0.074f, 0.792f, 1.f}));
    EXPECT_EQ(mine->ImageProfile->sprite, "portrait_stock_0");
    EXPECT_TRUE(On(mine->YellowFrame));
    EXPECT_TRUE(On(mine->ItemBuff)) << "the medal buff marks the player's row";
    EXPECT_FALSE(On(mine->NormalFrame));
    // Opening the popup writes back to the player's record: the shown name replaces "Mara", and
    // points and rank are taken from the row.
    EXPECT_EQ(User().fname, "You");
    EXPECT_EQ(User().league_honor_point, 77);
    EXPECT_EQ(User().leagueRank, 5);
    UserItem* other = RowOfRank(4);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(On(other->NormalFrame));
    EXPECT_FALSE(On(other->ItemBuff));
    EXPECT_EQ(other->ImageProfile->sprite, "portrait_stock_7") << "a member without a social picture";
    EXPECT_EQ(RowOfRank(3)->ImageProfile->sprite, NetworkManager::DefaultPicture()) << "an id that is no number";
}

// Neither rows nor the isLeagueNetworking flag are set, so there is nothing to show or wait for,
// and the popup state must stay 0.
TEST_F(LeagueRankingPopupTest, WithoutRowsOrARequestThePopupDoesNotOpen) {
    Popup().ShowPopup();
    h.RunSeconds(1.0);
    EXPECT_FALSE(IsUp());
    EXPECT_EQ(D::POPUP_STATE(), 0);
}

// A rank request that fails clears the flag too: the popup that waited fills from the rows held,
// or closes when there are none, instead of staying open and empty.
TEST_F(LeagueRankingPopupTest, TheWaitingPopupFillsOrClosesOnceTheRequestEnds) {
    for (const bool rowsHeld : {false, true}) {
        // The flag alone lets the popup open without rows and wait for them.
        G::isLeagueNetworking = true;
        Rows().clear();
        Popup().listObj.clear();
        Popup().ShowPopup();
        h.StepFrames(3);
        ASSERT_TRUE(IsUp()) << rowsHeld;
        // The rows must be in place before the flag drops, because the end of the request is what
        // makes the popup fill from them or close.
        if (rowsHeld) Fill(9, 2);
        G::isLeagueNetworking = false;   // the reply, or its failure, while the popup still opens
        h.RunSeconds(1.5);
        EXPECT_EQ(IsUp(), rowsHeld) << rowsHeld;
        // Nine members are fewer than the eleven objects the list may keep, so each gets its own.
        EXPECT_EQ(Popup().listObj.size(), rowsHeld ? 9u : 0u);
        EXPECT_EQ(D::POPUP_STATE(), rowsHeld ? D::POPUP_LEAGUERANKING : 0) << rowsHeld;
    }
}

TEST_F(LeagueRankingPopupTest, CloseWaitsForAnInformPageOverTheRankingAndTheBackKeyCloses) {
    Fill(5, 2);
    Open();
    // Only the state is set, without showing the page; that is enough for Close to be ignored.
    // Once the state names the ranking again, the back key closes it.
    D::POPUP_STATE(D::POPUP_LEAGUEREWARDINFROM_NONBEGINNER);
    Popup().Close();
    h.RunSeconds(1.0);
    EXPECT_TRUE(IsUp());
    D::POPUP_STATE(D::POPUP_LEAGUERANKING);
    h.PressBack();
    h.RunSeconds(1.0);
    EXPECT_FALSE(IsUp());
    EXPECT_EQ(D::POPUP_STATE(), 0);
}

TEST_F(LeagueRankingPopupTest, TheLeagueButtonOpensTheRankingFromTheRowsHeld) {
    Lobby& lobby = *Lobby::Existing();
    Net().showLeagueIcon = true;
    // 3,725 seconds are 1 h 2 min 5 s. The five spare seconds keep the text at "01:02" while the
    // test runs, and the comparison leaves out whatever follows the minutes.
    Net().leagueEndTime = static_cast<int>(engine::Time::UtcNowSeconds()) + 3'725;
    Net().gapTime = 0;
    Fill(12, 6);
    // Gives the lobby one frame with the new league values before its button is called.
    h.StepFrame();
    lobby.LeagueButton();
    h.RunSeconds(1.0);
    ASSERT_TRUE(IsUp());
    // Twelve members are one more than the list keeps objects for, so the count stops at eleven.
    EXPECT_EQ(Popup().listObj.size(), 11u);
    EXPECT_EQ(Popup().LeagueLeftTimeText->text.substr(0, 5), "01:02");
}

} // namespace
