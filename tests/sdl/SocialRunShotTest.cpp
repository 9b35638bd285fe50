// The social run of a logged-in player drawn offscreen through the real scenes against the
// game-server double, with a picture of each popup it passes (kept as social-run-*.png in the
// working folder): the inbox with a friend's life to take, the friends ranking, the pre-level
// popup with the level's friend strip, the clear popup with the strip holding the player's
// new score, and the share-your-result popup, whose share saves the picture on the desktop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneRunShot.h"
#include "app/LoopRun.h"
#include "core/popup/POPUP_DEFINE.h"
#include "economy/LifeManager.h"
#include "engine/Json.h"
#include "engine/Object.h"
#include "engine/Renderers.h"
#include "engine/UIControls.h"
#include "lobby/LevelInfoPopup.h"
#include "server/NetworkManager.h"
#include "session/LevelClearPopup.h"
#include "social/RankingPopup.h"
#include "social/ScrollFriendRankView.h"
#include "social/SuccessSharePopup.h"
#include "social/ViewRankingTab.h"
#include "support/GameServerDouble.h"

namespace sdl_test {
namespace {

using D = POPUP_DEFINE;
using testing_support::GameServerDouble;

constexpr int kLevel = 40; // above the default share level 35

class SocialRunShot : public SceneRunShot {
protected:
    static engine::Json Option(int oid, const char* id, const char* value) {
        return {{"oid", oid}, {"option_id", id}, {"option_value", value}};
    }
    static engine::Json FriendRecord(const std::string& hv, const std::string& fb, const std::string& name, int level,
                                     int crystal, int gold) {
        return {{"hv_uid", hv},
                {"fb_uid", fb},
                {"name", name},
                {"fname", name},
                {"game_level", level},
                {"crystal_star_point", crystal},
                {"gold_star_point", gold},
                {"life_remain_time", 0}};
    }
    static bool Active(const std::string& name) {
        for (engine::Button* button : engine::FindObjectsOfType<engine::Button>())
            if (button->gameObject()->name() == name && button->gameObject()->activeInHierarchy()) return true;
        return false;
    }
    // The names on a strip's rows, best first.
    static std::vector<std::string> StripNames(const ScrollFriendRankView& strip) {
        std::vector<std::string> names;
        for (const auto& row : strip.rows)
            if (row)
                if (const ListItemsFriendRank* item = row->GetComponent<ListItemsFriendRank>())
                    names.push_back(item->TextUserName->text);
        return names;
    }
};

TEST_F(SocialRunShot, TheInboxTheRankingALevelsStripsAndTheResultShare) {
    sdk->loggedIn = true;
    sdk->token = "tok-run";
    sdk->graphReplies["/me/permissions"] = {"", R"({"data":[{"permission":"user_friends","status":"granted"}]})"};
    server.SetInbox({GameServerDouble::InboxMessage(11, 1, "2001", "Ana")});
    // The pre-level popup first at the lobby's start; every frontier clear is a streak to share.
    server.SetGameData("optionList",
                       engine::Json::array({Option(1, "popup_order_num", "1"), Option(2, "hw_share_success", "1")}));
    server.SetGameData("friendsList", engine::Json::array({FriendRecord("f1", "2001", "Ana", 52, 20, 41),
                                                           FriendRecord("f2", "2002", "Bo", 31, 9, 12)}));
    server.SetLevelRanking(
        kLevel, engine::Json::array(
                    {{{"rank", 1}, {"hv_uid", "f1"}, {"fb_uid", "2001"}, {"best_score", "4200"}, {"star_point", 3}},
                     {{"rank", 2}, {"hv_uid", "f2"}, {"fb_uid", "2002"}, {"best_score", "900"}, {"star_point", 1}}}));
    PlayEasyLevels("b1_2/", 20);
    autoplay::LoopRun* bot = autoplay::LoopRun::Launch(1);
    bot->stallSeconds = 600.0;
    bot->sceneStallSeconds = 600.0;

    ASSERT_TRUE(EnterLobbyAs(kLevel));
    ASSERT_TRUE(Shown(D::POPUP_LEVELINFO));
    ASSERT_TRUE(Press("CloseButton"));
    ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == 0 && D::IsEmpty(); }, 10.0));

    // The inbox: Ana's life, taken.
    LifeManager::Instance()->life = 3;
    ASSERT_TRUE(Press("InboxButton"));
    ASSERT_TRUE(Shown(D::POPUP_MESSAGE));
    ASSERT_TRUE(PumpUntil([] { return Active("BasicBtnReceive"); }, 10.0));
    EXPECT_TRUE(Capture("social-run-inbox.png"));
    ASSERT_TRUE(Press("BasicBtnReceive"));
    ASSERT_TRUE(PumpUntil([] { return LifeManager::Instance()->life == 4; }, 10.0));
    ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == D::POPUP_MESSAGE; }, 5.0));
    ASSERT_TRUE(Press("CloseButton"));
    ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == 0; }, 5.0));

    // The ranking: the friends' level list once the wait for the world lists is over.
    ASSERT_TRUE(Press("RankingButton"));
    ASSERT_TRUE(Shown(D::POPUP_RANKING));
    ASSERT_TRUE(PumpUntil([] { return !NetworkManager::Instance()->isNetWorking; }, 10.0));
    RankingPopup* ranking = RankingPopup::Instance();
    ASSERT_NE(ranking, nullptr);
    EXPECT_EQ(ranking->listFriendsLevel.size(), 2u);
    EXPECT_TRUE(Capture("social-run-ranking.png"));
    ASSERT_TRUE(Press("CloseButton"));
    ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == 0; }, 5.0));

    // The level from its ball: two friends, padded with the five stock players.
    ASSERT_TRUE(TapLevelBall(kLevel));
    ASSERT_TRUE(Shown(D::POPUP_LEVELINFO));
    const ScrollFriendRankView* before = LevelInfoPopup::Instance()->friendStrip.get();
    ASSERT_NE(before, nullptr);
    ASSERT_TRUE(PumpUntil([before] { return before->rows.size() == 7u; }, 10.0));
    EXPECT_EQ(StripNames(*before).front(), "Ana");
    EXPECT_TRUE(Capture("social-run-prelevel.png"));
    ASSERT_TRUE(Press("PlayButton"));
    ASSERT_TRUE(PumpUntil([] { return Playing(); }, 30.0));

    // The bot clears it: the clear popup's strip holds the player's new score as well.
    ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == D::POPUP_LEVELCLEAR; }, 300.0));
    ASSERT_TRUE(Shown(D::POPUP_LEVELCLEAR));
    const ScrollFriendRankView* after = LevelClearPopup::Instance()->friendStrip.get();
    ASSERT_NE(after, nullptr);
    ASSERT_TRUE(PumpUntil([after] { return after->rows.size() == 8u; }, 10.0));
    EXPECT_TRUE(after->gameObject()->activeInHierarchy());
    EXPECT_EQ(StripNames(*after).front(), "You") << "the player's score beats the level's thresholds";
    EXPECT_TRUE(Capture("social-run-clear.png"));
    ASSERT_TRUE(Press("NextButton"));

    // A streak of one clear: the result share, whose picture the desktop saves.
    ASSERT_TRUE(Shown(D::POPUP_SUCCESS_SHARE));
    EXPECT_TRUE(Capture("social-run-share.png"));
    ASSERT_TRUE(Press("ShareButton"));
    ASSERT_TRUE(PumpUntil([] { return InLobby(); }, 60.0));
}

} // namespace
} // namespace sdl_test
