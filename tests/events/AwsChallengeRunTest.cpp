// The gift-card challenge headless against the game-server double: which goal the lobby's
// check claims, the information page, the progress rows, the reward popup and its link, and
// what a lost or a refused command does to the records.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "engine/Application.h"
#include "events/AwsChallengeInfoPopup.h"
#include "events/AwsChallengeRewardPopup.h"
#include "lobby/Lobby.h"
#include "server/NetworkManager.h"
#include "support/SceneRun.h"

namespace {

using D = POPUP_DEFINE;
using G = GameGlobalData;

// Drives the gift-card challenge through a running lobby while a server double answers. Tests
// enter the lobby, call Fetch to fill the two global records (the member's goals and the remaining
// stock), close whatever is showing through Idle, then act and compare the records, the popup
// views or the double's list of claimed moments. Some write the global records directly after
// fetching, so a later Fetch would overwrite that setup. The records are static state shared with
// the lobby and the popups, which is why their values decide what those show.
class AwsChallengeRunTest : public testing_support::SceneRunTest {
protected:
    void SetUp() override {
        SceneRunTest::SetUp();
        // Info is static and would carry a granted card from one test into the next. The
        // lost-request test relies on it starting empty.
        AwsChallengeRewardPopup::Info.reset();
        // The launcher records the address instead of opening it. It captures this fixture, so
        // TearDown has to remove it before the fixture is destroyed.
        engine::Application::SetUrlLauncher([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        engine::Application::SetUrlLauncher(nullptr);
        AwsChallengeRewardPopup::Info.reset();
        SceneRunTest::TearDown();
    }

    // Closes what the lobby's start put up (the share intro above level 35) with the back key.
    bool Idle() {
        // Each round waits up to three seconds for an empty queue with no popup, then presses
        // back. The pump with a condition that is never true just lets one second pass, so the
        // closing can finish before the next look.
        for (int tries = 0; tries < 5; ++tries) {
            if (PumpUntil([] { return D::GetNowPopupState() == 0 && D::IsEmpty(); }, 3.0)) return true;
            h.PressBack();
            PumpUntil([] { return false; }, 1.0);
        }
        return false;
    }
    static NetworkManager& Network() { return *NetworkManager::Instance(); }
    static UserInfo_Jons& User() { return *Network().userInfo(); }

    // Subscribes and waits for the stream's first value.
    std::optional<bool> Await(const engine::Observable<bool>& stream) {
        // The callback and the waiting loop share this holder. It stays empty if the stream says
        // nothing within 30 seconds, so a caller comparing with false fails on silence instead of
        // taking it for a refusal.
        auto result = std::make_shared<std::optional<bool>>();
        engine::Subscription subscription = stream.Subscribe([result](const bool& v) {
            // Only the first value counts; one that follows before the subscription is disposed
            // must not replace it.
            if (!*result) *result = v;
        });
        PumpUntil([result] { return result->has_value(); }, 30.0);
        subscription.Dispose();
        return *result;
    }
    bool Fetch() {
        // The stock is asked for only after the information came back true, so a failed first
        // request leaves the stock record as it was.
        return Await(Network().ReqAmazonChallengeInfo()) == true && Await(Network().ReqAmazonProductRemainInfo()) == true;
    }
    static void Stock(int level30, int level100, int treasure) {
        G::awsChallengeReamin.level30_remain = level30;
        G::awsChallengeReamin.level100_remain = level100;
        G::awsChallengeReamin.treasurehunt_remain = treasure;
    }

    std::vector<std::string> opened;
};

TEST_F(AwsChallengeRunTest, TheGoalCheckClaimsTheFirstGoalReached) {
    ASSERT_TRUE(EnterLobbyAs(20));
    ASSERT_TRUE(Fetch());
    struct Case {
        int member, rewarded30, rewarded100, rewardedTreasure;
        int level;
        bool justCleared;
        int treasureLevel;
        bool justClearedTreasure;
        const char* expected;   // the moment asked for, or "" for none
    };
    // The stored level is the one to play next, so goal 50 needs level 51: 51 - 1 = 50 levels
    // cleared. At level 50 the claim is made only with the just-cleared flag, which stands for the
    // step not yet counted. The treasure goal works alike: 6, or 5 with its flag, claims
    // "treasure5".
    const Case cases[] = {
        {1, 0, 0, 0, 51, false, 1, false, "level50"},
        {1, 0, 0, 0, 50, false, 1, false, ""},
        {1, 0, 0, 0, 50, true, 1, false, "level50"},   // right after a clear the level counts one up
        {1, 1, 0, 0, 151, false, 1, false, "level150"},
        {1, 1, 1, 0, 200, false, 6, false, "treasure5"},
        {1, 1, 1, 0, 200, false, 5, true, "treasure5"},
        {1, 1, 1, 1, 200, false, 6, false, ""},        // everything given: nothing asked again
        {0, 0, 0, 0, 200, false, 1, false, ""},        // an old member has no level goals
        {0, 0, 0, 0, 200, false, 6, false, "treasure5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "member " << c.member << " level " << c.level << " treasure "
                                        << c.treasureLevel);
        AWSChallengeInfo& info = G::awsChallengeInfo;
        info.is_new_member = c.member;
        info.is_reward_level30 = c.rewarded30;
        info.is_reward_level100 = c.rewarded100;
        info.is_reward_treasurehunt = c.rewardedTreasure;
        // Time is left in each case, so an expected empty result comes from the goals and not from
        // an ended challenge.
        info.remain_time = 3600;
        User().game_level = c.level;
        User().game_level_tbox = c.treasureLevel;
        G::isClearLevel = c.justCleared;
        G::isClearLevelTbox = c.justClearedTreasure;
        // The double's list keeps growing over the cases, so a claim is recognised by growth
        // beyond this count and not by the list being non-empty.
        const std::size_t before = server.ChallengeRewardMoments().size();
        Lobby::Existing()->CheckAWSChallenge();
        // A case that expects no claim uses up the full two seconds here; that wait is what gives
        // a wrong claim time to arrive.
        PumpUntil([&] { return server.ChallengeRewardMoments().size() > before; }, 2.0);
        const std::vector<std::string> moments = server.ChallengeRewardMoments();
        EXPECT_EQ(moments.size() > before ? moments.back() : std::string(), c.expected);
    }
    // Both flags are static and would make a later test's levels count one higher.
    G::isClearLevel = G::isClearLevelTbox = false;
}

TEST_F(AwsChallengeRunTest, TheInformationShowsOnlyWithTimeLeftAndAnOldMemberSeesTheTreasureGoalAlone) {
    ASSERT_TRUE(EnterLobbyAs(60));
    server.SetChallengeInfo({{"is_new_member", 0}, {"remain_time", 0}});
    // The stock is mixed on purpose: the sold-out marks checked below follow these numbers, 0
    // giving a mark and 3 none, even for level goals whose descriptions are hidden from an old
    // member.
    server.SetChallengeStock({{"level30_remain", 0}, {"level100_remain", 3}, {"treasurehunt_remain", 0}});
    ASSERT_TRUE(Fetch());
    ASSERT_TRUE(Idle());

    // No time left: nothing shows, and the popup still counts as not shown.
    PopupManager::Instance()->Showpopup(D::POPUP_AWS_CHALLENGE_INFO);
    // Two frames give a popup that wrongly opens the chance to register before the state is read.
    h.StepFrames(2);
    EXPECT_EQ(D::GetNowPopupState(), 0);
    EXPECT_FALSE(G::isAlreadyShowAwsChallengeInfo);

    // Written straight into the record, without a new fetch, so the remaining time is the one
    // thing that differs from the refused showing above.
    G::awsChallengeInfo.remain_time = 60;
    PopupManager::Instance()->Showpopup(D::POPUP_AWS_CHALLENGE_INFO);
    ASSERT_TRUE(Shown(D::POPUP_AWS_CHALLENGE_INFO));
    EXPECT_TRUE(G::isAlreadyShowAwsChallengeInfo);
    const UIAwsChallengeInfo& view = *AwsChallengeInfoPopup::Instance()->ui;
    EXPECT_FALSE(view.goDesc30Lv->activeSelf());
    EXPECT_FALSE(view.goDesc100Lv->activeSelf());
    EXPECT_TRUE(view.goDescTreasure->activeSelf());
    EXPECT_TRUE(view.goSoldoutLv30->activeSelf());
    EXPECT_FALSE(view.goSoldoutLv100->activeSelf());
    EXPECT_TRUE(view.goSoldoutLvTreasure->activeSelf());
    ASSERT_TRUE(Press("OKButton"));
    ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == 0; }, 3.0));
}

TEST_F(AwsChallengeRunTest, TheProgressRowsShowEachGoal) {
    ASSERT_TRUE(EnterLobbyAs(20));
    // Level 160 means 159 cleared, past both level goals. The rows below therefore show what a
    // given card and an empty stock do to a goal that has been reached.
    User().game_level = 160;
    User().game_level_tbox = 3;
    server.SetChallengeInfo({{"is_new_member", 1}, {"remain_time", 3600}, {"is_reward_level30", 1}});
    server.SetChallengeStock({{"level30_remain", 5}, {"level100_remain", 0}, {"treasurehunt_remain", 4}});
    ASSERT_TRUE(Fetch());
    ASSERT_TRUE(Idle());
    // Above the player's level of 160, so the treasure map counts as closed and its go button must
    // be off.
    G::treasure_start_level = 250;

    AwsChallengeProgressPopup* popup = AwsChallengeProgressPopup::Instance();
    ASSERT_NE(popup, nullptr);
    popup->ShowPopup();
    ASSERT_TRUE(Shown(D::POPUP_AWS_CHALLENGE_PROGRESS));
    UIAwsChallengeProgress& view = *popup->ui;
    struct Row {
        UIAwsChallengeProgressRow* row;
        const char* text;
        float slider;
        bool rewardIcon, soldOutIcon, goUsable;
    };
    // The first row has 159 cleared levels but shows 50/50, with a full slider. The second would
    // be reached as well, yet its stock of 0 wins: the ended text, an empty slider and the
    // sold-out icon. The third has treasure level 3, so 3 - 1 = 2 of 5, and 2 / 5 = 0.4.
    const Row rows[] = {
        {view.rowLv30.get(), "50/50", 1.f, true, false, false},   // given, and clamped to the goal
        {view.rowLv100.get(), "Challenge ended", 0.f, false, true, false},
        {view.rowTreasure.get(), "2/5", 0.4f, false, false, false},   // the map is not open yet
    };
    for (const Row& r : rows) {
        ASSERT_NE(r.row, nullptr);
        SCOPED_TRACE(r.row->gameObject()->name());
        EXPECT_TRUE(r.row->gameObject()->activeSelf());
        EXPECT_EQ(r.row->txtProgress->text, r.text);
        EXPECT_FLOAT_EQ(r.row->slider->value(), r.slider);
        EXPECT_EQ(r.row->goRewardIcon->activeSelf(), r.rewardIcon);
        EXPECT_EQ(r.row->goSoldOutIcon->activeSelf(), r.soldOutIcon);
        EXPECT_EQ(r.row->btnGo->interactable, r.goUsable);
    }
    // A sold-out goal's card picture is drawn at half opacity, besides getting its icon.
    EXPECT_FLOAT_EQ(view.rowLv100->imgGiftCard->color.a, 0.5f);
    EXPECT_NE(view.txtRemainTime->text.find("Remaining time  "), std::string::npos);

    // The time text follows the countdown.
    const std::string before = view.txtRemainTime->text;
    // No frame is pumped between this write and the next read, so the text must be updated by the
    // assignment itself and not by a per-frame refresh.
    G::awsChallengeInfo.remain_time = 1800;
    EXPECT_NE(view.txtRemainTime->text, before);

    // An old member sees the treasure row only; from the map's level its go button works.
    G::treasure_start_level = 46;
    // The popup is reopened because the member kind is read when it shows. Waiting for the state
    // to return to 0 keeps the closing from running into the second showing.
    popup->Close();
    ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == 0; }, 3.0));
    G::awsChallengeInfo.is_new_member = 0;
    popup->ShowPopup();
    ASSERT_TRUE(Shown(D::POPUP_AWS_CHALLENGE_PROGRESS));
    EXPECT_FALSE(view.rowLv30->gameObject()->activeSelf());
    EXPECT_FALSE(view.rowLv100->gameObject()->activeSelf());
    EXPECT_TRUE(view.rowTreasure->btnGo->interactable);
}

TEST_F(AwsChallengeRunTest, AGrantedCardOpensItsPopupWhichMarksTheGoalAndOpensTheLink) {
    ASSERT_TRUE(EnterLobbyAs(60));
    server.SetChallengeRewardUrl("https://gifts.example.com/card/xyz");
    ASSERT_TRUE(Fetch());
    // These are the double's own defaults, a new member and ten cards, which the rest of the test
    // builds on.
    EXPECT_EQ(G::awsChallengeInfo.is_new_member, 1);
    EXPECT_EQ(G::awsChallengeReamin.level30_remain.Value(), 10);
    ASSERT_TRUE(Idle());

    // Every challenge command carries the reward group.
    for (const engine::Json& params : server.ChallengeParams()) EXPECT_TRUE(params.contains("RewardGroupId"));

    // Calls the claim directly, past the level check, so the outcome depends on the goal's record
    // and the server's reply alone.
    Lobby::Existing()->GetChallengeRewardURL(MOMENT_TYPE::level50);
    ASSERT_TRUE(Shown(D::POPUP_AWS_CHALLENGE_REWARD));
    EXPECT_EQ(server.ChallengeRewardMoments(), (std::vector<std::string>{"level50"}));
    // The record names and the moments differ: the moment level50 is kept in is_reward_level30,
    // and level150 in the level100 fields.
    EXPECT_EQ(G::awsChallengeInfo.is_reward_level30.Value(), 1) << "opening the card counts as given";
    UIAwsChallengeReward& view = *AwsChallengeRewardPopup::Instance()->ui;
    EXPECT_EQ(view.txtRewardPrice->text, "$3");
    EXPECT_EQ(view.txtRewardDesc->text, "Clear 50 levels");
    EXPECT_EQ(view.txtRewardButton->text, "Accept your $3 gift card");
    // One press both opens the link and closes the popup; the lines below check each effect.
    ASSERT_TRUE(Press("EarnRewardButton"));
    EXPECT_EQ(opened, (std::vector<std::string>{"https://gifts.example.com/card/xyz"}));
    ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == 0; }, 3.0));

    // Given once: never asked again.
    Lobby::Existing()->GetChallengeRewardURL(MOMENT_TYPE::level50);
    // Half a second leaves room for a wrong second request to reach the double; the count must
    // still be 1 from the first claim.
    h.RunSeconds(0.5);
    EXPECT_EQ(server.ChallengeRewardMoments().size(), 1u);
}

TEST_F(AwsChallengeRunTest, ALostRequestLeavesTheRecordsAndARefusalEndsTheGoal) {
    ASSERT_TRUE(EnterLobbyAs(60));
    ASSERT_TRUE(Fetch());
    ASSERT_EQ(G::awsChallengeInfo.remain_time.Value(), 86'400);

    // Lost on the way: nothing the server said, so nothing changes.
    for (const char* cmd : {"get_ev_amazon_info", "get_ev_amazon_product", "set_ev_amazon_reward"})
        server.FailTransport(cmd);
    // Each stream still has to deliver false when the request is lost; a stream that stayed silent
    // would keep its caller waiting.
    EXPECT_EQ(Await(Network().ReqAmazonChallengeInfo()), false);
    EXPECT_EQ(Await(Network().ReqAmazonProductRemainInfo()), false);
    EXPECT_EQ(Await(Network().ReqAmazonRewardInfo(MOMENT_TYPE::level150)), false);
    EXPECT_EQ(G::awsChallengeInfo.remain_time.Value(), 86'400);
    EXPECT_EQ(G::awsChallengeInfo.is_new_member, 1);
    EXPECT_EQ(G::awsChallengeReamin.level30_remain.Value(), 10);
    EXPECT_EQ(G::awsChallengeReamin.level100_remain.Value(), 10);
    EXPECT_EQ(G::awsChallengeReamin.treasurehunt_remain.Value(), 10);
    EXPECT_FALSE(AwsChallengeRewardPopup::Info.has_value());
    for (const char* cmd : {"get_ev_amazon_info", "get_ev_amazon_product", "set_ev_amazon_reward"})
        server.FailTransport(cmd, false);

    // A delivered refusal of the reward: that goal has no cards left.
    server.AnswerUnsuccessful("set_ev_amazon_reward");
    // The stream gives false just as for a lost request, so the stock is what tells the two apart.
    // Only the goal asked for drops from 10 to 0; its neighbour keeps 10.
    EXPECT_EQ(Await(Network().ReqAmazonRewardInfo(MOMENT_TYPE::level150)), false);
    EXPECT_EQ(G::awsChallengeReamin.level100_remain.Value(), 0);
    EXPECT_EQ(G::awsChallengeReamin.level30_remain.Value(), 10);

    // A delivered refusal of the information is the server's word: no time left.
    server.AnswerUnsuccessful("get_ev_amazon_info");
    // Unlike the reward, a refused information request yields true, because the answer was
    // received and applied: the remaining time falls from 86,400 to 0.
    EXPECT_EQ(Await(Network().ReqAmazonChallengeInfo()), true);
    EXPECT_EQ(G::awsChallengeInfo.remain_time.Value(), 0);
}

} // namespace
