// The notices (popup 68 and the lobby's notice button), headless in the lobby: against our game
// server, the shipped welcome notice forced open at the start, claimed once and gone; against
// the double, lists the server never sends (inactive and short-lived notices), the countdown
// that drops them and starts again when a later list fills the emptied one, the walk through
// several notices (a claim, a refused claim, the back key), the device-side rewards 10, 11 and
// 13, and the slot texts.
#include <gtest/gtest.h>

#include <vector>

#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "economy/LifeManager.h"
#include "events/NoticePopup.h"
#include "events/UINoticePopup.h"
#include "lobby/Lobby.h"
#include "server/NetworkManager.h"
#include "support/GameServerDouble.h"
#include "support/SceneRun.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;
using testing_support::GameServerDouble;
using Json = engine::Json;

template <class Run>
class NoticeRun : public Run {
protected:
    static std::vector<int> Held() {
        std::vector<int> ids;
        for (const NoticeInfo_Json& notice : G::noticeInfo.listNoticeInfos) ids.push_back(notice.nid);
        return ids;
    }
    static bool ButtonShown() {
        const engine::GameObject* button = Lobby::Existing()->UINoticeBtn.get();
        return button && button->activeSelf();
    }
    static NoticePopup& Popup() { return *NoticePopup::Instance(); }
    // Popup 68 open on that notice, its animation over.
    bool ShowsNotice(int nid) {
        return this->PumpUntil([nid] {
            const NoticePopup* popup = NoticePopup::Instance();
            return D::POPUP_STATE() == D::POPUP_NOTICE && !popup->isTween && popup->noticeInfo &&
                   popup->noticeInfo->nid == nid;
        });
    }
    void Settle(double seconds) {
        this->PumpUntil([] { return false; }, seconds);
    }
};

class NoticeRunTest : public NoticeRun<testing_support::GameServerRunTest> {};
class NoticeRunFaultTest : public NoticeRun<testing_support::SceneRunTest> {};

TEST(NoticeSlot, TimedRewardsShowHoursAndMinutesAndTheOthersACount) {
    EXPECT_EQ(UINoticeSlot::CountText(10, 3600), "x3600");
    EXPECT_EQ(UINoticeSlot::CountText(11, 3600), "01:00");
    EXPECT_EQ(UINoticeSlot::CountText(13, 5400), "01:30");
    EXPECT_EQ(UINoticeSlot::CountText(9, 50), "x50");
    EXPECT_EQ(UINoticeSlot::pidToImageIndex(8), 8);
    EXPECT_EQ(UINoticeSlot::pidToImageIndex(15), 9);
    EXPECT_EQ(UINoticeSlot::pidToImageIndex(12), 0);
}

TEST_F(NoticeRunTest, TheWelcomeNoticeOpensAtTheStartPaysItsCoinsOnceAndIsGone) {
    ASSERT_TRUE(EnterLobbyAs(12, 100));
    EXPECT_EQ(Held(), std::vector<int>{1});
    EXPECT_TRUE(G::noticeInfo.IsForceNoticeExist());
    // The forced notice queues itself among the start-up popups.
    ASSERT_TRUE(CloseUntilShown(D::POPUP_NOTICE));
    ASSERT_TRUE(ShowsNotice(1));
    EXPECT_EQ(Popup().ui->listSlots[0]->txtCount->text, "x50");

    // The back key closes it and it opens again; only OK claims.
    h.PressBack();
    ASSERT_TRUE(PumpUntil([] { return Popup().isTween; }, 2.0));
    ASSERT_TRUE(ShowsNotice(1));
    EXPECT_EQ(Account("coin"), 100);

    ASSERT_TRUE(Press("OKButton"));
    ASSERT_TRUE(PumpUntil([] { return D::POPUP_STATE() != D::POPUP_NOTICE && !Popup().isTween; }));
    ASSERT_TRUE(PumpUntil([] { return !NetworkManager::Instance()->isNetWorking; }, 5.0));
    EXPECT_EQ(Sent("set_notice_reward"), 1);
    EXPECT_EQ(Account("coin"), 150);
    EXPECT_EQ(NetworkManager::Instance()->userInfo()->coin, 150);
    EXPECT_TRUE(Held().empty());
    ASSERT_TRUE(PumpUntil([] { return !ButtonShown(); }, 2.0));
}

TEST_F(NoticeRunFaultTest, OnlyRunningActiveNoticesAreKeptAndTheCountdownStartsAgainForALaterList) {
    server.SetGameData("notice", Json::array({GameServerDouble::NoticeRecord(1, 500, {{9, 10}}, 1, 0),
                                              GameServerDouble::NoticeRecord(2, 0, {{9, 10}}, 1),
                                              GameServerDouble::NoticeRecord(3, 30, {{9, 10}}),
                                              GameServerDouble::NoticeRecord(4, 100, {{9, 10}})}));
    ASSERT_TRUE(EnterLobbyAs(12));
    EXPECT_EQ(Held(), (std::vector<int>{3, 4}));
    EXPECT_FALSE(G::noticeInfo.IsForceNoticeExist()) << "the forced notices were not kept";
    ASSERT_TRUE(PumpUntil([] { return ButtonShown(); }));
    Settle(1.0);
    EXPECT_NE(D::POPUP_STATE(), D::POPUP_NOTICE) << "nothing forced: no popup at start";

    ASSERT_TRUE(PumpUntil([] { return Held() == std::vector<int>{4}; }, 40.0)) << "notice 3 ran out";
    G::noticeInfo.OnTick(100);
    EXPECT_TRUE(Held().empty());
    EXPECT_FALSE(G::noticeInfo.noticeExist.Value());
    EXPECT_FALSE(G::noticeInfo.IsTicking());
    ASSERT_TRUE(PumpUntil([] { return !ButtonShown(); }, 2.0));

    // A later game init brings a notice: it is held, shown on the button and counted down.
    G::noticeInfo.UpdateInfo({[] {
        NoticeInfo_Json notice;
        notice.nid = 5;
        notice.is_activate = 1;
        notice.remain_time = 2;
        return notice;
    }()});
    EXPECT_TRUE(G::noticeInfo.IsTicking());
    ASSERT_TRUE(PumpUntil([] { return ButtonShown(); }, 2.0));
    ASSERT_TRUE(PumpUntil([] { return Held().empty(); }, 5.0)) << "the countdown runs again";
    EXPECT_FALSE(G::noticeInfo.noticeExist.Value());
}

TEST_F(NoticeRunFaultTest, AForcedNoticeOpensTheWalkFromTheFirstAndOnlyOKMovesOn) {
    server.SetGameData("notice", Json::array({GameServerDouble::NoticeRecord(1, 900, {{10, 3600}, {11, 3600}, {13, 1800}}),
                                              GameServerDouble::NoticeRecord(2, 900, {{9, 50}}, 1),
                                              GameServerDouble::NoticeRecord(3, 900, {{3, 2}})}));
    ASSERT_TRUE(EnterLobbyAs(12, [](GameServerDouble::Account& a) { a.coin = 100; }));
    ASSERT_TRUE(ShowsNotice(1)) << "the forced notice queues the popup, which starts at the first";
    const UINoticePopup& view = *Popup().ui;
    EXPECT_EQ(view.listSlots[0]->txtCount->text, "x3600");
    EXPECT_EQ(view.listSlots[1]->txtCount->text, "01:00");
    EXPECT_EQ(view.listSlots[2]->txtCount->text, "00:30");
    for (const auto& slot : view.listSlots)
        EXPECT_FALSE(slot->imgIcon->sprite.empty()) << "every reward has its picture";

    // The back key closes it, and the same notice opens again.
    h.PressBack();
    ASSERT_TRUE(PumpUntil([] { return Popup().isTween; }, 2.0));
    ASSERT_TRUE(ShowsNotice(1));
    EXPECT_TRUE(server.NoticeClaims().empty());

    // OK claims: the timed rewards are the device's, the others the server's.
    LifeManager* lives = LifeManager::Instance();
    const int freeBefore = lives->isFreeLife == 1 ? lives->freeFeedTime : 0;
    Popup().OnClickOK();
    Popup().OnClickOK(); // a second press waits for the first one's answer
    ASSERT_TRUE(ShowsNotice(2));
    EXPECT_EQ(server.NoticeClaims(), std::vector<int>{1});
    EXPECT_EQ(Sent("set_notice_reward"), 1);
    EXPECT_EQ(lives->isFreeLife, 1);
    EXPECT_EQ(lives->freeFeedTime, freeBefore + 7200);
    EXPECT_EQ(lives->isMedalBuff, 1);
    EXPECT_EQ(lives->medalBuffTime, 1800);
    EXPECT_EQ(Held(), (std::vector<int>{2, 3}));

    // A refused claim keeps the notice and moves on.
    server.AnswerUnsuccessful("set_notice_reward");
    ASSERT_TRUE(Press("OKButton"));
    ASSERT_TRUE(ShowsNotice(3));
    EXPECT_EQ(Held(), (std::vector<int>{2, 3}));
    EXPECT_EQ(NetworkManager::Instance()->userInfo()->coin, 100);
    server.AnswerSuccessful("set_notice_reward");

    // The last claim closes the walk; the items came with the reply.
    ASSERT_TRUE(Press("OKButton"));
    ASSERT_TRUE(PumpUntil([] { return D::POPUP_STATE() == 0 && !Popup().isTween; }));
    EXPECT_EQ(Popup().noticeIndex, 0);
    EXPECT_EQ(server.NoticeClaims(), (std::vector<int>{1, 3}));
    EXPECT_EQ(server.AccountOf(accountId)->items.at(3), 2);
    int held3 = 0;
    for (const MyItem_Json& row : NetworkManager::Instance()->userInfo()->myItemList)
        if (row.iid == 3) held3 = row.item_cnt;
    EXPECT_EQ(held3, 2);
    EXPECT_EQ(Held(), std::vector<int>{2});

    // The button opens the notice still held.
    ASSERT_TRUE(Press("UINoticeBtn"));
    ASSERT_TRUE(ShowsNotice(2));
}

TEST_F(NoticeRunFaultTest, AClaimWithoutTheItemsInTheReplyGrantsNothing) {
    server.SetGameData("notice", Json::array({GameServerDouble::NoticeRecord(1, 900, {{11, 3600}}, 1)}));
    ASSERT_TRUE(EnterLobbyAs(12));
    ASSERT_TRUE(ShowsNotice(1));
    LifeManager* lives = LifeManager::Instance();
    const int freeLife = lives->isFreeLife;
    const int feed = lives->freeFeedTime;
    // For the claim itself: a lobby request in between must not take it.
    server.QueueRawFor("set_notice_reward",
                       testing_support::Reply::Json(engine::DumpJson(Json::array(
                           {{{"success", true}, {"id", 0}}, {{"success", true}, {"id", 1}, {"result", {{"coin", "9999"}}}}}))));
    ASSERT_TRUE(Press("OKButton"));
    ASSERT_TRUE(PumpUntil([] { return D::POPUP_STATE() == 0 && !Popup().isTween; }));
    EXPECT_EQ(lives->isFreeLife, freeLife);
    EXPECT_EQ(lives->freeFeedTime, feed);
    EXPECT_NE(NetworkManager::Instance()->userInfo()->coin, 9999);
    EXPECT_EQ(Held(), std::vector<int>{1}) << "the notice stays held";
}

} // namespace
