// The lobby's shop buttons (lives and coins) over nothing, the pre-level popup and the other
// shops, and the menu buttons (options, inbox, rankings, quests): what each press closes, what it
// queues and in which order the queue then shows.
#include "lobby/LevelInfoPopupFixture.h"

#include <functional>

#include "analytics/consent/GoogleFamilyPolicyManager.h"
#include "core/LocalDataManager.h"
#include "core/Version_PL.h"
#include "lobby/OptionPopup.h"
#include "core/ui/ShortNote.h"
#include "economy/CoinShopPopup.h"
#include "engine/KeyValueStore.h"
#include "economy/LifeShopPopup.h"
#include "lobby/StageManager.h"
#include "progression/GachaPopup.h"
#include "social/MessagePopup.h"
#include "platform/SocialNetwork.h"
#include "support/ScriptedNetworkReachability.h"

namespace {

using lobby_test::LevelInfoPopupFixture;

class LobbyShopButtonsTest : public LevelInfoPopupFixture {
protected:
    void SetUp() override {
        LevelInfoPopupFixture::SetUp();
        reachability->SetOnline(true);
        StartLobby();
        lobby = Lobby::Existing();
        ASSERT_NE(lobby, nullptr);
    }

    // The starter pack's row, offered from level 10 to players registered at least 3 days.
    static void OfferStarterPack() {
        PackageList_Json starter;
        starter.pid = 1;
        starter.unlock_level = 10;
        starter.reg_since_ago = 3;
        GameDataManager::GameData()->packageList = {starter};
        LocalDataManager* local = LocalDataManager::Instance();
        User().reg_since_ago = 5;
        local->SetRegSinceAgo();
    }

    // Puts a popup on screen: the pre-level popup for real, the others by their state.
    void Showing(int popupID) {
        if (popupID == D::POPUP_LEVELINFO) {
            Open(12);
            return;
        }
        if (popupID == D::POPUP_COINSHOP || popupID == D::POPUP_GACHA) {
            PopupManager::Instance()->Showpopup(popupID);
            h.RunSeconds(1.0);
            return;
        }
        D::POPUP_STATE(popupID);
    }

    testing_support::ScopedNetworkReachability reachability;
    Lobby* lobby = nullptr;
};

TEST_F(LobbyShopButtonsTest, TheShopButtonsRouteByThePopupOnScreen) {
    struct Case {
        const char* name;
        int onScreen; // 0 nothing
        void (Lobby::*press)();
        std::vector<int> shown; // the queue afterwards, in the order it shows
        const char* fromWhere;  // the coin shop's opener, "" for the life button
    };
    const Case cases[] = {
        {"coins over nothing", 0, &Lobby::ShowCoinShopPopup, {D::POPUP_COINSHOP}, "Topbar Click"},
        {"coins over the pre-level popup",
         D::POPUP_LEVELINFO,
         &Lobby::ShowCoinShopPopup,
         {D::POPUP_COINSHOP, D::POPUP_LEVELINFO},
         "Level Info Popup"},
        {"coins over the life shop: it does not come back",
         D::POPUP_LIFESHOP,
         &Lobby::ShowCoinShopPopup,
         {D::POPUP_COINSHOP},
         "Life Popup"},
        {"coins over the item shop",
         D::POPUP_LOBBYITEMSHOP,
         &Lobby::ShowCoinShopPopup,
         {D::POPUP_COINSHOP, D::POPUP_LOBBYITEMSHOP},
         "Lobby Item Shop Popup"},
        {"coins over gacha",
         D::POPUP_GACHA,
         &Lobby::ShowCoinShopPopup,
         {D::POPUP_COINSHOP, D::POPUP_GACHA},
         "Gacha Popup"},
        {"coins over another popup", D::POPUP_QUEST, &Lobby::ShowCoinShopPopup, {}, ""},
        {"lives over the pre-level popup",
         D::POPUP_LEVELINFO,
         &Lobby::ShowLifeShop,
         {D::POPUP_LIFESHOP, D::POPUP_LEVELINFO},
         ""},
        {"lives over the coin shop", D::POPUP_COINSHOP, &Lobby::ShowLifeShop, {D::POPUP_LIFESHOP}, ""},
        {"lives over the item shop",
         D::POPUP_LOBBYITEMSHOP,
         &Lobby::ShowLifeShop,
         {D::POPUP_LIFESHOP, D::POPUP_LOBBYITEMSHOP},
         ""},
        {"lives over another popup", D::POPUP_QUEST, &Lobby::ShowLifeShop, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.onScreen) Showing(c.onScreen);
        std::invoke(c.press, *lobby);
        EXPECT_EQ(ShownOrder(), c.shown);
        EXPECT_EQ(G::CoinShopLocation, 0);
        D::ResetForTest(); // the pump shows nothing more
        h.RunSeconds(1.0);
        if (c.onScreen == D::POPUP_LEVELINFO) {
            EXPECT_FALSE(LevelInfoPopup::Instance()->IsOpen()) << "the pre-level popup stepped aside";
        }
        if (c.onScreen == D::POPUP_COINSHOP) {
            EXPECT_FALSE(CoinShopPopup::Instance()->IsOpen()) << "the coin shop closed";
        }
        if (c.onScreen == D::POPUP_GACHA) {
            EXPECT_FALSE(GachaPopup::Instance()->IsOpen()) << "the gacha closed";
        }
        D::ResetForTest();
    }
}

// Over nothing the life shop opens at once; the coin button over it closes it for good.
TEST_F(LobbyShopButtonsTest, TheLifeShopOpensAtOnceAndStepsAsideForTheCoinShop) {
    lobby->ShowLifeShop();
    h.RunSeconds(1.0);
    ASSERT_EQ(D::POPUP_STATE(), D::POPUP_LIFESHOP);
    EXPECT_TRUE(D::listPopup.empty());
    lobby->ShowCoinShopPopup();
    EXPECT_EQ(ShownOrder(), std::vector<int>{D::POPUP_COINSHOP});
    h.RunSeconds(2.0);
    EXPECT_FALSE(LifeShopPopup::Instance()->IsOpen());
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_COINSHOP) << "the pump showed the shop; the life shop stays closed";
    EXPECT_TRUE(D::listPopup.empty());
}

TEST_F(LobbyShopButtonsTest, PressesWhileTheMapWalksOrThePreLevelPopupMovesAreDropped) {
    using Handler = void (Lobby::*)();
    const Handler presses[] = {&Lobby::ShowLifeShop, &Lobby::ShowCoinShopPopup, &Lobby::ShowRanking, &Lobby::ShowQuest,
                               &Lobby::ShowOption};
    StageManager* stages = StageManager::Existing();
    ASSERT_NE(stages, nullptr);
    reachability->SetOnline(false); // rankings and quests would queue the connection popup
    stages->isPicMove = true;
    for (Handler press : presses) std::invoke(press, *lobby);
    EXPECT_TRUE(D::listPopup.empty());
    stages->isPicMove = false;

    G::NowPlayLevel = 12;
    PopupManager::Instance()->Showpopup(D::POPUP_LEVELINFO); // opening: it animates
    ASSERT_TRUE(LevelInfoPopup::Instance()->IsTweening());
    for (Handler press : presses) std::invoke(press, *lobby);
    EXPECT_TRUE(D::listPopup.empty());
}

// A player who never paid, at the starter pack's level and age: the pack shows before the shop.
TEST_F(LobbyShopButtonsTest, TheCoinButtonOverNothingOffersTheStarterPackFirst) {
    OfferStarterPack();
    lobby->ShowCoinShopPopup();
    EXPECT_EQ(ShownOrder(), (std::vector<int>{D::POPUP_STARTERPACK, D::POPUP_COINSHOP}));
    EXPECT_EQ(NetworkManager::Instance()->popupLocation, 1);

    // Over the pre-level popup the pack is not offered; nor to a player who has paid.
    D::ResetForTest();
    Showing(D::POPUP_LEVELINFO);
    lobby->ShowCoinShopPopup();
    EXPECT_EQ(ShownOrder(), (std::vector<int>{D::POPUP_COINSHOP, D::POPUP_LEVELINFO}));
    h.RunSeconds(1.0);
    D::ResetForTest();
    User().pay_count = 1;
    lobby->ShowCoinShopPopup();
    EXPECT_EQ(ShownOrder(), (std::vector<int>{D::POPUP_COINSHOP}));
}

// The coin button over the pre-level popup: the shop shows first, the pre-level popup after it.
TEST_F(LobbyShopButtonsTest, ThePreLevelPopupComesBackAfterTheLegacyShop) {
    Showing(D::POPUP_LEVELINFO);
    lobby->ShowCoinShopPopup();
    h.RunSeconds(1.5); // the lobby's pump shows the shop
    ASSERT_EQ(D::POPUP_STATE(), D::POPUP_COINSHOP);
    CoinShopPopup::Instance()->Close();
    h.RunSeconds(1.5);
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_LEVELINFO);
    EXPECT_EQ(LevelInfoPopup::Instance()->GetCurrentLevel(), 12);
}

TEST_F(LobbyShopButtonsTest, TheMenuButtonsNeedTheNetworkAndAnAccount) {
    struct Case {
        const char* name;
        bool online;
        const char* hvUid;
        void (Lobby::*press)();
        std::vector<int> queued;
        int questProcessBy;
    };
    const Case cases[] = {
        {"rankings offline", false, "u1", &Lobby::ShowRanking, {D::POPUP_CONNECTION}, 0},
        {"rankings without an account", true, "none", &Lobby::ShowRanking, {D::POPUP_CONNECTION}, 0},
        {"rankings online", true, "u1", &Lobby::ShowRanking, {}, 0},
        {"quests offline", false, "u1", &Lobby::ShowQuest, {D::POPUP_CONNECTION}, 0},
        {"quests online", true, "u1", &Lobby::ShowQuest, {}, 3},
        {"inbox", false, "u1", &Lobby::ShowMessage, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reachability->SetOnline(c.online);
        LocalDataManager::Instance()->SetHVUID(c.hvUid);
        G::questProcessBy = 0;
        std::invoke(c.press, *lobby);
        EXPECT_EQ(D::listPopup, c.queued);
        EXPECT_EQ(G::questProcessBy, c.questProcessBy);
        // With a popup on screen nothing is queued.
        D::ResetForTest();
        D::POPUP_STATE(D::POPUP_QUEST);
        std::invoke(c.press, *lobby);
        EXPECT_TRUE(D::listPopup.empty());
        D::ResetForTest();
    }
}

TEST_F(LobbyShopButtonsTest, TheOptionsButtonShowsTheDeveloperPanelInDeveloperBuildsOnly) {
    for (bool dev : {false, true}) {
        SCOPED_TRACE(dev ? "developer build" : "live build");
        Version_PL::Instance()->isDevVersion = dev;
        lobby->CheatGameObj->SetActive(false);
        lobby->CheatListObj->SetActive(true);
        G::isCheat = false;
        lobby->ShowOption();
        EXPECT_EQ(lobby->CheatGameObj->activeSelf(), dev);
        EXPECT_EQ(G::isCheat, dev);
        if (dev) {
            EXPECT_FALSE(lobby->CheatListObj->activeSelf()) << "its list closed";
        }
    }
}

TEST_F(LobbyShopButtonsTest, TheTopBarCountersAndMenuButtonsPressTheirHandlers) {
    reachability->SetOnline(false);
    lobby->waitUpdatePopups = true; // the pump leaves the queue alone
    ASSERT_TRUE(h.PressButton("LobbyCanvas/RankingButton"));
    EXPECT_EQ(D::listPopup, std::vector<int>{D::POPUP_CONNECTION});
    D::ResetForTest();
    // The inbox opens at once, over everything.
    ASSERT_TRUE(h.PressButton("LobbyCanvas/BottomBar/InboxButton"));
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_MESSAGE);
    h.RunSeconds(1.0);
    MessagePopup::Instance()->Close();
    h.RunSeconds(1.0);
    EXPECT_EQ(D::POPUP_STATE(), 0);
    D::ResetForTest();
    ASSERT_TRUE(h.PressButton("LobbyCanvas/TopBar/CoinUI"));
    EXPECT_EQ(D::listPopup, std::vector<int>{D::POPUP_COINSHOP});
    D::ResetForTest();
    ASSERT_TRUE(h.PressButton("LobbyCanvas/OptionButton"));
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_LOBBYOPTION);
    h.RunSeconds(1.0);
    OptionPopup::Instance()->Close();
    h.RunSeconds(1.0);
    EXPECT_EQ(D::POPUP_STATE(), 0);
    ASSERT_TRUE(h.PressButton("LobbyCanvas/TopBar/LifeUI"));
    h.RunSeconds(1.0);
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_LIFESHOP);
}

TEST_F(LobbyShopButtonsTest, TheOptionsQuitButtonAsksWhetherToLeaveTheGame) {
    ASSERT_TRUE(h.PressButton("LobbyCanvas/OptionButton"));
    h.RunSeconds(1.0);
    const engine::GameObject* quit = nullptr;
    for (const engine::Button* b : engine::FindObjectsOfType<engine::Button>())
        if (b->gameObject()->name() == "QuitButton") quit = b->gameObject();
    ASSERT_NE(quit, nullptr);
    ASSERT_TRUE(h.PressButton(quit->Path()));
    h.RunSeconds(1.0);
    EXPECT_FALSE(OptionPopup::Instance()->IsOpen());
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_QUIT);
}

// The options' buttons that have nothing to open here answer with a short note: no support or
// help-centre address is set, the credits, no share sheet on the desktop, no social profile.
TEST_F(LobbyShopButtonsTest, TheOptionsButtonsWithoutWhatTheyNeedSayWhy) {
    engine::Prefs::SetInt(GoogleFamilyPolicyManager::kAgeKey, 20); // old enough for the login button
    ASSERT_TRUE(h.PressButton("LobbyCanvas/OptionButton"));
    h.RunSeconds(1.0);
    platform::SocialNetwork::Exchange(nullptr); // the desktop stand-in, and no profile in the data folder
    struct Case {
        const char* button;
        const char* note;
    };
    for (const Case c : {Case{"HelpButton", "Help is not available: no support address is set."},
                         Case{"FAQButton", "The FAQ is not available: no help centre address is set."},
                         Case{"CreditButton", "Dorvane, made by the Dorvane team."},
                         Case{"FBButton", "No social profile on this computer: put social-profile.json in the data "
                                          "folder to log in."},
                         Case{"ShareButton", "There is no share sheet on this computer: nothing was shared."}}) {
        SCOPED_TRACE(c.button);
        const engine::GameObject* button = nullptr;
        for (const engine::Button* b : engine::FindObjectsOfType<engine::Button>())
            if (b->gameObject()->name() == c.button) button = b->gameObject();
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(h.PressButton(button->Path()));
        h.RunSeconds(0.5);
        EXPECT_EQ(ShortNote::Current(), c.note);
    }
    platform::SocialNetwork::Exchange(nullptr);
}

} // namespace
