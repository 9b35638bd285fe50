// The daily mission's popups against the game-server double: popup 93's claims and gift-box
// sequences, its time-left text, a failed claim, the grant kept at the claim, and popup 92's
// once-a-day explanation.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/GameUtils.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/PopupLayout.h"
#include "core/popup/PopupSceneRegistry.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/KeyValueStore.h"
#include "engine/StringFormat.h"
#include "progression/DailyMissionFixture.h"
#include "progression/DailyMissionInfoPopup.h"
#include "progression/DailyMissionPopup.h"

namespace {

using namespace mission_tests;

// Adds what the popups need to the mission fixture: empty item rows that show a grant, and a popup
// root for each of the two scenes. Its helpers press buttons by their path in the object tree.
class DailyMissionPopupTest : public DailyMissionFixture {
protected:
    void SetUp() override {
        DailyMissionFixture::SetUp();
        // Both counts start at zero, so a later count is what the gifts granted.
        network->userInfo()->myItemList = {MyItem_Json{2, 0}, MyItem_Json{3, 0}};
        // A popup root under a canvas, as the scenes have, so buttons take presses.
        for (const int scene : {G::LOBBY_SCENE, G::INGAME_SCENE}) {
            // The scene's number in the canvas name keeps the paths of the two roots apart, since
            // what lies below has the same names in both.
            engine::GameObject* canvas = engine::GameObject::CreateUI("Canvas" + std::to_string(scene));
            PopupLayout::Stretch(*canvas);
            canvas->AddComponent<engine::Canvas>();
            engine::GameObject* root = engine::GameObject::CreateUI("PopupTrans", canvas);
            PopupLayout::Stretch(*root);
            engine::GameObject* blocker = engine::GameObject::CreateUI("PopupBlocker", canvas);
            blocker->SetActive(false);
            PopupSceneRegistry::Register(scene, root, blocker);
        }
    }

    // Walks up through the parents and puts each name in front, giving a path such as
    // "Canvas…/PopupTrans/…" from the root down. A null object gives an empty path.
    static std::string PathOf(const engine::GameObject* object) {
        std::string path;
        for (; object; object = object->parent()) path = object->name() + (path.empty() ? "" : "/" + path);
        return path;
    }
    static bool Shown(const engine::Ref<engine::GameObject>& object) { return object && object->activeInHierarchy(); }
    bool Press(const engine::Ref<engine::GameObject>& button) { return h.PressButton(PathOf(button.get())); }
    static std::string Text(std::string_view key) { return LocaleManager::Instance()->GetStr(key); }
    // Zero stands both for a row with no items and for a missing row.
    int Items(int iid) const {
        for (const MyItem_Json& row : network->userInfo()->myItemList)
            if (row.iid == iid) return row.item_cnt;
        return 0;
    }
    // Sets the gift levels in the double's account rather than a finished reply, so the double
    // answers from them and adds the claims it accepts to mirelRewarded.
    void Mission(std::vector<int> gids, std::vector<int> rewarded = {}) {
        server.EditAccount(account, [&](GameServerDouble::Account& a) {
            a.mirelGids = std::move(gids);
            a.mirelRewarded = std::move(rewarded);
        });
    }
    static DailyMissionPopup* Popup() { return DailyMissionPopup::Instance(); }
    // The panel of the next gift is up, its box still closed.
    bool PanelUp() { return PumpUntil([] { return Popup() && Shown(Popup()->goBtnRewardOpen); }); }
    // Opens the box and continues the panel.
    bool OpenAndContinue() {
        if (!Press(Popup()->goBtnRewardOpen)) return false;
        h.RunSeconds(1.0);
        if (Shown(Popup()->goBtnRewardContinue)) return false;   // not before 2.5 s
        // 1.0 + 1.6 = 2.6 s since the press, just past the 2.5 s before which the continue button
        // must stay hidden.
        h.RunSeconds(1.6);
        if (Popup()->txtRewardDesc->text != Text("Outgame_Description_Amazon_Challenges_Congre")) return false;
        return Press(Popup()->goBtnRewardContinue);
    }
};

TEST_F(DailyMissionPopupTest, TwoGiftsReachedAtOnceRunTwoClaimsAndTwoSequencesBeforeTheButtonsReturn) {
    // The player is at level 30, so 29 and 30 are reached and 33 is not: two gifts are due
    // together.
    Mission({29, 30, 33});
    ASSERT_TRUE(Ask());
    ASSERT_EQ(stm->currentStateName, S::GIVE_REWARD);
    // The fixture leaves the current scene at the lobby, where a due gift opens this popup by
    // itself; tests that want no popup switch to the in-game scene.
    DailyMissionPopup* popup = Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_DAILYMISSION);
    EXPECT_FALSE(Shown(popup->goCloseBtn));
    EXPECT_FALSE(Shown(popup->goGiftBtn));
    const std::string prefix = Text("Outgame_Description_Mirel_DMisson_leftTime");
    EXPECT_EQ(popup->txtRemainTime->text, prefix + " 1 Days");

    for (int gift = 1; gift <= 2; ++gift) {
        SCOPED_TRACE("gift " + std::to_string(gift));
        ASSERT_TRUE(PanelUp());
        // The mood's number equals the gifts claimed so far: after the first claim it is 1, and
        // the panel reads entry 0, whose step is 1.
        EXPECT_EQ(static_cast<int>(stm->MirelFeeling()), gift);
        // Claims go out one by one: at the first panel only one has been sent, and the second is
        // counted at the second panel.
        EXPECT_EQ(Sent("set_mirel_happiness_reward"), gift);
        EXPECT_FALSE(Shown(popup->goCloseBtn)) << "no way out until every reached gift is shown";
        ASSERT_TRUE(popup->rewardInfo.has_value());
        EXPECT_EQ(popup->rewardInfo->step, gift) << "the panel shows gift entry mood - 1";
        EXPECT_TRUE(popup->listRewardImgTxt[0].root->activeSelf());
        EXPECT_FALSE(popup->listRewardImgTxt[1].root->activeSelf());
        // The double's own gift entries give as many items as their step, one for the first and
        // two for the second.
        EXPECT_EQ(popup->listRewardImgTxt[0].text->text, GameUtils::RewardCountToString(gift, false));
        EXPECT_FALSE(popup->listRewardImgTxt[0].image->sprite.empty()) << "the item's icon, not a blank square";
        EXPECT_FLOAT_EQ(popup->listRewardImgTxt[0].root->transform().rectData().anchoredPosition.x, 0.f)
            << "a lone reward sits in the middle";
        EXPECT_TRUE(Shown(popup->goGage[gift - 1]));
        // The third gauge stays dark through both rounds, as level 33 is not reached.
        EXPECT_EQ(Shown(popup->goGage[2]), false);
        ASSERT_TRUE(popup->fxMirel);
        EXPECT_EQ(popup->fxMirel->name(), DailyMissionPopup::MirelIdleName(gift));
        ASSERT_TRUE(OpenAndContinue());
    }
    ASSERT_TRUE(PumpUntil([popup] { return Shown(popup->goCloseBtn); }));
    EXPECT_TRUE(Shown(popup->goGiftBtn));
    EXPECT_EQ(Sent("set_mirel_happiness_reward"), 2);
    EXPECT_EQ(server.AccountOf(account)->mirelRewarded, (std::vector<int>{29, 30}));
    std::vector<std::string> boxes;
    for (const auto& event : EventsNamed("BOX_COMPLETED_M")) boxes.push_back(event.name);
    // Each gift logs the general event and then the one naming its place. The search text is part
    // of all four names, so the list shows their order too.
    EXPECT_EQ(boxes, (std::vector<std::string>{"BOX_COMPLETED_M", "FIRST_BOX_COMPLETED_M", "BOX_COMPLETED_M",
                                               "SECOND_BOX_COMPLETED_M"}));
    ASSERT_EQ(EventsNamed("SECOND_BOX").size(), 1u);
    EXPECT_EQ(ParamText(EventsNamed("SECOND_BOX")[0], "WHICH_BOX"), "2");

    // The time left follows the machine's countdown; a day or more shows whole days.
    h.RunSeconds(1.1);
    // At least one second has gone from the 86400, so less than a day is left and the text changes
    // from days to a clock.
    EXPECT_NE(popup->txtRemainTime->text, prefix + " 1 Days");
    // 86399 s is 23 × 3600 + 59 × 60 + 59, the longest time shown as a clock; 172800 s is exactly
    // two days.
    popup->UpdateRemainTime(86399);
    EXPECT_EQ(popup->txtRemainTime->text, prefix + " 23:59:59");
    popup->UpdateRemainTime(172800);
    EXPECT_EQ(popup->txtRemainTime->text, prefix + " 2 Days");
    popup->UpdateRemainTime(-3);
    EXPECT_EQ(popup->txtRemainTime->text, prefix + " 2 Days") << "a negative time changes nothing";

    ASSERT_TRUE(Press(popup->goCloseBtn));
    // The popup counts as gone only when it is closed and its animation has ended, so both are
    // awaited.
    ASSERT_TRUE(PumpUntil([popup] { return !popup->IsOpen() && !popup->isTween; }));
    EXPECT_EQ(D::POPUP_STATE(), 0);
    EXPECT_EQ(stm->currentStateName, S::IN_PROGRESS) << "the close reported the claims; 33 is still ahead";
    EXPECT_FALSE(stm->giveDeferred);
}

TEST_F(DailyMissionPopupTest, AFailedClaimGrantsNothingAndTheNextCheckGivesAgain) {
    // At level 30 only 29 is reached, so one gift is due and every claim in this test is for it.
    Mission({29, 35, 40});
    int claims = 0;
    server.Handle("set_mirel_happiness_reward", [&claims](const GameServerDouble::Command&, GameServerDouble::Account*) {
        // The first claim is refused and later ones succeed. The counter also tells how many
        // claims reached the double.
        return ++claims == 1 ? GameServerDouble::Fail("busy") : engine::Json{{"success", true}, {"code", 200}};
    });
    ASSERT_TRUE(Ask());
    DailyMissionPopup* popup = Popup();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(PumpUntil([popup] { return Shown(popup->goConnectionLost); }));
    // A refused claim leaves the mood at its lowest, the item count at zero and the gift panel
    // hidden.
    EXPECT_EQ(stm->MirelFeeling(), STMManger::MirelStatus::ANGRY);
    EXPECT_EQ(Items(2), 0);
    EXPECT_FALSE(Shown(popup->goReward));
    ASSERT_TRUE(h.PressButton(PathOf(popup->goConnectionLost.get()) + "/OKButton"));
    ASSERT_TRUE(PumpUntil([popup] { return !popup->IsOpen() && !popup->isTween; }));
    // The gift is still owed, so the state stays, but nothing is set to reopen the popup.
    EXPECT_EQ(stm->currentStateName, S::GIVE_REWARD);
    EXPECT_FALSE(stm->giveDeferred) << "not again at once: the next check gives";
    // Ten frames give a wrongly scheduled reopening the chance to show itself.
    PumpFrames(10);
    EXPECT_FALSE(popup->IsOpen());

    // Init is the check that the game's own driver makes; in GIVE_REWARD it opens the popup and
    // sends the claim a second time.
    stm->Init();
    ASSERT_TRUE(PanelUp());
    EXPECT_EQ(claims, 2);
    // Two claims were sent, but only the accepted one granted its item.
    EXPECT_EQ(Items(2), 1);
    ASSERT_TRUE(OpenAndContinue());
    ASSERT_TRUE(PumpUntil([popup] { return Shown(popup->goCloseBtn); }));
}

// The server counts a claim at its reply: the gift is granted and saved before the panel shows
// it, so leaving the game at the panel keeps it, and the next run does not offer it again.
TEST_F(DailyMissionPopupTest, TheGiftIsGrantedAndSavedWhenItsClaimSucceeds) {
    Mission({29, 35, 40});
    server.EditAccount(account, [](GameServerDouble::Account& a) {
        // A scripted reply, so that the gift holds two kinds of reward: two of item 2, and reward
        // 10 with 1800, which arrives as free-life time in seconds.
        a.mirelHappiness = Happiness("29,35,40", "", 86400,
                                     engine::Json::array({{{"step", 1}, {"reward_1", 2}, {"reward_1_num", 2},
                                                           {"reward_2", 10}, {"reward_2_num", 1800}}}));
    });
    LifeManager* lives = LifeManager::Instance();
    // Cleared first, so that a 1 further down can only come from the gift.
    lives->isFreeLife = 0;
    ASSERT_TRUE(Ask());
    ASSERT_TRUE(PanelUp());
    // The box is still closed here, so the items and the free life came with the claim's reply and
    // not with the opening.
    EXPECT_EQ(Items(2), 2);
    EXPECT_EQ(lives->isFreeLife, 1);
    EXPECT_EQ(lives->freeFeedTime, 1800);
    EXPECT_EQ(engine::Prefs::GetInt("FreeLifeAble", 0), 1);
    // Reads the saved state back instead of the live data, as the next run of the game would.
    const engine::TextResult saved = GameDataManager::Instance()->LoadSavedGameInitFileData();
    ASSERT_TRUE(saved) << saved.error();
    const auto parsed = engine::ParseJson(saved.value());
    ASSERT_TRUE(parsed.ok());
    // Item 2's count wherever the saved state lists the player's items.
    int savedItems = -1;
    // Searches the saved state at any depth, so the test does not depend on where the list lies.
    // It is a std::function because the lambda has to call itself. If no list holds item 2,
    // savedItems stays -1, which differs from a saved count of zero.
    const std::function<void(const engine::Json&)> find = [&](const engine::Json& node) {
        if (node.is_object()) {
            if (const auto list = node.find("myItemList"); list != node.end() && list->is_array())
                for (const engine::Json& row : *list)
                    if (row.is_object() && row.value("iid", 0) == 2) savedItems = row.value("item_cnt", -1);
            for (const auto& [key, value] : node.items()) find(value);
        } else if (node.is_array()) {
            for (const engine::Json& value : node) find(value);
        }
    };
    find(parsed.value());
    EXPECT_EQ(savedItems, 2);

    // Opening the box shows the gift; it grants nothing more.
    ASSERT_TRUE(OpenAndContinue());
    EXPECT_EQ(Items(2), 2);
    EXPECT_EQ(lives->freeFeedTime, 1800);

    // The next run's state reply: the claimed gift is the server's, the mood follows it, nothing
    // is offered again.
    server.EditAccount(account, [](GameServerDouble::Account& a) {
        // The scripted state is written by hand, so the test itself marks 29 as claimed for the
        // next reply to carry.
        a.mirelHappiness["happinessRewardedGids"] = "29";
    });
    G::CURRENT_SCENE = G::INGAME_SCENE;
    ASSERT_TRUE(Ask());
    // 29 is claimed and 35 lies ahead of level 30, so nothing is due, and one claimed gift makes
    // the mood BORING.
    EXPECT_EQ(stm->currentStateName, S::IN_PROGRESS);
    EXPECT_EQ(stm->MirelFeeling(), STMManger::MirelStatus::BORING);
    EXPECT_EQ(Items(2), 2);
}

TEST_F(DailyMissionPopupTest, TheInfoPopupOpensOnceADayWithTheFirstExplanationUntilTheFlagIsSet) {
    // All three levels lie above 30, so the mission runs with no gift due, and the info popup
    // opens instead of the gift popup.
    Mission({31, 35, 40}, {});
    G::CURRENT_SCENE = G::INGAME_SCENE;
    ASSERT_TRUE(Ask());
    ASSERT_EQ(stm->currentStateName, S::IN_PROGRESS);
    DailyMissionInfoPopup* info = DailyMissionInfoPopup::Instance();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_DAILYMISSION_INFO);
    EXPECT_TRUE(info->isFirstInform);
    EXPECT_EQ(info->mirelStatus, 0);
    EXPECT_EQ(info->txtDesc->text, engine::Format(Text(DailyMissionInfoPopup::KEY_DESC_FIRST),
                                                  Text(DailyMissionInfoPopup::KEY_STATUS[0])));
    EXPECT_TRUE(Shown(info->goGift[0]) && Shown(info->goGift[1]) && Shown(info->goGift[2]));
    EXPECT_TRUE(network->IsShowMirelDailyMissionTutorial()) << "the first showing sets the flag";
    // The flag is set locally at once, while its post reaches the double some frames later.
    ASSERT_TRUE(PumpUntil([this] { return !server.TutorialFlags().empty(); }));
    EXPECT_EQ(server.TutorialFlags()[0].value("flag", 0), 1);

    // A mood beyond the three status texts shows the last one.
    info->mirelStatus = 7;
    // The text and gifts are filled in by InitPopup, so a changed mirelStatus shows only after it
    // runs again.
    info->InitPopup();
    // The first-time wording stays even though the first showing has already set the flag. Status
    // 7 is held to the last text, index 2.
    EXPECT_EQ(info->txtDesc->text, engine::Format(Text(DailyMissionInfoPopup::KEY_DESC_FIRST),
                                                  Text(DailyMissionInfoPopup::KEY_STATUS[2])));
    EXPECT_FALSE(Shown(info->goGift[1]));
    EXPECT_TRUE(Shown(info->goGift[2]));

    int closed = 0;
    info->OnPopupClosedHandler = [&] { ++closed; };
    h.RunSeconds(1.0);
    info->ClosePopup();
    ASSERT_TRUE(PumpUntil([info] { return !info->IsOpen() && !info->isTween; }));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(D::POPUP_STATE(), 0);

    // The same day: not again.
    ASSERT_TRUE(Ask());
    // The reply and the scene are the same as at the first Ask, so the popup stays closed because
    // today's showing is used up.
    EXPECT_FALSE(info->IsOpen());
}

} // namespace
