// Popup 48 in the lobby (Go hands over to the stage overview once, the back key closes it, the
// lobby's blocker is left alone) and the crown-contest ranking row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/Singleton.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupSceneRegistry.h"
#include "core/ui/ImageManager.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "events/TrophyContestPopup.h"
#include "events/UICrownRankSlotItem.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "lobby/MiniMap.h"
#include "server/NetworkManager.h"
#include "social/UIPortrait.h"
#include "support/EngineHarness.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

class TrophyContestTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        GameDataManager::Instance()->gameDataContainer = UserGameDataContainer{};
        NetworkManager::Instance()->userInfo()->hv_uid = "me";
        NetworkManager::Instance()->userInfo()->game_level = 30;
        G::GameMaxLevel = 60;
        h.LoadScene(Lobby::kSceneName, &LobbyScene::Build);
        D::ResetForTest();
        h.RunSeconds(0.5);
        // The blocker is switched off by hand, so finding it inactive later shows that popup 48
        // did not turn it on.
        Blocker()->SetActive(false);
    }
    void TearDown() override { Reset(); }
    static void Reset() {
        ResetSingletonsForTest();
        G::ResetForTest();
        D::ResetForTest();
    }
    static engine::GameObject* Blocker() { return PopupSceneRegistry::PopupBlocker(G::LOBBY_SCENE); }
    static TrophyContestPopup& Popup() { return *TrophyContestPopup::Instance(); }
    // Looks at the popup's own Switch, which tells whether it is on screen independently of the
    // popup queue's state.
    static bool IsUp() { return Popup().Switch && Popup().Switch->activeSelf(); }

    testing_support::EngineHarness h;
};

TEST_F(TrophyContestTest, ADoubleTappedGoQueuesTheStageOverviewOnceAndTheLobbyShowsItNext) {
    D::Add(D::POPUP_TROPHYCONTEST);
    h.RunSeconds(1.0);
    ASSERT_TRUE(IsUp());
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_TROPHYCONTEST);
    EXPECT_FALSE(Blocker()->activeSelf()) << "48 leaves the blocker alone";

    // The path is taken from the button itself, so the test does not depend on where the popup
    // sits in the scene tree.
    const std::string go = Popup().uiTrophyContest->gameObject()->FindChild("GoButton")->Path();
    ASSERT_TRUE(h.PressButton(go));
    // The result is not checked, because it does not matter whether the press reaches the button.
    // The direct OnGo call below makes sure the handler itself ignores a repeat.
    h.PressButton(go);   // the second tap lands while the close animation runs
    Popup().OnGo();
    EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_MINIMAP})) << "queued once, before the close ends";
    EXPECT_EQ(G::crystalAccess, G::CrystalAccess::CONTEST);

    h.RunSeconds(1.0);
    EXPECT_FALSE(IsUp());
    // The queue is empty because the lobby has already taken the stage overview from it, which
    // bOpenByContest on the map confirms.
    EXPECT_TRUE(D::IsEmpty());
    const MiniMap* map = Lobby::Existing()->map.get();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->bOpenByContest) << "the lobby showed the stage overview from the contest";
    EXPECT_FALSE(Blocker()->activeSelf());
}

TEST_F(TrophyContestTest, TheBackKeyClosesLikeCloseAndNothingWhileItOpens) {
    // No frame runs between the three calls, so the popup is still opening. If OnClose counted,
    // the popup would not be up one second later; if OnGo counted, the queue would hold the stage
    // overview.
    Popup().ShowPopup();
    Popup().OnClose();   // still opening: ignored
    Popup().OnGo();
    EXPECT_TRUE(D::IsEmpty());
    h.RunSeconds(1.0);
    ASSERT_TRUE(IsUp());
    h.PressBack();
    h.RunSeconds(1.0);
    EXPECT_FALSE(IsUp());
    EXPECT_EQ(D::POPUP_STATE(), 0);
    EXPECT_TRUE(D::IsEmpty());
    // Leaving by the back key must not mark the contest as the way into the stage overview; only
    // Go does that.
    EXPECT_NE(G::crystalAccess, G::CrystalAccess::CONTEST);
}

// ---- the crown ranking row ----

class CrownRowTest : public ::testing::Test {
protected:
    // The images are named by their index, so a wrong lookup shows up as a wrong number in the
    // sprite name. They can be filled after the row is built because Setup runs later, in the test
    // itself.
    void SetUp() override {
        ResetSingletonsForTest();
        h.LoadScene("CrownRow", [this](engine::Scene&) { Build(); });
        ImageManager* images = ImageManager::Instance();
        for (int i = 0; i < 13; ++i) images->ItemIconImage.push_back("item_icon_" + std::to_string(i));
        for (int i = 0; i < 10; ++i) images->PackageItemImage.push_back("package_item_" + std::to_string(i));
    }
    void TearDown() override { ResetSingletonsForTest(); }

    // Wires by hand the references the row works with. It runs inside LoadScene, so the objects
    // belong to the loaded scene, and each part gets its own object, which lets the layouts be
    // switched separately.
    void Build() {
        engine::GameObject* root = engine::GameObject::CreateUI("Row");
        row = root->AddComponent<UICrownRankSlotItem>();
        const auto object = [root](const char* name) { return engine::GameObject::CreateUI(name, root); };
        const auto text = [&](const char* name) { return object(name)->AddComponent<engine::Text>(); };
        const auto image = [&](const char* name) { return object(name)->AddComponent<engine::Image>(); };
        row->goBG = object("BG");
        row->goBG_Player = object("BG_Player");
        row->txtRank = text("Rank");
        row->txtName = text("Name");
        row->txtScore = text("Score");
        engine::GameObject* photo = object("Portrait");
        auto* portrait = photo->AddComponent<UIPortrait>();
        portrait->imgPortrait = photo->AddComponent<engine::Image>();
        portrait->defaultPortrait = "portrait_default";
        row->portrait = portrait;
        row->goReward = object("Reward");
        row->imgIcon = image("Icon");
        row->txtCount = text("Count");
        row->goReward2 = object("Reward2");
        row->imgIcon01 = image("Icon01");
        row->txtCount01 = text("Count01");
        row->imgIcon02 = image("Icon02");
        row->txtCount02 = text("Count02");
    }
    static bool On(const engine::Ref<engine::GameObject>& object) { return object && object->activeSelf(); }

    testing_support::EngineHarness h;
    UICrownRankSlotItem* row = nullptr;
};

TEST_F(CrownRowTest, SetupShowsTheRowAndOneTwoOrNoRewardLayouts) {
    // Types are one above the image index: 2 uses item_icon_1 and 9 uses package_item_8. Type 9
    // holds a time, so 7200 reads "2hr" and 1800 "30min", while 1799 of type 2 is a plain "x1799".
    // A row with only a second reward shows neither layout, because the first one decides.
    const struct {
        const char* name;
        CrownRankSlotData data;
        bool one;
        bool two;
        std::string icon;    // the first reward's
        std::string count;
    } cases[] = {
        {"two rewards", {3, false, "88", 1200, "Ana", 9, 7'200, 6, 3}, false, true, "package_item_8", "2hr"},
        {"one reward", {4, true, "", 900, "You", 2, 1'799, 0, 0}, true, false, "item_icon_1", "x1799"},
        {"only the second", {5, false, "", 10, "Bo", 0, 0, 5, 2}, false, false, "", ""},
        {"half an hour", {6, false, "", 10, "Cy", 9, 1'800, 0, 0}, true, false, "package_item_8", "30min"},
    };
    for (const auto& c : cases) {
        // One row object goes through every case, so Setup also has to undo the case before: after
        // the first case the layout for two rewards must be switched off again.
        row->Setup(c.data);
        EXPECT_EQ(row->txtRank->text, std::to_string(c.data.rank)) << c.name;
        EXPECT_EQ(row->txtName->text, c.data.name) << c.name;
        EXPECT_EQ(row->txtScore->text, std::to_string(c.data.score)) << c.name;
        // The two backgrounds exclude each other: the player's own row shows goBG_Player and any
        // other row goBG.
        EXPECT_EQ(On(row->goBG), !c.data.isPlayer) << c.name;
        EXPECT_EQ(On(row->goBG_Player), c.data.isPlayer) << c.name;
        EXPECT_EQ(row->portrait->fb_uid, c.data.fb_uid) << c.name;
        EXPECT_EQ(On(row->goReward), c.one) << c.name;
        EXPECT_EQ(On(row->goReward2), c.two) << c.name;
        if (c.one) {
            EXPECT_EQ(row->imgIcon->sprite, c.icon) << c.name;
            EXPECT_EQ(row->txtCount->text, c.count) << c.name;
        }
        if (c.two) {
            EXPECT_EQ(row->imgIcon01->sprite, c.icon) << c.name;
            EXPECT_EQ(row->txtCount01->text, c.count) << c.name;
            // Fixed values are enough here, as only the first case shows two rewards: its second
            // one is type 6 with a count of 3.
            EXPECT_EQ(row->imgIcon02->sprite, "item_icon_5") << c.name;
            EXPECT_EQ(row->txtCount02->text, "x3") << c.name;
        }
        EXPECT_EQ(row->rawData.name, c.data.name);
    }
}

} // namespace
