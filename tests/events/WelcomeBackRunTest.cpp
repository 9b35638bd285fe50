// The welcome-back rewards in headless runs through the real scenes: against our game server
// after a seeded absence, the 4-6-day popup (65) and the 7-day box (74) and series (75); against
// the double, claims refused, lost or answered empty, offers and series the server never sends,
// and the lobby's ask for the 7-day series until one request succeeds. A reward is granted, and
// reported to analytics, only once the server has said yes to its claim.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/popup/POPUP_DEFINE.h"
#include "economy/LifeManager.h"
#include "engine/GameObject.h"
#include "engine/Json.h"
#include "engine/Templates.h"
#include "gameserver/Account.h"
#include "gameserver/GameServer.h"
#include "events/MothersDayWelcomePopup.h"
#include "events/UIMothersEvent.h"
#include "events/UIWelcomeback7Days.h"
#include "events/UIWelcomebackPopup.h"
#include "events/WelcomeBackOver7DaysInformPopup.h"
#include "events/WelcomeBackOver7DaysRewardPopup.h"
#include "events/WelcomeBackPopup.h"
#include "lobby/Lobby.h"
#include "platform/EventParameters.h"
#include "server/NetworkManager.h"
#include "support/GameServerDouble.h"
#include "support/SceneRun.h"
#include "support/ServerSeeds.h"

namespace {

using D = POPUP_DEFINE;
using G = GameGlobalData;
using testing_support::GameServerDouble;
using testing_support::Reply;

// Builds the option list handed to the double: an array of one row, whose braces nest as array,
// row, key and value pairs. The tests pass "65" even where they expect popup 74 or 75 to come up.
engine::Json StartUpOrder(const std::string& order) {
    return engine::Json::array({{{"oid", 1}, {"option_id", "popup_order_num"}, {"option_value", order}}});
}

// Day 1 of seven rewards (two counted items, five timed buffs), day 2 of five, day 3 of five.
engine::Json Series(int daysNum, int canReceive) {
    // The two arguments choose the situation: Series(1, 1) has day 1 to claim, Series(3, 1) the
    // last day, and Series(1, 0) nothing to claim today. The pairs are reward id and amount. The
    // amounts of day 1 differ from one another, so a reward booked on the wrong timer or item
    // shows up in the checks.
    return GameServerDouble::DormantInfo(
        daysNum, canReceive, 5000,
        {GameServerDouble::DormantDay(1, {{2, 1}, {3, 2}, {9, 600}, {10, 1800}, {16, 3600}, {17, 900}, {23, 1200}}),
         GameServerDouble::DormantDay(2, {{2, 1}, {3, 1}, {4, 1}, {5, 1}, {15, 1}}),
         GameServerDouble::DormantDay(3, {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {15, 3}})});
}

// The base class is a parameter so that the runs against the real server and those against the
// double share these helpers. Because that base depends on the template argument, its members have
// to be reached through this->.
template <class Run>
class WelcomeBackRun : public Run {
protected:
    // The reward type of every welcome-back reward event so far, in order.
    std::vector<std::string> RewardEvents() const {
        // The list is rebuilt from all recorded events at each call, so it covers the whole test
        // up to now. Comparing it with a vector of one entry therefore also proves that the event
        // was not reported twice.
        std::vector<std::string> types;
        for (const auto& event : this->sdk->events)
            if (event.name == "WELCOMEBACK_REWARD_RECEIVED_M") {
                // An event without the type parameter yields "?", which fails the comparison
                // visibly instead of dereferencing a null pointer.
                const platform::EventValue* type = event.parameters.Find("WELCOMEBACK_REWARD_TYPE");
                types.push_back(type ? platform::EventValueText(*type) : std::string("?"));
            }
        return types;
    }
    // Gives false if the button cannot be pressed or if the claim button has not appeared within
    // five seconds. The tests call it before pressing "ClaimButton", which stays hidden while the
    // box is closed.
    bool OpenBox() {
        if (!this->Press("TapToOpenButton")) return false;
        return this->PumpUntil(
            [] {
                // The view is fetched anew at each poll and may be null, which counts as not open
                // yet.
                const UIWelcomeback7DaysBox* view = WelcomeBackOver7DaysRewardPopup::Instance()->uiBox.get();
                return view && view->BtnClaim()->gameObject()->activeInHierarchy();
            },
            5.0);
    }
};

// A returning player of our game server, away for some days since the last start.
class WelcomeBackRunTest : public WelcomeBackRun<testing_support::GameServerRunTest> {
protected:
    // The order matters: the account must exist before items and an absence can be attached to it,
    // and all of it must be stored before the lobby start that brings the offer. One each of items
    // 2 and 3 gives the tests a known count to add to.
    bool EnterAfter(int level, int daysAway) {
        accountId = SeedAccount(level);
        game->store().Run([&](gameserver::Transaction& tx) {
            gameserver::account::AddItems(tx, accountId, 2, 1);
            gameserver::account::AddItems(tx, accountId, 3, 1);
        });
        testing_support::SeedAbsence(*this, accountId, daysAway);
        return EnterLobby();
    }
};

class WelcomeBackRunFaultTest : public WelcomeBackRun<testing_support::SceneRunTest> {
protected:
    // Sets up the double's account with the same stock as EnterAfter, one each of items 2 and 3,
    // so a granted reward reads as one plus its amount.
    bool EnterWithItems(int level) {
        return EnterLobbyAs(level, [](GameServerDouble::Account& a) {
            a.items[2] = 1;
            a.items[3] = 1;
        });
    }
};

// Five days fall in the 4-6-day range, so popup 65 comes up and the event carries "D4~6". The
// amounts are read from the offer the server sent and not written out here, so the test follows
// the shipped data.
TEST_F(WelcomeBackRunTest, AFiveDayAbsenceOffersTheRewardWhichTheServersYesGrants) {
    ASSERT_TRUE(EnterAfter(10, 5));
    // This run keeps the server's own popup order instead of using StartUpOrder, hence
    // CloseUntilShown where the runs against the double can wait with Shown.
    ASSERT_TRUE(CloseUntilShown(D::POPUP_WELCOMEBACK));
    WelcomeBackPopup& popup = *WelcomeBackPopup::Instance();
    const Network::contents::Respnse_Welcomeback& offer = *NetworkManager::Instance()->welcomeback();
    EXPECT_EQ(offer.remain_time, 86'400);
    // goReward1 is the art for an offer of one reward and goReward2 the art for two; one of them
    // is active at a time, not one per reward.
    EXPECT_FALSE(popup.ui->goReward1->activeSelf());
    EXPECT_TRUE(popup.ui->goReward2->activeSelf()) << "the shipped offer holds two rewards";

    // The turtle buff runs with 600 s left; the lives are not unlimited.
    LifeManager& lives = *LifeManager::Instance();
    // Known starting values make the sums checkable: the free time starts at 0 and must end at the
    // first amount, while the turtle buff must keep its 600 s and gain the second amount on top.
    lives.InitTurtleTick();
    lives.isTurtleBuff = 1;
    lives.TurtleBuffTime = 600;
    lives.isFreeLife = 0;
    lives.freeFeedTime = 0;

    ASSERT_TRUE(Press("ClaimButton"));
    // The reply arrives some frames after the press, so the run is pumped until the popup has
    // closed before anything is checked.
    ASSERT_TRUE(PumpUntil([&] { return !popup.IsOpen(); }, 30.0));
    EXPECT_EQ(Sent("set_ev_welcomeback_reward"), 1);
    EXPECT_EQ(lives.isFreeLife, 1);
    EXPECT_EQ(lives.freeFeedTime, offer.reward_1_num);
    EXPECT_EQ(lives.TurtleBuffTime, 600 + offer.reward_2_num);
    EXPECT_FALSE(D::IsContain(D::POPUP_CONNECTION));
    EXPECT_EQ(RewardEvents(), std::vector<std::string>{"D4~6"});

    // The back key leaves the popup open.
    popup.ShowPopup();
    ASSERT_TRUE(Shown(D::POPUP_WELCOMEBACK));
    h.PressBack();
    h.RunSeconds(1.0);
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_WELCOMEBACK);
}

// Eight days away lead to the seven-day series instead of popup 65. The test follows it through
// both popups: box 74 is opened and claimed, then 75 shows day 1 as done and day 2 as next.
TEST_F(WelcomeBackRunTest, AnEightDayAbsenceOpensTheBoxOfDayOneAndTheSeriesShowsDayTwo) {
    ASSERT_TRUE(EnterAfter(30, 8));
    ASSERT_TRUE(CloseUntilShown(D::POPUP_WELCOMEBACK_OVER7DAYS_REWARD));
    WelcomeBackOver7DaysRewardPopup& box = *WelcomeBackOver7DaysRewardPopup::Instance();
    ASSERT_TRUE(box.goBoxOpenFX);
    // One image and text pair stands for one reward, and the shipped path shows five here.
    EXPECT_EQ(box.goBoxOpenFX->GetComponent<FXWelcomebackRewardBox>()->listImgTxtPair.size(), 5u);
    EXPECT_FALSE(box.uiBox->BtnClaim()->gameObject()->activeSelf());
    h.PressBack();
    h.RunSeconds(0.5);
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_WELCOMEBACK_OVER7DAYS_REWARD) << "the back key does nothing on 74";

    // Day 1 of the shipped path: a punch gun, on the device and on the server.
    ASSERT_TRUE(OpenBox());
    EXPECT_EQ(GameUtils::GetItemCountByIID(2), 1) << "nothing before the claim";
    ASSERT_TRUE(Press("ClaimButton"));
    ASSERT_TRUE(Shown(D::POPUP_WELCOMEBACK_OVER7DAYS_INFORM));
    // Sent counts requests. It is checked again after 75 is closed, to show that the overview
    // sends no claim of its own.
    EXPECT_EQ(Sent("set_claim_dormant"), 1);
    EXPECT_EQ(RewardEvents(), std::vector<std::string>{"D7+1"});
    EXPECT_EQ(GameUtils::GetItemCountByIID(2), 2);
    EXPECT_EQ(Items(2), 2);

    // 75: day 1 claimed, the arrow on day 2, the next day's reward in a UTC day (the server's
    // calendar stands at midnight), counted down since.
    WelcomeBackOver7DaysInformPopup& series = *WelcomeBackOver7DaysInformPopup::Instance();
    UIWelcomeback7DaysPopup& view = *series.uiPopup;
    // A reference, not a copy: the countdown keeps changing this field, so the label below is
    // compared with the value of the moment.
    const int& remain = NetworkManager::Instance()->welcomebackOver7DaysRewardInfo->remain_time;
    // Up to two seconds may have passed between the reply and this check, which the lower bound
    // allows for: 86,400 - 2 = 86,398.
    EXPECT_GE(remain, 86'398);
    EXPECT_LE(remain, 86'400);
    EXPECT_EQ(view.txtRemainTime->text, GameUtils::MakeHourTimeString(remain));
    // GetBox counts from 0, so box 0 is day 1, box 1 is day 2 and box 2 carries the text "Day 3".
    EXPECT_FALSE(view.GetBox(0)->goArrow->activeSelf());
    EXPECT_TRUE(view.GetBox(1)->goArrow->activeSelf());
    EXPECT_EQ(view.GetBox(1)->imgBox->sprite, "welcomeback_box_closed");
    EXPECT_EQ(view.GetBox(2)->txtDay->text, "Day 3");
    ASSERT_TRUE(Press("CloseButton"));
    // Waits until 75 is no longer the current popup, not until none is left: with the server's own
    // order another popup may follow.
    ASSERT_TRUE(PumpUntil([] { return D::POPUP_STATE() != D::POPUP_WELCOMEBACK_OVER7DAYS_INFORM; }, 5.0));
    EXPECT_EQ(Sent("set_claim_dormant"), 1);
}

// The same claim is tried three times, refused, lost and finally accepted, to show that a failure
// neither grants nor uses up the offer.
TEST_F(WelcomeBackRunFaultTest, TheFourToSixDayRewardWaitsForTheServersYes) {
    server.SetGameData("optionList", StartUpOrder("65"));
    // One reward of 3600 s with id 17, which in this offer lengthens the turtle buff. In the
    // seven-day series that buff has id 16, while 17 lengthens the UFO buff, so the two id sets
    // must not be mixed.
    server.SetWelcomeback(GameServerDouble::WelcomebackOffer(4, 86'400, 17, 3600));
    ASSERT_TRUE(EnterWithItems(10));
    ASSERT_TRUE(Shown(D::POPUP_WELCOMEBACK));
    WelcomeBackPopup& popup = *WelcomeBackPopup::Instance();
    EXPECT_TRUE(popup.ui->goReward1->activeSelf());
    EXPECT_FALSE(popup.ui->goReward2->activeSelf());

    // The turtle buff runs with 600 s left.
    LifeManager& lives = *LifeManager::Instance();
    lives.InitTurtleTick();
    lives.isTurtleBuff = 1;
    lives.TurtleBuffTime = 600;

    // Refused, then lost: nothing is granted, the connection popup comes, the offer stays.
    for (const bool lost : {false, true}) {
        SCOPED_TRACE(lost ? "lost" : "refused");
        if (lost) {
            // The refusal set in the round before is lifted first, so that this round tests the
            // lost transport alone.
            server.AnswerSuccessful("set_ev_welcomeback_reward");
            server.FailTransport("set_ev_welcomeback_reward");
        } else {
            server.AnswerUnsuccessful("set_ev_welcomeback_reward");
        }
        ASSERT_TRUE(Press("ClaimButton"));
        ASSERT_TRUE(PumpUntil([this] { return Shown(D::POPUP_CONNECTION); }, 60.0));
        EXPECT_EQ(lives.TurtleBuffTime, 600);
        // The welcome-back popup closes on a failed claim too, so a closed popup is no proof of a
        // grant. That is why the rounds check the buff time, and why the test has to show the
        // popup again itself.
        EXPECT_FALSE(popup.IsOpen());
        h.PressBack();
        // State 0 means that no popup is up. Waiting for it makes sure that the connection popup
        // has gone before the offer is shown again.
        ASSERT_TRUE(PumpUntil([] { return D::POPUP_STATE() == 0; }, 5.0));
        popup.ShowPopup();
        ASSERT_TRUE(Shown(D::POPUP_WELCOMEBACK));
    }
    // This counter holds the claims the double has accepted, unlike Sent, which counts requests:
    // two presses have failed by now, and it still stands at 0.
    EXPECT_EQ(server.WelcomebackClaims(), 0);
    EXPECT_TRUE(RewardEvents().empty());

    // Passing false lifts the transport failure. The refusal was already lifted in the second
    // round, so the next claim goes through.
    server.FailTransport("set_ev_welcomeback_reward", false);
    ASSERT_TRUE(Press("ClaimButton"));
    ASSERT_TRUE(PumpUntil([&] { return !popup.IsOpen(); }, 30.0));
    EXPECT_EQ(server.WelcomebackClaims(), 1);
    // The reward is added to the running buff and does not replace it: 600 + 3600 = 4200.
    EXPECT_EQ(lives.TurtleBuffTime, 4200);
    EXPECT_FALSE(D::IsContain(D::POPUP_CONNECTION));
    EXPECT_EQ(RewardEvents(), std::vector<std::string>{"D4~6"});
    for (const auto& event : sdk->events) {
        if (event.name != "WELCOMEBACK_REWARD_RECEIVED_M") continue;
        std::vector<std::string> keys;
        for (const auto& [key, value] : event.parameters) keys.push_back(key);
        // The vectors are compared element by element, so a parameter that is added, dropped or
        // moved fails here. A change to the event's parameters has to be made in this list as
        // well, in the order in which they are sent.
        EXPECT_EQ(keys, (std::vector<std::string>{"PLAYER_COIN_BALANCE_BEFORE_EVENT", "PLAYER_APP_VERSION",
                                                  "PLAYER_TOTAL_SPENT_IN_DOLLAR", "PLAYER_TOTAL_PURCHASE_COUNT",
                                                  "PLAYER_AVERAGE_PRICE_PER_PURCHASE", "PLAYER_DAYS_SINCE_INSTALL",
                                                  "PLAYER_DAYS_SINCE_LAST_PURCHASE", "PLAYER_DAYS_SINCE_LAST_LOGIN",
                                                  "PLAYER_LEVEL_HIGHEST_PLAYABLE", "PLAYER_NUMBER_OF_GAME_FRIENDS",
                                                  "DID_PLAYER_EVER_PAY", "WELCOMEBACK_REWARD_TYPE", "PLATFORM",
                                                  "PLAYER_UID", "PLAYER_LOGGED_IN_AS"}));
    }

    // The back key leaves the popup open.
    popup.ShowPopup();
    ASSERT_TRUE(Shown(D::POPUP_WELCOMEBACK));
    h.PressBack();
    h.RunSeconds(1.0);
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_WELCOMEBACK);
}

// The offer has two reward slots, and both may hold the same id. For two unlimited-life rewards
// the times add up, 1800 + 3600 = 5400. With 10 and 16 the first alone counts, giving 1800, and a
// single 11 gives nothing at all. The claim still succeeds and closes the popup in all three
// cases.
TEST_F(WelcomeBackRunFaultTest, TwoUnlimitedLifeRewardsAddUpAndOtherIdsAreIgnored) {
    const struct {
        int reward1, amount1, reward2, amount2;
        int freeSeconds;
        bool twoRewardArt;
    } cases[] = {{10, 1800, 10, 3600, 5400, true}, {10, 1800, 16, 3600, 1800, true}, {11, 900, 0, 0, 0, false}};
    ASSERT_TRUE(EnterWithItems(10));
    NetworkManager& network = *NetworkManager::Instance();
    LifeManager& lives = *LifeManager::Instance();
    WelcomeBackPopup& popup = *WelcomeBackPopup::Instance();
    for (const auto& c : cases) {
        // Names the case in a failure message by both ids: 1010, 1016 or 1100.
        SCOPED_TRACE(c.reward1 * 100 + c.reward2);
        // Claims add to whatever time is running, so the counters go back to zero first. Otherwise
        // the 5400 s of the first case would carry over into the second.
        lives.isFreeLife = 0;
        lives.freeFeedTime = 0;
        lives.isTurtleBuff = 0;
        lives.TurtleBuffTime = 0;
        // The offer is written straight into the client's copy, which the popup shows and grants
        // from. That way one lobby start serves all cases.
        Network::contents::Respnse_Welcomeback& offer = *network.welcomeback();
        offer.sid = 5;
        offer.remain_time = 3600;
        offer.reward_1 = c.reward1;
        offer.reward_1_num = c.amount1;
        offer.reward_2 = c.reward2;
        offer.reward_2_num = c.amount2;
        popup.ShowPopup();
        ASSERT_TRUE(Shown(D::POPUP_WELCOMEBACK));
        // The art depends on whether a second reward is present, not on whether it can be granted:
        // the ignored 16 still brings the art for two, and an id of 0 brings the art for one.
        EXPECT_EQ(popup.ui->goReward2->activeSelf(), c.twoRewardArt);
        ASSERT_TRUE(Press("ClaimButton"));
        ASSERT_TRUE(PumpUntil([&] { return !popup.IsOpen(); }, 30.0));
        EXPECT_EQ(lives.freeFeedTime, c.freeSeconds);
        EXPECT_EQ(lives.isFreeLife, c.freeSeconds > 0 ? 1 : 0);
        EXPECT_EQ(lives.TurtleBuffTime, 0) << "16 is no reward of this offer";
    }
}

// Follows day 1 of the double's series from the closed box through the claim to the overview.
// Unlike the run on the shipped data, the rewards are known here, so the test can check the exact
// amounts, the reward slots and the countdown.
TEST_F(WelcomeBackRunFaultTest, ASevenDayBoxIsClaimedAndTheSeriesShowsTheNextDay) {
    server.SetGameData("optionList", StartUpOrder("65"));
    server.SetDormantInfo(Series(1, 1));
    ASSERT_TRUE(EnterWithItems(30));
    ASSERT_TRUE(Shown(D::POPUP_WELCOMEBACK_OVER7DAYS_REWARD));
    WelcomeBackOver7DaysRewardPopup& box = *WelcomeBackOver7DaysRewardPopup::Instance();
    ASSERT_TRUE(box.goBoxOpenFX);
    // Two counted items and five timed buffs make the seven entries of day 1.
    EXPECT_EQ(box.goBoxOpenFX->GetComponent<FXWelcomebackRewardBox>()->listImgTxtPair.size(), 7u);
    EXPECT_FALSE(box.uiBox->BtnClaim()->gameObject()->activeSelf());
    h.PressBack();
    h.RunSeconds(0.5);
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_WELCOMEBACK_OVER7DAYS_REWARD) << "the back key does nothing on 74";

    ASSERT_TRUE(OpenBox());
    EXPECT_EQ(GameUtils::GetItemCountByIID(2), 1) << "nothing before the claim";
    ASSERT_TRUE(Press("ClaimButton"));
    ASSERT_TRUE(Shown(D::POPUP_WELCOMEBACK_OVER7DAYS_INFORM));
    EXPECT_EQ(server.DormantClaims(), 1);
    EXPECT_EQ(RewardEvents(), std::vector<std::string>{"D7+1"});
    LifeManager& lives = *LifeManager::Instance();
    // The account started with one of each item, so day 1 brings item 2 to 1 + 1 = 2 and item 3 to
    // 1 + 2 = 3.
    EXPECT_EQ(GameUtils::GetItemCountByIID(2), 2);
    EXPECT_EQ(GameUtils::GetItemCountByIID(3), 3);
    // The five timers show which id feeds which: 9 the one-move buff, 10 the unlimited lives, 16
    // the turtle, 17 the UFO and 23 the rocket. None was running before, so each equals its
    // amount.
    EXPECT_EQ(lives.OneMoveBuffTime, 600);
    EXPECT_EQ(lives.freeFeedTime, 1800);
    EXPECT_EQ(lives.TurtleBuffTime, 3600);
    EXPECT_EQ(lives.UFOBuffTime, 900);
    EXPECT_EQ(lives.RocketBuffTime, 1200);

    // 75: day 1 claimed with the effect, the arrow on day 2, day 2's five rewards, 24 hours to go.
    WelcomeBackOver7DaysInformPopup& series = *WelcomeBackOver7DaysInformPopup::Instance();
    UIWelcomeback7DaysPopup& view = *series.uiPopup;
    // 24 hours from the claim, counted down since (the popup has been up for about a second).
    const int& remain = NetworkManager::Instance()->welcomebackOver7DaysRewardInfo->remain_time;
    EXPECT_GE(remain, 86'398);
    EXPECT_LE(remain, 86'400);
    EXPECT_EQ(view.txtRemainTime->text, GameUtils::MakeHourTimeString(remain));
    // A copy this time, because remain moves on and the later checks need the value from which the
    // countdown is measured.
    const int shownAt = remain;
    EXPECT_TRUE(series.goFxCompleted);
    // The flag asks for the effect and is down again once the overview has created it, so that the
    // effect is not played at a later opening.
    EXPECT_FALSE(G::showWelcomebackCompleteFX);
    EXPECT_FALSE(view.GetBox(0)->goArrow->activeSelf());
    EXPECT_TRUE(view.GetBox(1)->goArrow->activeSelf());
    EXPECT_EQ(view.GetBox(1)->imgBox->sprite, "welcomeback_box_closed");
    EXPECT_EQ(view.GetBox(2)->txtDay->text, "Day 3");
    // The overview has seven fixed slots and shows as many as the next day has rewards. Day 2's
    // five use slots 1, 2, 4, 5 and 6, while 0 and 3 stay hidden. The last slot holds day 2's last
    // reward, whose amount of 1 reads "x1".
    const std::vector<bool> slots = {false, true, true, false, true, true, true};
    for (std::size_t i = 0; i < slots.size(); ++i)
        EXPECT_EQ(view.listImgTxtPair[i].root->activeSelf(), slots[i]) << "slot " << i;
    EXPECT_EQ(view.listImgTxtPair[6].text->text, "x1");
    h.RunSeconds(2.0);
    EXPECT_TRUE(series.goFxCompleted->activeSelf()) << "the effect shows after a second";
    // The tolerance of one second covers a tick that falls just before or just after the end of
    // the pumped time.
    EXPECT_NEAR(remain, shownAt - 2, 1);
    EXPECT_EQ(view.txtRemainTime->text, GameUtils::MakeHourTimeString(remain));
    ASSERT_TRUE(Press("CloseButton"));
    ASSERT_TRUE(PumpUntil([] { return D::POPUP_STATE() == 0; }, 5.0));
    // The countdown goes on while the popup is closed.
    h.RunSeconds(3.0);
    // Two seconds with the popup open and three with it closed make five since shownAt was taken.
    EXPECT_NEAR(remain, shownAt - 5, 1);
}

// Starts on the last day of the series. The claim fails in three ways, with the box shown again
// after each, and then succeeds, which also shows how the series ends.
TEST_F(WelcomeBackRunFaultTest, AnUnansweredOrEmptySevenDayClaimGrantsNothing) {
    server.SetGameData("optionList", StartUpOrder("65"));
    server.SetDormantInfo(Series(3, 1));
    ASSERT_TRUE(EnterWithItems(30));
    ASSERT_TRUE(Shown(D::POPUP_WELCOMEBACK_OVER7DAYS_REWARD));
    WelcomeBackOver7DaysRewardPopup& box = *WelcomeBackOver7DaysRewardPopup::Instance();
    EXPECT_EQ(box.goBoxOpenFX->GetComponent<FXWelcomebackRewardBox>()->listImgTxtPair.size(), 5u);

    enum class Fault { Refused, Empty, Lost };
    // The faults build on one another, so their order matters. The empty round first lifts the
    // refusal of the round before, since its reply has to count as answered. After the last round
    // the transport failure alone is still set, and a single call after the loop clears it.
    for (const Fault fault : {Fault::Refused, Fault::Empty, Fault::Lost}) {
        SCOPED_TRACE(static_cast<int>(fault));
        ASSERT_TRUE(OpenBox());
        if (fault == Fault::Refused) server.AnswerUnsuccessful("set_claim_dormant");
        if (fault == Fault::Empty) {
            server.AnswerSuccessful("set_claim_dormant");
            // An empty array is a reply that arrives but carries no result. The client has to
            // treat it like a refusal: connection popup, no reward, no event.
            server.QueueRawFor("set_claim_dormant", Reply::Json("[]"));
        }
        if (fault == Fault::Lost) server.FailTransport("set_claim_dormant");
        ASSERT_TRUE(Press("ClaimButton"));
        ASSERT_TRUE(PumpUntil([this] { return Shown(D::POPUP_CONNECTION); }, 60.0));
        EXPECT_FALSE(NetworkManager::Instance()->isNetWorking) << "the wait display is down";
        EXPECT_EQ(GameUtils::GetItemCountByIID(2), 1);
        EXPECT_FALSE(G::showWelcomebackCompleteFX);
        EXPECT_TRUE(RewardEvents().empty());
        h.PressBack();
        ASSERT_TRUE(PumpUntil([] { return D::POPUP_STATE() == 0; }, 5.0));
        // Showing the popup again brings back a closed box, so the next round has to open it
        // before it can claim.
        box.ShowPopup();
        ASSERT_TRUE(Shown(D::POPUP_WELCOMEBACK_OVER7DAYS_REWARD));
    }

    // Day 3 is the last: a claim closes the series without the overview.
    server.FailTransport("set_claim_dormant", false);
    ASSERT_TRUE(OpenBox());
    ASSERT_TRUE(Press("ClaimButton"));
    ASSERT_TRUE(PumpUntil([&] { return !box.IsOpen(); }, 30.0));
    // The three failures added nothing: 1 from the start + 3 from day 3 = 4.
    EXPECT_EQ(GameUtils::GetItemCountByIID(2), 4);
    EXPECT_EQ(RewardEvents(), std::vector<std::string>{"D7+3"});
    EXPECT_FALSE(D::IsContain(D::POPUP_WELCOMEBACK_OVER7DAYS_INFORM));
    EXPECT_FALSE(D::IsContain(D::POPUP_CONNECTION));
}

// Series(1, 0) has nothing to claim today, so a successful answer leads to overview 75 and not to
// box 74. isRequestWelcomebackOver7days serves as the memory of a successful request: it is down
// after a failure, which lets the next lobby start ask again, and once it stays up no request
// follows.
TEST_F(WelcomeBackRunFaultTest, TheLobbyAsksForTheSeriesUntilOneRequestSucceeds) {
    server.SetGameData("optionList", StartUpOrder("65"));
    server.SetDormantInfo(Series(1, 0));
    server.FailTransport("get_dormant_info");
    ASSERT_TRUE(EnterWithItems(30));
    // The flag alone would not do, since it may be down before anything was sent. Both conditions
    // together mean that a request has gone out and has failed.
    ASSERT_TRUE(PumpUntil([this] { return Sent("get_dormant_info") >= 1 && !G::isRequestWelcomebackOver7days; }, 30.0));
    h.RunSeconds(5.0);
    EXPECT_FALSE(G::isRequestWelcomebackOver7days);
    EXPECT_FALSE(D::IsContain(D::POPUP_WELCOMEBACK_OVER7DAYS_INFORM));

    // The next lobby start asks again; its answer queues the overview (nothing to claim today).
    server.FailTransport("get_dormant_info", false);
    // Calls the lobby's check directly, which spares the test a second trip through the scenes.
    Lobby::Existing()->CheckWelcomeBackOver7Days();
    ASSERT_TRUE(PumpUntil([] { return G::isRequestWelcomebackOver7days; }, 30.0));
    EXPECT_TRUE(G::isResonseWelcomebackOver7days);
    ASSERT_TRUE(Shown(D::POPUP_WELCOMEBACK_OVER7DAYS_INFORM));
    // Taken as a baseline, so that the check does not depend on how many requests the failed start
    // has sent.
    const int asked = Sent("get_dormant_info");
    Lobby::Existing()->CheckWelcomeBackOver7Days();
    h.RunSeconds(1.0);
    EXPECT_EQ(Sent("get_dormant_info"), asked) << "once a request succeeded, no more";
}

// The seasonal popup is not wired to an id yet; its claim order is the welcome-back one.
TEST_F(WelcomeBackRunFaultTest, TheSeasonalCoinsComeTwoSecondsAfterTheServersYesAndOnlyOnce) {
    // The seasonal popup goes through a refused and then an accepted claim. It shows under the id
    // of the welcome-back popup and uses the same offer and the same command, but it pays coins
    // and does so with a delay.
    ASSERT_TRUE(EnterWithItems(10));
    // The start-up popups have to be gone first, or waiting for the welcome-back id could not tell
    // whose popup is up.
    ASSERT_TRUE(PumpUntil([] { return D::IsEmpty() && !D::IsDisplayed(); }, 30.0));
    *NetworkManager::Instance()->welcomeback() = {};
    // Nothing but the amount is set after the offer has been cleared: the coins come from
    // reward_1_num, whatever the reward id.
    NetworkManager::Instance()->welcomeback()->reward_1_num = 250;
    // The test registers the template itself, ahead of the first call to Instance() for this
    // popup.
    engine::Templates::Register("MothersDayWelcomePopup", &MothersDayWelcomePopup::BuildTemplate);
    MothersDayWelcomePopup& popup = *MothersDayWelcomePopup::Instance();
    UserInfo_Jons& user = *NetworkManager::Instance()->userInfo();
    const int coins = user.coin;

    server.AnswerUnsuccessful("set_ev_welcomeback_reward");
    popup.ShowPopup();
    ASSERT_TRUE(Shown(D::POPUP_WELCOMEBACK));
    EXPECT_TRUE(popup.ui->goReward1->activeSelf()) << "one reward, the coins";
    EXPECT_FALSE(popup.ui->goReward2->activeSelf());
    ASSERT_TRUE(Press("ClaimButton"));
    ASSERT_TRUE(PumpUntil([this] { return Shown(D::POPUP_CONNECTION); }, 30.0));
    // Longer than the two-second delay, so that coins wrongly on their way would have arrived by
    // now.
    h.RunSeconds(3.0);
    EXPECT_EQ(user.coin, coins) << "a refused claim adds nothing";
    h.PressBack();
    ASSERT_TRUE(PumpUntil([] { return D::POPUP_STATE() == 0; }, 5.0));

    server.AnswerSuccessful("set_ev_welcomeback_reward");
    popup.ShowPopup();
    ASSERT_TRUE(Shown(D::POPUP_WELCOMEBACK));
    ASSERT_TRUE(Press("ClaimButton"));
    Press("ClaimButton");   // bound for one press: the second does nothing
    // An accepted claim and an idle network together mark the server's yes, from which the delay
    // is measured.
    ASSERT_TRUE(PumpUntil([this] { return server.WelcomebackClaims() == 1 && !NetworkManager::Instance()->isNetWorking; },
                          30.0));
    // At 1.5 s the coins must not be there yet; by the time the popup has closed they must be.
    h.RunSeconds(1.5);
    EXPECT_EQ(user.coin, coins);
    ASSERT_TRUE(PumpUntil([&] { return !popup.IsOpen(); }, 5.0));
    EXPECT_EQ(user.coin, coins + 250);
    // Leaves time for a second grant to show, should the extra press have started one.
    h.RunSeconds(3.0);
    EXPECT_EQ(user.coin, coins + 250);
    EXPECT_EQ(server.WelcomebackClaims(), 1);
    // The button was pressed three times but two requests went out: the refused one and the
    // accepted one.
    EXPECT_EQ(Sent("set_ev_welcomeback_reward"), 2);
}

// The button is built on its own object, with no event running. Tiers count from 1 and images from
// 0, so tier 2 lights image 1. Tiers 0 and 4 lie outside the three and light none, and the closing
// tier 1 shows that the button recovers from such a value.
TEST_F(WelcomeBackRunFaultTest, TheSeasonalButtonShowsOneTierAndMinutesAndSeconds) {
    ASSERT_TRUE(EnterWithItems(10));
    engine::GameObject* object = engine::GameObject::CreateUI("MothersEventBtn");
    UIMothersEventBtn::BuildTemplate(*object, 3);
    UIMothersEventBtn& button = *object->GetComponent<UIMothersEventBtn>();
    const struct {
        int tier;
        std::vector<bool> shown;
    } cases[] = {{2, {false, true, false}}, {0, {false, false, false}}, {4, {false, false, false}},
                 {1, {true, false, false}}};
    for (const auto& c : cases)
        for (std::size_t i = 0; i < 3; ++i) {
            button.SetTier(c.tier);
            EXPECT_EQ(button.aryTierImage[i]->gameObject()->activeSelf(), c.shown[i]) << c.tier << " " << i;
        }
    // 125 s are 2 minutes and 5 seconds, both padded to two digits.
    button.SetRemainTime(125);
    EXPECT_EQ(button.txtRemainTime->text, "02:05");
}

} // namespace
